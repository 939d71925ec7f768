# Build helpers shared by every folder.
#
# Layers are static libraries whose sources are every .cpp below the folder.
# They are always linked whole: run-time classes and format handlers register
# themselves from static objects, which a plain static link would drop.

function(kestrova_whole_archive out)
  set(items)
  foreach(lib ${ARGN})
    list(APPEND items "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
  set(${out} ${items} PARENT_SCOPE)
endfunction()

option(KESTROVA_UNITY_LAYERS "Compile each layer's sources eight to a unit" ON)

# kestrova_add_layer(<name> [DEPS <layer>...] [LIBS <other libraries>...])
function(kestrova_add_layer name)
  cmake_parse_arguments(L "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "// no sources yet\n")
    set(srcs ${empty})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  # Compiled eight files to a unit, a layer builds in about half the time: most
  # of a file's compile is the headers it loads. Names a source file keeps to
  # itself (anonymous namespaces, statics) must therefore be unique within
  # its layer's folder batch; KESTROVA_UNITY_LAYERS=OFF compiles file by file.
  if(KESTROVA_UNITY_LAYERS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  kestrova_whole_archive(deps ${L_DEPS})
  target_link_libraries(${name} PUBLIC ${deps} ${L_LIBS}
                        fmt::fmt OpenMP::OpenMP_CXX Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY KESTROVA_LAYERS ${name})
  set_property(GLOBAL PROPERTY KESTROVA_LAYER_DEPS_${name} ${L_DEPS})
endfunction()

# kestrova_top_layers(<out> <layer>...): drops every layer that another listed
# layer already brings in. CMake 3.25 does not merge a whole-archive library
# named directly with the same library reached through a dependency, so
# listing both links it twice (duplicate symbols).
function(kestrova_top_layers out)
  set(below)
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo layer)
    get_property(deps GLOBAL PROPERTY KESTROVA_LAYER_DEPS_${layer})
    foreach(d ${deps})
      if(NOT d IN_LIST below)
        list(APPEND below ${d})
        list(APPEND todo ${d})
      endif()
    endforeach()
  endwhile()
  set(top)
  foreach(layer ${ARGN})
    if(NOT layer IN_LIST below)
      list(APPEND top ${layer})
    endif()
  endforeach()
  set(${out} ${top} PARENT_SCOPE)
endfunction()

# kestrova_add_test_program(<folder under tests/> LAYERS <layer>... [LABELS ...]
#                           [LIBS ...] [SHARDS <n>] [COST <n>] [WRAPPER <command>...])
# One GoogleTest program per folder, every .cpp in it. CTest runs the program
# in SHARDS processes (gtest's own sharding, every test case in exactly one
# shard) instead of one process per test case: starting a sanitized program
# of a few hundred megabytes costs more than most of its tests. A failing
# shard prints the names of its failed cases. WRAPPER runs each shard through
# a command (a display server for window tests). COST, about a shard's
# seconds, lets CTest start the long programs first on a fresh tree.
set(KESTROVA_TEST_SHARDS 4 CACHE STRING "Processes CTest runs each test program in")
# Every test program runs through this: it runs a program once more when only
# LeakSanitizer's own thread crashed at its exit (see the script).
set(KESTROVA_TEST_RUNNER ${CMAKE_SOURCE_DIR}/tests/support/rerun-after-lsan-crash.sh)
function(kestrova_add_test_program folder)
  cmake_parse_arguments(T "" "SHARDS;COST" "LAYERS;LABELS;LIBS;WRAPPER" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" exe "test_${folder}")
  add_executable(${exe} ${srcs})
  kestrova_whole_archive(layers ${T_LAYERS})
  target_link_libraries(${exe} PRIVATE ${layers} ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Position-dependent test programs start faster: the loader has no
  # relocations to apply to a few hundred megabytes.
  target_link_options(${exe} PRIVATE -no-pie)
  # Every test file includes the test framework: parse it once for all test
  # programs (they compile with the same flags). A header per program cost
  # over a hundred megabytes of disk and a compile each.
  get_property(pch_owner GLOBAL PROPERTY KESTROVA_TEST_PCH_OWNER)
  if(pch_owner)
    target_precompile_headers(${exe} REUSE_FROM ${pch_owner})
  else()
    target_precompile_headers(${exe} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    set_property(GLOBAL PROPERTY KESTROVA_TEST_PCH_OWNER ${exe})
  endif()
  # Test files are small beside what each compile loads first (the framework's
  # precompiled header, the layers' headers): compiled eight to a unit they
  # take about half the time, which counts most on a small host.
  # Names a test file keeps to itself (anonymous namespaces) must therefore be
  # unique within its program; shared helpers live in tests/support. GCC takes
  # every file but the unit's own for a header and warns about fixtures of an
  # anonymous namespace there, which is no fault in a source file.
  set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${exe} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_compile_definitions(${exe} PRIVATE
    KESTROVA_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    KESTROVA_TESTDATA="${KESTROVA_TESTDATA_DIR}")
  if(NOT T_SHARDS)
    set(T_SHARDS ${KESTROVA_TEST_SHARDS})
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(i RANGE ${last})
    set(name "${exe}/${i}")
    add_test(NAME ${name} COMMAND ${KESTROVA_TEST_RUNNER} ${T_WRAPPER} $<TARGET_FILE:${exe}> --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES
      LABELS "${folder};${T_LABELS}"
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${i}")
    if(T_COST)
      set_tests_properties(${name} PROPERTIES COST ${T_COST})
    endif()
  endforeach()
endfunction()

# kestrova_add_fuzzer(<name> <source> LAYERS <layer>...)
# With clang the target is a libFuzzer program. With any compiler the entry
# point also goes into the one replay program (kestrova_add_fuzz_replay), which
# runs the stored corpus as a test. One program for all corpora, because every
# program links all layers whole and a copy per target filled the disk.
function(kestrova_add_fuzzer name source)
  cmake_parse_arguments(F "" "" "LAYERS" ${ARGN})
  kestrova_top_layers(F_LAYERS ${F_LAYERS})
  kestrova_whole_archive(layers ${F_LAYERS})
  # Each target's entry point gets a name of its own inside the replay program.
  add_library(replay_entry_${name} OBJECT ${source})
  target_compile_definitions(replay_entry_${name} PRIVATE LLVMFuzzerTestOneInput=KestrovaFuzzEntry_${name})
  target_link_libraries(replay_entry_${name} PRIVATE ${F_LAYERS})
  set_property(GLOBAL APPEND PROPERTY KESTROVA_FUZZERS ${name})
  set_property(GLOBAL PROPERTY KESTROVA_FUZZ_LAYERS ${layers})
  add_test(NAME fuzz_replay_${name}
           COMMAND replay_fuzz ${name} ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS "fuzz")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(fuzz_${name} ${source})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${layers})
  endif()
endfunction()

# kestrova_add_fuzz_replay(): the replay program of every fuzz target added so
# far: `replay_fuzz <name> <corpus folder>...`.
function(kestrova_add_fuzz_replay)
  get_property(names GLOBAL PROPERTY KESTROVA_FUZZERS)
  get_property(layers GLOBAL PROPERTY KESTROVA_FUZZ_LAYERS)
  set(decls "")
  set(rows "")
  set(objects)
  foreach(name ${names})
    string(APPEND decls "extern \"C\" int KestrovaFuzzEntry_${name}(const uint8_t*, size_t);\n")
    string(APPEND rows "    {\"${name}\", &KestrovaFuzzEntry_${name}},\n")
    list(APPEND objects $<TARGET_OBJECTS:replay_entry_${name}>)
  endforeach()
  set(table ${CMAKE_CURRENT_BINARY_DIR}/FuzzEntryTable.inc)
  file(WRITE ${table}.tmp "${decls}\nconst FuzzEntry kFuzzEntries[] = {\n${rows}};\n")
  file(COPY_FILE ${table}.tmp ${table} ONLY_IF_DIFFERENT)
  add_executable(replay_fuzz ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzReplayMain.cpp ${objects})
  target_include_directories(replay_fuzz PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(replay_fuzz PRIVATE ${layers})
  target_link_options(replay_fuzz PRIVATE -no-pie)
endfunction()

# kestrova_add_bench(<name> <source>... LAYERS <layer>...)
# With KESTROVA_BENCH_COMPILE_ONLY (the sanitized test build) the sources are
# compiled, so that they keep building, but not linked: linking every layer
# whole into twenty sanitized programs nobody runs cost more than all the
# tests' start-ups.
option(KESTROVA_BENCH_COMPILE_ONLY "Compile the benchmark programs without linking them" OFF)
function(kestrova_add_bench name)
  cmake_parse_arguments(B "" "" "LAYERS" ${ARGN})
  kestrova_add_bench_program(bench_${name} ${B_UNPARSED_ARGUMENTS} LAYERS ${B_LAYERS}
                             LIBS benchmark::benchmark benchmark::benchmark_main)
endfunction()

# kestrova_add_bench_program(<target> <source>... LAYERS <layer>... [LIBS ...])
# A program of bench/ (a benchmark or a measuring tool) over the given layers.
function(kestrova_add_bench_program target)
  cmake_parse_arguments(B "" "" "LAYERS;LIBS" ${ARGN})
  kestrova_top_layers(B_LAYERS ${B_LAYERS})
  if(KESTROVA_BENCH_COMPILE_ONLY)
    add_library(${target} OBJECT ${B_UNPARSED_ARGUMENTS})
    target_link_libraries(${target} PRIVATE ${B_LAYERS} ${B_LIBS})
    return()
  endif()
  kestrova_whole_archive(layers ${B_LAYERS})
  add_executable(${target} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ${layers} ${B_LIBS})
endfunction()
