# Golden cases: one ctest test per directory under tests/golden, each run by
# tests/golden/run.js against the built program.
find_program(NODE_EXECUTABLE NAMES node nodejs)
if(NOT NODE_EXECUTABLE)
  message(WARNING "node not found: the golden cases are not registered")
  return()
endif()
file(GLOB golden_entries LIST_DIRECTORIES true CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/golden/*)
foreach(entry ${golden_entries})
  if(IS_DIRECTORY ${entry})
    get_filename_component(case_name ${entry} NAME)
    add_test(NAME golden/${case_name}
             COMMAND ${NODE_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/golden/run.js
                     $<TARGET_FILE:vesk> ${case_name})
  endif()
endforeach()
