# Makes the ES module driver template from the CommonJS one: the two differ
# only in the sentence that describes the module's shape, in the exports and
# in where the %include code and the %code go.
# Usage: cmake -DIN=veskpar.js -DOUT=veskpar-esm.js -P make_esm.cmake
file(READ "${IN}" text)

set(cjs_shape [=[** This file is a CommonJS module (module.exports is the constructor, also
** reachable as the property Parse of the exports) and, loaded as a plain
** script, defines the global Parse.]=])
set(esm_shape [=[** This file is an ES module: the constructor is its default export and
** its export named Parse.  Node loads it as a module when its name ends in
** .mjs or the nearest package.json says "type": "module"; browsers load it
** with <script type="module">.]=])
set(cjs_exports [=[if (typeof module === 'object' && module !== null && typeof module.exports === 'object') {
  module.exports = Parse;
  module.exports.Parse = Parse;
}]=])
set(esm_exports [=[export default Parse;
export { Parse };]=])
# A script keeps the %include code and the %code inside the module's
# function; a module's top level is its own scope already, and import and
# export declarations must stand there.
set(cjs_include [=[var Parse = (function () {
%%
const Parse = (function () {
]=])
set(esm_include [=[%%
var Parse = (function () {
]=])
set(cjs_code [=[%%
return Parse;
})();
]=])
set(esm_code [=[%%
]=])

foreach(part shape exports include code)
  string(FIND "${text}" "${cjs_${part}}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${IN}: the ${part} text to replace is missing")
  endif()
  string(REPLACE "${cjs_${part}}" "${esm_${part}}" text "${text}")
endforeach()
file(WRITE "${OUT}" "${text}")
