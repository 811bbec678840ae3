# Each library links alone with only the libraries below it: a program is
# linked from all of one library's objects (not only those something calls)
# and the libraries under it. A reference upward or sideways fails the build.
set(vesk_layers
  "vesk_core"
  "vesk_reader\;vesk_core"
  "vesk_analysis\;vesk_core"
  "vesk_lexer\;vesk_analysis\;vesk_core"
  "vesk_codegen\;vesk_lexer\;vesk_analysis\;vesk_core"
  "vesk_explain\;vesk_analysis\;vesk_core"
  "vesk_messages\;vesk_explain\;vesk_analysis\;vesk_core"
  "vesk_driver\;vesk_messages\;vesk_codegen\;vesk_explain\;vesk_lexer\;vesk_analysis\;vesk_reader\;vesk_core")
foreach(layer ${vesk_layers})
  list(GET layer 0 lib)
  list(REMOVE_AT layer 0)
  add_executable(link_alone_${lib} ${CMAKE_CURRENT_SOURCE_DIR}/layers/main.cc)
  # Only the listed libraries: their own link interfaces are not used.
  target_link_libraries(link_alone_${lib} PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,$<TARGET_FILE:${lib}>>" ${layer})
  add_dependencies(link_alone_${lib} ${lib})
  add_test(NAME layers/${lib} COMMAND link_alone_${lib})
endforeach()
