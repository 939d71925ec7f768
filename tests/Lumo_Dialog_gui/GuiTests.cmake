# The grid rows and dialogs on the toolkit: one program with its own main
# (the toolkit starts once per process), run under a virtual X server.
file(GLOB dialog_gui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(test_Lumo_Dialog_gui ${dialog_gui_sources})
kestrova_whole_archive(dialog_gui_layers Lumo_Dialog)
target_link_libraries(test_Lumo_Dialog_gui PRIVATE ${dialog_gui_layers} GTest::gtest GTest::gmock)
add_test(NAME Lumo_Dialog.Gui
         COMMAND ${KESTROVA_TEST_RUNNER} xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_Lumo_Dialog_gui>)
# xvfb-run -a picks its display number racily: one virtual server at a time.
set_tests_properties(Lumo_Dialog.Gui PROPERTIES
  LABELS "gui;Lumo_Dialog"
  TIMEOUT 120
  COST 1000
  RESOURCE_LOCK xvfb
  # A GTK critical ends the run: it marks a misuse of the toolkit.
  ENVIRONMENT "G_DEBUG=fatal-criticals;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan-gui.supp")
# The stored pictures the window tests compare with (UPDATE_GOLDENS=1 rewrites them).
target_compile_definitions(test_Lumo_Dialog_gui PRIVATE KESTROVA_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
