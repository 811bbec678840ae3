# Outputs against the recorded baseline (tests/outputs/manifest.txt, see its
# README): every file, stream and status of the golden, example and benchmark
# grammars' runs, one ctest test per group of cases.
if(NOT NODE_EXECUTABLE)
  message(WARNING "node not found: the output baseline tests are not registered")
  return()
endif()
foreach(group golden c99 go postgres synth runtime example)
  add_test(NAME outputs/${group}
           COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/bench/check-outputs.js
                   --manifest ${CMAKE_CURRENT_SOURCE_DIR}/outputs $<TARGET_FILE:vesk> ${group})
  set_tests_properties(outputs/${group} PROPERTIES TIMEOUT 900)
endforeach()
