# Outputs against the recorded baseline (tests/outputs/manifest.txt, see its
# README): every file, stream and status of the golden, example and benchmark
# grammars' runs, one ctest test per group of cases.
if(NOT NODE_EXECUTABLE)
  message(WARNING "node not found: the output baseline tests are not registered")
  return()
endif()
# PostgreSQL's six runs are slow in a sanitizer build: three tests of two.
foreach(group golden c99 go postgres/1/3 postgres/2/3 postgres/3/3 synth runtime example)
  string(REPLACE "/" ";" selector ${group})
  string(REPLACE "/" "-" name ${group})
  list(GET selector 0 first)
  list(LENGTH selector parts)
  if(parts GREATER 1)
    list(GET selector 1 k)
    list(GET selector 2 n)
    set(selector ${first} ${k}/${n})
  endif()
  add_test(NAME outputs/${name}
           COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/outputs/check-outputs.js
                   --manifest ${CMAKE_CURRENT_SOURCE_DIR}/outputs $<TARGET_FILE:vesk> ${selector})
  set_tests_properties(outputs/${name} PROPERTIES TIMEOUT 900)
endforeach()
