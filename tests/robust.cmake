# Properties of generated parsers on random input (tests/robust/run.js): no
# throw on valid token codes, bounded work per token, reusable parsers,
# every value destroyed or taken over exactly once, stack overflow and a
# million-deep nesting.
find_program(NODE_EXECUTABLE NAMES node nodejs)
if(NOT NODE_EXECUTABLE)
  message(WARNING "node not found: the runtime property tests are not registered")
  return()
endif()
add_test(NAME robust/runtime
         COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/robust/run.js $<TARGET_FILE:vesk>)
set_tests_properties(robust/runtime PROPERTIES TIMEOUT 600)
