# Differential test of generated parsers against Bison (tests/diff/diff.js):
# one ctest test per group of grammars, a few thousand sequences per grammar.
# The full run of 100,000 sequences per grammar is tests/diff/run_full.sh.
# Skipped (status 77) when bison or a C compiler is missing, except with
# CI=true, where diff.js fails instead.
find_program(NODE_EXECUTABLE NAMES node nodejs)
if(NOT NODE_EXECUTABLE)
  message(WARNING "node not found: the differential tests are not registered")
  return()
endif()
# Each entry: test name, group or grammar, sequences per grammar, generator
# options, and for the random grammars the range of seeds (they run in
# pieces of ten so that no one test holds up a parallel ctest run).
# diff/nonassoc-c guards the error of a %nonassoc tie against the reduce left
# on the same lookahead in uncompressed tables (-c).
# The fields are separated by "|" so that each entry is one list element.
set(diff_entries "c99|c99|4000||" "grammars|grammars|3000||" "synth|synth|2000||"
                 "grammars-cr|grammars|1000|-c -r|" "nonassoc-c|nonassoc|2000|-c|")
foreach(seeds "1-10" "11-20" "21-30" "31-40")
  list(APPEND diff_entries "random-${seeds}|random|600||${seeds}" "random-c-${seeds}|random|300|-c|${seeds}"
                           "random-r-${seeds}|random|300|-r|${seeds}")
endforeach()
foreach(fields ${diff_entries})
  string(REPLACE "|" ";" entry "${fields}")
  list(GET entry 0 name)
  list(GET entry 1 group)
  list(GET entry 2 count)
  list(GET entry 3 flags)
  list(GET entry 4 seeds)
  set(seed_args)
  if(seeds)
    set(seed_args --seeds ${seeds})
  endif()
  add_test(NAME diff/${name}
           COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/diff/diff.js
                   --vesk $<TARGET_FILE:vesk> --select ${group} --count ${count}
                   --flags "${flags}" ${seed_args})
  set_tests_properties(diff/${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
endforeach()
