# Pathological but valid grammars (tests/pathological/run.js): one ctest test
# per case; a blow-up in time shows as the timeout.
find_program(NODE_EXECUTABLE NAMES node nodejs)
if(NOT NODE_EXECUTABLE)
  message(WARNING "node not found: the pathological-grammar tests are not registered")
  return()
endif()
execute_process(COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/pathological/run.js --list
                OUTPUT_VARIABLE patho_cases OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "\n" ";" patho_cases "${patho_cases}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/pathological/run.js)
foreach(case ${patho_cases})
  add_test(NAME pathological/${case}
           COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/pathological/run.js
                   $<TARGET_FILE:vesk> ${case})
  set_tests_properties(pathological/${case} PROPERTIES TIMEOUT 600)
endforeach()
