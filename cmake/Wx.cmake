# The UI toolkit as one interface target, `kwx`.
#
# CMake's wxWidgets module sets variables but defines no imported target, so
# the headers, definitions, flags and libraries are gathered here once. Only
# the targets that may include <wx/...> (app_ui, Lumo_Dialog) link it, so
# elsewhere a toolkit header does not even compile.
#
# A machine without the toolkit still builds every layer below the UI; the
# UI targets are skipped (`if(TARGET kwx)`).

find_package(wxWidgets 3.2 COMPONENTS core base gl aui propgrid)
if(wxWidgets_FOUND AND NOT TARGET kwx)
  add_library(kwx INTERFACE)
  # SYSTEM: the toolkit's own warnings are not ours to fix.
  target_include_directories(kwx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(kwx INTERFACE ${wxWidgets_DEFINITIONS}
                             $<$<CONFIG:Debug>:${wxWidgets_DEFINITIONS_DEBUG}>)
  # wx-config hands flags as one string; split them into options.
  separate_arguments(kwx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
  target_compile_options(kwx INTERFACE ${kwx_flags})
  target_link_libraries(kwx INTERFACE ${wxWidgets_LIBRARIES})
endif()
