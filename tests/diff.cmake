# Differential test of generated parsers against Bison (tests/diff/diff.js):
# one ctest test per group of grammars, a few thousand sequences per grammar.
# The full run of 100,000 sequences per grammar is tests/diff/run_full.sh.
# Skipped (status 77) when bison or a C compiler is missing.
find_program(NODE_EXECUTABLE NAMES node nodejs)
if(NOT NODE_EXECUTABLE)
  message(WARNING "node not found: the differential tests are not registered")
  return()
endif()
# Each entry: test name, group or grammar, sequences per grammar, generator
# options. diff/nonassoc-c guards the error of a %nonassoc tie against the
# reduce left on the same lookahead in uncompressed tables (-c).
foreach(entry "c99;c99;4000;" "grammars;grammars;3000;" "random;random;600;"
             "synth;synth;2000;" "random-c;random;300;-c" "random-r;random;300;-r"
             "grammars-cr;grammars;1000;-c -r" "nonassoc-c;nonassoc;2000;-c")
  list(GET entry 0 name)
  list(GET entry 1 group)
  list(GET entry 2 count)
  list(GET entry 3 flags)
  add_test(NAME diff/${name}
           COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/diff/diff.js
                   --vesk $<TARGET_FILE:vesk> --select ${group} --count ${count}
                   --flags "${flags}")
  set_tests_properties(diff/${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
endforeach()
