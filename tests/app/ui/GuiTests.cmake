# The window tests: one program with its own main (the toolkit starts once
# per process), run under a virtual X server.
file(GLOB gui_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(test_app_ui ${gui_test_sources} ${CMAKE_SOURCE_DIR}/tests/support/WxTestApp.cpp)
kestrova_whole_archive(gui_test_layers app_ui)
target_link_libraries(test_app_ui PRIVATE ${gui_test_layers} GTest::gtest GTest::gmock)
# Position-dependent, as the other test programs: a position-independent one
# carried 150 MB of relocations the loader applied at every start.
target_link_options(test_app_ui PRIVATE -no-pie)
# Eight files to a unit, as the other test programs (each file parses the
# toolkit's headers first); the harness, which starts the application, on
# its own.
set_target_properties(test_app_ui PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/support/WxTestApp.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_compile_options(test_app_ui PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
# Real parts and stored pictures, as the other test programs reach them.
target_compile_definitions(test_app_ui PRIVATE
  KESTROVA_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
  KESTROVA_TESTDATA="${KESTROVA_TESTDATA_DIR}")
# The window tests run as several CTest entries, so that each stays within
# its time; an entry lists the suites it runs (after a "|" those it leaves
# to another entry), and app_ui.Gui runs every suite no other entry names.
# A slow suite gets an entry of its own by a line here.
set(gui_entries
  # every tool in every view mode, real clicks
  "GuiToolbars=ProjectWindow.*"
  # the projects' road through the window: real parts imported and derived
  "ProjectRoad=ProjectRoad.*:ProjectMenu.*"
  "RealPartsRoad=RealParts/ProjectRoad.*"
  # the calibration plan designed from plans sketched over a new project, and
  # apart from them from a real part (its derivation takes most of a minute)
  "PassDesign=PassDesignWindow.*|PassDesignWindow.ARealPart*"
  "PassDesignRealPart=PassDesignWindow.ARealPart*"
  # undo through a whole project's road, the target sketch on a real part
  "UndoAndSketch=UndoSteps.*:TargetSketch.*"
  # mass distributions derived from assemblies through the window
  "MassDisWindow=AssemblyMassDisWindow.*"
  # parts as other systems write them, imported and one derived
  "ImportOtherWriters=ImportOtherWriters.*"
  # long operations and the windows that run them
  "GuiLong=LongOperation.*:CurveCommands.*:CADViewWindow.*:ToolPageWindow.*"
  "GuiPages=PlanPagesWindow.*:PassCurves.*:Printout.*:MainFrame.*"
  # the digitising page through the main frame: a sketch drawn, saved and
  # reopened, its grid, zoom and wheel
  "SketchPage=SketchPageWindow.*")
set(gui_filters "")
set(gui_entry_names app_ui.Gui)
foreach(entry IN LISTS gui_entries)
  string(REGEX MATCH "^([^=]+)=([^|]+)\\|?(.*)$" parts "${entry}")
  set(name "${CMAKE_MATCH_1}")
  set(filter "${CMAKE_MATCH_2}")
  set(run "${filter}")
  if(CMAKE_MATCH_3)
    set(run "${filter}:-${CMAKE_MATCH_3}")
  endif()
  add_test(NAME app_ui.${name}
           COMMAND ${KESTROVA_TEST_RUNNER} xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_app_ui> --gtest_filter=${run})
  list(APPEND gui_entry_names app_ui.${name})
  list(APPEND gui_filters "${filter}")
endforeach()
list(JOIN gui_filters ":" gui_named)
add_test(NAME app_ui.Gui
         COMMAND ${KESTROVA_TEST_RUNNER} xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_app_ui> --gtest_filter=-${gui_named})
# xvfb-run -a picks its display number racily: one virtual server at a time.
# The timeouts catch a hang: alone each entry takes well under a minute,
# but beside the heavy test programs on a busy machine four times as long.
# The entries run one after the other, so they form the run's longest chain:
# a high cost makes CTest start them first (it orders by cost until it has
# timings of its own), and the other tests fill the remaining cores beside
# them instead of leaving the chain to run alone at the end on a small host.
set_tests_properties(${gui_entry_names} PROPERTIES
  LABELS "gui;app/ui"
  TIMEOUT 300
  COST 1000
  RESOURCE_LOCK xvfb
  # A GTK critical ends the run: it marks a misuse of the toolkit.
  ENVIRONMENT "G_DEBUG=fatal-criticals;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan-gui.supp")

# The program as the desktop starts it: a project on the command line, then
# the session ends it (a new project with its default plan, saved).
add_test(NAME app_ui.ProgramStartsAndStops
         COMMAND ${KESTROVA_TEST_RUNNER} xvfb-run -a -s "-screen 0 1280x1024x24"
                 ${CMAKE_CURRENT_LIST_DIR}/start-and-stop.sh $<TARGET_FILE:kestrova>
                 ${CMAKE_SOURCE_DIR}/tests/fixtures/app/new_project.kpf)
set_tests_properties(app_ui.ProgramStartsAndStops PROPERTIES
  LABELS "gui;app/ui"
  COST 1000
  TIMEOUT 120
  RESOURCE_LOCK xvfb
  ENVIRONMENT "G_DEBUG=fatal-criticals;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan-gui.supp")
