# Makes the ES module driver template from the CommonJS one. They differ in
# three places, each found by a one-line marker comment of the template, so
# that the prose around them can change freely:
#   "/* The %include code. */"  the CommonJS template opens the function that
#                               gives the %include code and the %code one
#                               scope on the line before; a module's top
#                               level is that scope already, and import
#                               declarations must stand there;
#   "/* The exports: ..."       from this line to the next marker, how the
#                               file exports the parser;
#   "/* The %code. */"          after its separator line, the CommonJS
#                               template closes that function.
# Usage: cmake -DIN=veskpar.js -DOUT=veskpar-esm.js -P make_esm.cmake
file(READ "${IN}" text)

set(scope_open "var Parse = (function () {\n")
set(include_marker "/* The %include code. */\n")
set(exports_marker "/* The exports:")
set(code_marker "/* The %code. */\n%%\n")
set(esm_exports [=[/* The exports: this file is an ES module; the constructor is its default
** export and its export named Parse.  Node loads it as a module when its
** name ends in .mjs or the nearest package.json says "type": "module";
** browsers load it with <script type="module">. */
export default Parse;
export { Parse };
]=])

# Where a marker begins (it must be there, once); sets VAR.
function(find_marker var marker)
  string(FIND "${text}" "${marker}" at)
  string(FIND "${text}" "${marker}" last REVERSE)
  if(at LESS 0 OR NOT at EQUAL last)
    message(FATAL_ERROR "${IN}: the marker \"${marker}\" must stand once in the template")
  endif()
  set(${var} ${at} PARENT_SCOPE)
endfunction()

# The function opened before the %include code: not in a module.
find_marker(at "${scope_open}${include_marker}")
string(REPLACE "${scope_open}${include_marker}" "${include_marker}" text "${text}")

# The exports, up to the %code marker.
find_marker(from "\n${exports_marker}")
find_marker(to "\n${code_marker}")
if(NOT from LESS to)
  message(FATAL_ERROR "${IN}: the exports must come before the %code")
endif()
math(EXPR from "${from} + 1")
math(EXPR to "${to} + 1")
string(SUBSTRING "${text}" 0 ${from} head)
string(SUBSTRING "${text}" ${to} -1 tail)
set(text "${head}${esm_exports}${tail}")

# Nothing after the %code: the function it closed is not there.
find_marker(at "${code_marker}")
string(LENGTH "${code_marker}" n)
math(EXPR end "${at} + ${n}")
string(SUBSTRING "${text}" 0 ${end} text)
file(WRITE "${OUT}" "${text}")
