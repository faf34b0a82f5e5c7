# Build helpers shared by every module of the tree.
#
#   qeb_library(<target> [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
#       A module library. Without SOURCES it takes every .cpp in the
#       calling folder. Headers are included from the repository root:
#       #include "qeb/xbase/XString.h".
#   qeb_test(<target> [SOURCES ...] DEPS ...)
#       A GoogleTest program (with gtest_main unless NO_MAIN), registered
#       with CTest as one test. Without SOURCES: every .cpp in the folder.
#   qeb_bench(<target> SOURCES ... DEPS ...)
#   qeb_fuzz(<target> SOURCE <file> CORPUS <dir> DEPS ...)
#       A libFuzzer target (clang) or a seed-replay program (gcc); CTest
#       runs it over its seed corpus.

include_guard(GLOBAL)

macro(qeb_setup_toolchain)
  if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
  endif()

  find_program(QEB_CCACHE ccache)
  if(QEB_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${QEB_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${QEB_CCACHE}")
  endif()

  # Deterministic floating point for the whole tree: no contraction into
  # fused multiply-adds, no fast-math, no host-specific instruction sets.
  add_compile_options(-ffp-contract=off -fno-fast-math)

  if(QEB_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()

  # What every test process runs with: no display needed, the C locale,
  # and sanitizer settings (Qt keeps a few objects for the life of the
  # process; those are listed in tests/lsan.supp).
  set(QEB_TEST_ENV
      "QEB_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      "QT_QPA_PLATFORM=offscreen"
      "LC_ALL=C.UTF-8"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

  # In a clang build with fuzz targets, every library carries libFuzzer's
  # coverage instrumentation, so the fuzzers see into the code they test.
  if(QEB_BUILD_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()

  set(QEB_WARNINGS -Wall -Wextra)
  if(QEB_WERROR)
    list(APPEND QEB_WARNINGS -Werror)
  endif()
endmacro()

function(_qeb_sources out)
  set(srcs ${ARGN})
  if(NOT srcs)
    file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

function(qeb_library target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  _qeb_sources(srcs ${A_SOURCES})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options(${target} PRIVATE ${QEB_WARNINGS})
    target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  else()
    # A module that has only headers so far.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

function(qeb_test target)
  cmake_parse_arguments(A "NO_MAIN" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  _qeb_sources(srcs ${A_SOURCES})
  if(NOT srcs)
    return()  # a module whose tests have not been written yet
  endif()
  add_executable(${target} ${srcs})
  target_compile_options(${target} PRIVATE ${QEB_WARNINGS})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  if(A_NO_MAIN)
    target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1
           WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${target} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "${QEB_TEST_ENV}")
  if(A_LABELS)
    set_tests_properties(${target} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

function(qeb_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  _qeb_sources(srcs ${A_SOURCES})
  add_executable(${target} ${srcs})
  target_compile_options(${target} PRIVATE ${QEB_WARNINGS})
  target_link_libraries(${target} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

function(qeb_fuzz target)
  cmake_parse_arguments(A "" "SOURCE;CORPUS" "DEPS" ${ARGN})
  add_executable(${target} ${A_SOURCE})
  target_compile_options(${target} PRIVATE ${QEB_WARNINGS})
  target_link_libraries(${target} PRIVATE ${A_DEPS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set(run_args -runs=0 "${A_CORPUS}")
  else()
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/fuzz/FuzzReplayMain.cpp")
    set(run_args "${A_CORPUS}")
  endif()
  add_dependencies(fuzz_targets ${target})
  add_test(NAME ${target} COMMAND ${target} ${run_args})
  set_tests_properties(${target} PROPERTIES TIMEOUT 300 LABELS fuzz ENVIRONMENT "${QEB_TEST_ENV}")
endfunction()

# Adds every subfolder that has a CMakeLists.txt, in sorted order.
macro(qeb_add_subdirs)
  file(GLOB _qeb_children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
       CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT _qeb_children)
  foreach(_qeb_child IN LISTS _qeb_children)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${_qeb_child}/CMakeLists.txt")
      add_subdirectory(${_qeb_child})
    endif()
  endforeach()
endmacro()
