# Node tests of the generated parsers (templates/, examples/): one ctest test
# per file of tests/node run by node's own test runner.  The tests find the
# program and the source tree through VESK_BINARY and VESK_SOURCE_DIR;
# VESK_MINIFY=1 has them minify each parser they build first, VESK_SMALL=1
# generate the small form.
find_program(NODE_EXECUTABLE NAMES node nodejs)
if(NOT NODE_EXECUTABLE)
  message(WARNING "node not found: the Node tests are not registered")
  return()
endif()
file(GLOB node_test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/node/*.test.js)
foreach(f ${node_test_files})
  get_filename_component(test_name ${f} NAME_WE)
  add_test(NAME node/${test_name} COMMAND ${NODE_EXECUTABLE} --test ${f})
  set_tests_properties(node/${test_name} PROPERTIES
    ENVIRONMENT "VESK_BINARY=$<TARGET_FILE:vesk>;VESK_SOURCE_DIR=${CMAKE_SOURCE_DIR};VESK_BUILD_DIR=${CMAKE_BINARY_DIR};VESK_CMAKE=${CMAKE_COMMAND}")
endforeach()
# The runtime tests again on minified parsers: the parser must not depend on
# its own source text. Without the minifier (npm ci in tests/) they skip.
foreach(test_name runtime expected)
  add_test(NAME node/${test_name}-minified
           COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/node/run-minified.js
                   ${CMAKE_CURRENT_SOURCE_DIR}/node/${test_name}.test.js)
  set_tests_properties(node/${test_name}-minified PROPERTIES SKIP_RETURN_CODE 77
    ENVIRONMENT "VESK_BINARY=$<TARGET_FILE:vesk>;VESK_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endforeach()
# The tests of parsing behaviour again on parsers in the small form
# (VESK_SMALL=1: --small); what that form leaves out skips there.
foreach(test_name action_code declarations destructors errors examples exceptions expected
                  lexer-dfa lexer-text modules repair repair_properties runtime sourcemap)
  add_test(NAME node/${test_name}-small COMMAND ${NODE_EXECUTABLE} --test ${CMAKE_CURRENT_SOURCE_DIR}/node/${test_name}.test.js)
  set_tests_properties(node/${test_name}-small PROPERTIES
    ENVIRONMENT "VESK_SMALL=1;VESK_BINARY=$<TARGET_FILE:vesk>;VESK_SOURCE_DIR=${CMAKE_SOURCE_DIR};VESK_BUILD_DIR=${CMAKE_BINARY_DIR};VESK_CMAKE=${CMAKE_COMMAND}")
endforeach()
