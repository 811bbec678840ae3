# Differential test of generated parsers against Bison (tests/diff/diff.js):
# one ctest test per group of grammars, a few thousand sequences per grammar.
# The full run of 100,000 sequences per grammar is tests/diff/run_full.sh.
# Skipped (status 77) when bison or a C compiler is missing.
find_program(NODE_EXECUTABLE NAMES node nodejs)
if(NOT NODE_EXECUTABLE)
  message(WARNING "node not found: the differential tests are not registered")
  return()
endif()
foreach(spec "c99;4000" "grammars;3000" "random;600" "synth;2000")
  list(GET spec 0 group)
  list(GET spec 1 count)
  add_test(NAME diff/${group}
           COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/diff/diff.js
                   --vesk $<TARGET_FILE:vesk> --group ${group} --count ${count})
  set_tests_properties(diff/${group} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
endforeach()
