# Build helpers shared by every module of the tree.
#
#   qeb_library(<target> [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
#       A module library. Without SOURCES it takes every .cpp in the
#       calling folder. Headers are included from the repository root:
#       #include "qeb/xbase/XString.h".
#   qeb_test(<target> [SOURCES ...] DEPS ...)
#       A GoogleTest program (with gtest_main unless NO_MAIN), registered
#       with CTest as one test. Without SOURCES: every .cpp in the folder.
#       Its own sources are built with QEB_TEST_CODE_OPT in Debug builds
#       (QEB_TEST_CODE_OPT_RELEASE in optimised ones).
#   qeb_bench(<target> SOURCES ... DEPS ...)
#   qeb_fuzz(<target> SOURCE <file> CORPUS <dir> DEPS ... [DATA_SEEDS <globs under data/>]
#            [EXTRA_SOURCES <helpers shared with tests>] [NO_UNITY])
#       Without libFuzzer, a folder's harnesses are unity-built like the libraries;
#       NO_UNITY gives a harness a unit of its own (and a target that takes
#       definitions or include folders of its own).
#
# Libraries and test programs are unity builds (QEB_UNITY, on by default):
# their sources are compiled QEB_UNITY_BATCH at a time as one translation
# unit, so file-local names must not clash within a folder. A file that
# cannot share a unit says so in its folder's CMakeLists.txt, before the
# target is made:
#   set_source_files_properties(X.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# and a library whose files cannot share units passes NO_UNITY. AUTOMOC
# works in batched libraries too: moc reads the headers, whose output is
# compiled in a unit of its own (shell_app, editor_propertybrowser: cold
# in the sanitizer build 56 CPU-s a file at a time, 21 batched; editor_core
# 71 and 24).
#       A libFuzzer target (clang, QEB_LIBFUZZER), or a harness replayed by
#       the one shared program fuzz_replay (gcc, or clang without it); CTest runs it over its seed corpus.
#
# Links use mold or lld when installed (QEB_LINKER).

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

  # gcc collects its garbage in a unit from 128 MB of heap on; the units of
  # this tree grow to 0.1-1.2 GB (unity batches of 64). With the first
  # collection at 1 GB most of them compile without one: 8 % less CPU over
  # 20 units compiled in alternate pairs (71.8 against 66.0 CPU-s), the
  # same object code byte for byte, and up to 29 % more memory at a unit's
  # peak (743 MB to 958 MB; 1.4 GB for the largest unit). Off (empty) by
  # default, for machines that run many compiles beside each other; the
  # run configuration's CI tree sets it.
  set(QEB_GCC_GC_HEAP_MB "" CACHE STRING "gcc: heap size (MB) before a unit's first garbage collection (empty: gcc's own)")
  if(QEB_GCC_GC_HEAP_MB AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    math(EXPR _qeb_heap_kb "${QEB_GCC_GC_HEAP_MB} * 1024")
    add_compile_options("--param=ggc-min-heapsize=${_qeb_heap_kb}")
  endif()

  # Deterministic floating point for the whole tree: no contraction into
  # fused multiply-adds, no fast-math, no host-specific instruction sets.
  add_compile_options(-ffp-contract=off -fno-fast-math)

  if(QEB_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # The sanitized programs are linked at a fixed address: the sanitizers'
    # records of every global and every checked operation hold pointers, and
    # as position-independent programs each carried about three million
    # dynamic relocations for them (a third of every test program's size,
    # over two gigabytes of a test build).
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
  endif()

  # What every test process runs with: no display needed, the C locale,
  # and sanitizer settings (Qt keeps a few objects for the life of the
  # process; those are listed in tests/lsan.supp). The address sanitizer
  # does not follow dynamic TLS blocks: libraries the GL and Qt stacks
  # load and unload can leave a stale block behind, and the leak check at
  # exit then crashed reading it ("Tracer caught signal 11"). Our own code
  # is linked in and keeps its thread-locals in static TLS, still scanned.
  # Mesa's llvmpipe draws with two threads in every test process: by
  # default it starts one a processor, and a suite running a test a
  # processor beside each other then asks for the square of the machine.
  # Tests that reach the user's data folder (the store account, settings,
  # screenshots, the bake's cache) find one of the build's own instead of
  # the home folder of whoever runs the suite; program runs that need a
  # folder of their own still set XDG_DATA_HOME themselves. The sound
  # library's PulseAudio client keeps its runtime folder there too: left
  # to itself, with no XDG_RUNTIME_DIR, it makes a folder of a name drawn
  # from rand() in the temporary folder and links it from the config
  # folder, which program runs make afresh: each run left one more
  # "pulse-" folder behind and, nothing seeding rand(), first tried every
  # name the runs before it had taken (the same names in the same order).
  file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/test-home/data")
  set(QEB_TEST_ENV
      "QEB_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      "XDG_DATA_HOME=${PROJECT_BINARY_DIR}/test-home/data"
      "PULSE_RUNTIME_PATH=${PROJECT_BINARY_DIR}/test-home/pulse"
      "LP_NUM_THREADS=2"
      "QEB_DATA_DIR=${PROJECT_BINARY_DIR}/data"
      "QT_QPA_PLATFORM=offscreen"
      "LC_ALL=C.UTF-8"
      "ASAN_OPTIONS=intercept_tls_get_addr=0"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      # No test meets a store service someone runs at the default socket;
      # tests that want one start their own.
      "ZARNS_STORE_SOCKET=${PROJECT_BINARY_DIR}/no-store-service/store.sock"
      # The store service program, for the tests that start one.
      "ZARNS_STORESVC=${PROJECT_BINARY_DIR}/tools/storeservice/zarns_storesvc"
      # The other process of the two-process peer transport test.
      "QEB_SOCKET_PEER=${PROJECT_BINARY_DIR}/tests/qeb/qebplatform/peer/qebplatform_socket_peer")

  # In a clang build with fuzz targets, every library carries libFuzzer's
  # coverage instrumentation, so the fuzzers see into the code they test;
  # the programs and tools that link those libraries take its runtime.
  # QEB_LIBFUZZER=OFF keeps clang's fuzz targets as seed replays in the
  # shared program fuzz_replay, as with gcc: a test build has no use for the
  # instrumentation, which every test and program run would pay for.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    option(QEB_LIBFUZZER "With clang, build the fuzz targets as libFuzzer programs" ON)
  else()
    set(QEB_LIBFUZZER OFF)
  endif()
  if(QEB_BUILD_FUZZ AND QEB_LIBFUZZER)
    add_compile_options(-fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=fuzzer-no-link)
  endif()

  set(QEB_WARNINGS -Wall -Wextra)
  # clang warns of a character literal as a subscript too (aNext[s]['{']),
  # which cannot be negative; gcc, which builds the run configuration, keeps
  # the check where it matters, on char variables.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND QEB_WARNINGS -Wno-char-subscripts)
  endif()
  if(QEB_WERROR)
    list(APPEND QEB_WARNINGS -Werror)
  endif()

  # A faster linker where one is installed: mold, else lld, else the
  # system's default. QEB_LINKER=default keeps the default.
  set(QEB_LINKER "auto" CACHE STRING "Linker: auto, mold, lld, gold or default")
  set_property(CACHE QEB_LINKER PROPERTY STRINGS auto mold lld gold default)
  if(NOT QEB_LINKER STREQUAL "default")
    include(CheckLinkerFlag)
    if(QEB_LINKER STREQUAL "auto")
      set(_qeb_linkers mold lld)
    else()
      set(_qeb_linkers ${QEB_LINKER})
    endif()
    foreach(_qeb_ld IN LISTS _qeb_linkers)
      check_linker_flag(CXX "-fuse-ld=${_qeb_ld}" QEB_HAS_LD_${_qeb_ld})
      if(QEB_HAS_LD_${_qeb_ld})
        add_link_options("-fuse-ld=${_qeb_ld}")
        break()
      endif()
    endforeach()
  endif()

  # Each test program and fuzz replay links most of the game with full debug
  # information: uncompressed, a test build's programs take over 10 GB.
  # Compressed debug sections keep symbolised sanitizer reports and debugging
  # at a third of the size.
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,--compress-debug-sections=zlib" QEB_HAS_LD_COMPRESS_DEBUG)
  if(QEB_HAS_LD_COMPRESS_DEBUG)
    add_link_options("$<$<CONFIG:Debug,RelWithDebInfo>:-Wl,--compress-debug-sections=zlib>")
  endif()

  # Unity builds: fewer, larger translation units. Each file's headers are
  # parsed once per batch instead of once per file, which is most of what a
  # build of this tree costs. File-local names must be unique within a
  # folder, so that any batch size builds, and larger units cost less:
  # cold, the sanitizer tree's units took 1,717 CPU-s at 16 and 1,594 at
  # 64. The test configuration (scripts/lib/test-config.sh) builds at 64,
  # and so does the run configuration's CI tree (scripts/test-run-config.sh:
  # 892 CPU-s at 16, 836 at 64, its unit programs passing); scripts/run.sh's
  # tree (debug info, benchmarks) keeps 16 until it has been built at 64.
  option(QEB_UNITY "Compile libraries and test programs as unity builds" ON)
  set(QEB_UNITY_BATCH 16 CACHE STRING "Sources per unity translation unit")

  # The test programs' and fuzz replays' own code (not the libraries they
  # test) is built without optimisation in Debug builds. GoogleTest's macros
  # make large functions whose optimisation under the sanitizers took a third of
  # a test build's time; the sanitizers check unoptimised code as fully, and
  # the code under test keeps CMAKE_CXX_FLAGS_DEBUG.
  set(QEB_TEST_CODE_OPT "-O0" CACHE STRING
      "Optimisation of test and fuzz-replay sources in Debug builds (empty: as the libraries)")
  # The optimised builds' test code likewise: the optimiser's view of the
  # code under test is what such a build is for, and its GoogleTest
  # functions at -O2 cost a fifth of the build for nothing it checks.
  set(QEB_TEST_CODE_OPT_RELEASE "" CACHE STRING
      "Optimisation of test and fuzz-replay sources in RelWithDebInfo and Release builds (empty: as the libraries)")
  set(QEB_TEST_OPTIONS ${QEB_WARNINGS})
  if(QEB_TEST_CODE_OPT)
    list(APPEND QEB_TEST_OPTIONS "$<$<CONFIG:Debug>:${QEB_TEST_CODE_OPT}>")
  endif()
  if(QEB_TEST_CODE_OPT_RELEASE)
    list(APPEND QEB_TEST_OPTIONS "$<$<CONFIG:RelWithDebInfo,Release>:${QEB_TEST_CODE_OPT_RELEASE}>")
  endif()
endmacro()

function(_qeb_sources out)
  set(srcs ${ARGN})
  if(NOT srcs)
    file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# Unity builds, written by hand rather than with CMake's UNITY_BUILD: each
# batch includes its sources by their path below the source root, so that
# the batch files, and __FILE__ inside them, read the same in every clone of
# the tree and the compiler cache shares their results between clones.
# Replaces the list in <out> by the batch files followed by the original
# sources, which stay in the target for editors as header-only files.
function(_qeb_unity_sources target out)
  set(srcs ${ARGN})
  if(NOT QEB_UNITY)
    set(${out} ${srcs} PARENT_SCOPE)
    return()
  endif()
  set(kept)
  set(included)
  set(batch "")
  set(count 0)
  set(index 0)
  foreach(src IN LISTS srcs)
    get_filename_component(abs "${src}" ABSOLUTE)
    get_source_file_property(skip "${abs}" SKIP_UNITY_BUILD_INCLUSION)
    if(skip OR NOT abs MATCHES "\\.cpp$")
      list(APPEND kept "${abs}")
      continue()
    endif()
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${abs}")
    list(APPEND included "${abs}")
    string(APPEND batch "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL QEB_UNITY_BATCH)
      set(file "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${index}.cpp")
      file(CONFIGURE OUTPUT "${file}" CONTENT "${batch}" @ONLY)
      list(APPEND kept "${file}")
      set(batch "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(count GREATER 0)
    set(file "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${index}.cpp")
    file(CONFIGURE OUTPUT "${file}" CONTENT "${batch}" @ONLY)
    list(APPEND kept "${file}")
  endif()
  if(included)
    set_source_files_properties(${included} PROPERTIES HEADER_FILE_ONLY ON)
  endif()
  set(${out} ${kept} ${included} PARENT_SCOPE)
endfunction()

function(_qeb_unity target)
  # GCC takes a .cpp included into a unity source for a header and warns
  # when a class of it uses a type from its anonymous namespace (a test
  # fixture, a pimpl's helper). Each .cpp still joins exactly one unit, so
  # the one-definition problem that the warning guards against cannot arise.
  if(QEB_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

function(qeb_library target)
  cmake_parse_arguments(A "NO_UNITY" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  _qeb_sources(srcs ${A_SOURCES})
  if(srcs)
    if(NOT A_NO_UNITY)
      _qeb_unity_sources(${target} srcs ${srcs})
    endif()
    add_library(${target} STATIC ${srcs})
    _qeb_unity(${target})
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

# The cores a CTest entry holds while it runs. When CTest is given the file
# of the machine's cores that the configuration writes (cores.json, one
# slot a core; scripts/test.sh passes it as --resource-spec-file), each
# entry waits for as many free slots as it counts of CTest's processors, so
# that the entries busy on the cores never outnumber them, however wide
# CTest's -j. An entry that mostly waits on the wall clock (windows played
# in real time) holds none: it runs beside the cores' work instead of
# keeping one of them idle for minutes. Without the file (a plain
# `ctest -j N`) the groups are not looked at.
function(qeb_test_hold_cores cores)
  set_tests_properties(${ARGN} PROPERTIES RESOURCE_GROUPS "cores:${cores}")
endfunction()

function(qeb_test target)
  cmake_parse_arguments(A "NO_MAIN" "TIMEOUT;SHARDS;COST" "SOURCES;DEPS;LABELS" ${ARGN})
  _qeb_sources(srcs ${A_SOURCES})
  if(NOT srcs)
    return()  # a module whose tests have not been written yet
  endif()
  _qeb_unity_sources(${target} srcs ${srcs})
  add_executable(${target} ${srcs})
  # Listed for the unit_tests target (tests/CMakeLists.txt).
  set_property(GLOBAL APPEND PROPERTY QEB_TEST_PROGRAMS ${target})
  _qeb_unity(${target})
  target_compile_options(${target} PRIVATE ${QEB_TEST_OPTIONS})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  if(A_NO_MAIN)
    target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  # CTest's limit only ends a program that hangs: a sanitised test program
  # on a loaded two-core machine takes many times its quiet time.
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 1500)
  endif()
  # A program of long whole-match tests runs as several ctest entries, each
  # a shard of its tests, so that they run side by side and each shard has
  # its own time limit.
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  set(names)
  if(A_SHARDS EQUAL 1)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1
             WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${QEB_TEST_ENV}")
    list(APPEND names ${target})
  else()
    math(EXPR last "${A_SHARDS} - 1")
    foreach(i RANGE ${last})
      # Each shard works in a folder of its own: tests that write scratch
      # files by fixed names never meet their twin in another shard.
      file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/shard${i}")
      add_test(NAME ${target}_shard${i} COMMAND ${target} --gtest_brief=1
               WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/shard${i}")
      set_tests_properties(${target}_shard${i} PROPERTIES
        ENVIRONMENT "${QEB_TEST_ENV};GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${i}")
      list(APPEND names ${target}_shard${i})
    endforeach()
  endif()
  set_tests_properties(${names} PROPERTIES TIMEOUT ${A_TIMEOUT})
  qeb_test_hold_cores(1 ${names})
  # COST: about the minutes each entry takes in the sanitised build on a
  # loaded machine. A first run has no timings of an earlier one, and CTest
  # starts the costliest entries first: a long program left to the end
  # would run on one core while the others stand idle.
  if(A_COST)
    set_tests_properties(${names} PROPERTIES COST ${A_COST})
  endif()
  if(A_LABELS)
    set_tests_properties(${names} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

function(qeb_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  _qeb_sources(srcs ${A_SOURCES})
  add_executable(${target} ${srcs})
  target_compile_options(${target} PRIVATE ${QEB_WARNINGS})
  target_link_libraries(${target} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  # A benchmark finds the source tree and the build's data folder itself
  # (tests/support/SourceData.h), wherever it is run from.
  target_compile_definitions(${target} PRIVATE "QEB_BUILD_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\""
                                               "QEB_BUILD_DATA_DIR=\"${PROJECT_BINARY_DIR}/data\"")
endfunction()

# The name a harness's entry point takes in fuzz_replay (builds without libFuzzer).
function(_qeb_fuzz_entry out target)
  string(MAKE_C_IDENTIFIER "${target}" entry)
  set(${out} "QebFuzzEntry_${entry}" PARENT_SCOPE)
endfunction()

function(qeb_fuzz target)
  cmake_parse_arguments(A "NO_UNITY" "SOURCE;CORPUS" "DEPS;DATA_SEEDS;EXTRA_SOURCES" ${ARGN})
  if(QEB_LIBFUZZER)
    add_executable(${target} ${A_SOURCE} ${A_EXTRA_SOURCES})
    target_link_libraries(${target} PRIVATE ${A_DEPS})
    target_compile_options(${target} PRIVATE ${QEB_WARNINGS} -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set(run_command ${target})
    set(run_args -runs=0 "${A_CORPUS}")
  else()
    # Without libFuzzer every harness is replayed by one shared
    # program, fuzz_replay, which takes the harness's name first: each
    # harness linked into a program of its own made over a hundred programs
    # of most of the game apiece, tens of gigabytes and most of a build's
    # link time. The harness's entry point is renamed after its target so
    # that all of them can live in one program.
    _qeb_fuzz_entry(entry "${target}")
    # The program's table of harnesses is one file the build writes once
    # every harness is known (qeb_fuzz_replay_table, after the last one):
    # a registration unit per harness was over a hundred more compiles.
    set_property(GLOBAL APPEND PROPERTY QEB_FUZZ_REPLAY_TARGETS "${target}")
    if(NOT TARGET fuzz_replay)
      add_executable(fuzz_replay "${PROJECT_SOURCE_DIR}/fuzz/FuzzReplayMain.cpp")
      set_target_properties(fuzz_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/fuzz")
      target_compile_options(fuzz_replay PRIVATE ${QEB_TEST_OPTIONS})
      target_include_directories(fuzz_replay PRIVATE "${PROJECT_SOURCE_DIR}")
      add_dependencies(fuzz_targets fuzz_replay)
    endif()
    if(A_NO_UNITY OR NOT QEB_UNITY)
      # A harness with settings of its own (its target's definitions or
      # include folders, set after this call) or a source shared with
      # another harness: a translation unit of its own.
      add_library(${target} OBJECT ${A_SOURCE})
      target_compile_definitions(${target} PRIVATE "LLVMFuzzerTestOneInput=${entry}")
      target_compile_options(${target} PRIVATE ${QEB_TEST_OPTIONS})
      target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
      target_link_libraries(${target} PRIVATE ${A_DEPS})
      target_sources(fuzz_replay PRIVATE $<TARGET_OBJECTS:${target}>)
    else()
      # The folder's harnesses are compiled QEB_UNITY_BATCH at a time as one
      # unit (_qeb_fuzz_unity_flush, at the end of the folder): a unit per
      # harness parsed the same headers two hundred times over.
      add_custom_target(${target})
      get_filename_component(abs "${A_SOURCE}" ABSOLUTE)
      get_property(pending DIRECTORY PROPERTY QEB_FUZZ_UNITY_PENDING)
      if(NOT pending)
        cmake_language(DEFER CALL _qeb_fuzz_unity_flush)
      endif()
      set_property(DIRECTORY APPEND PROPERTY QEB_FUZZ_UNITY_PENDING "${target}")
      set_property(DIRECTORY APPEND PROPERTY QEB_FUZZ_UNITY_SOURCES "${abs}")
      set_property(DIRECTORY APPEND PROPERTY QEB_FUZZ_UNITY_DEPS ${A_DEPS})
    endif()
    # Sources several harnesses share (the tests' helpers) go into the
    # program once.
    get_property(shared_sources GLOBAL PROPERTY QEB_FUZZ_REPLAY_SOURCES)
    foreach(extra IN LISTS A_EXTRA_SOURCES)
      get_filename_component(extra "${extra}" ABSOLUTE)
      if(NOT extra IN_LIST shared_sources)
        target_sources(fuzz_replay PRIVATE "${extra}")
        set_property(GLOBAL APPEND PROPERTY QEB_FUZZ_REPLAY_SOURCES "${extra}")
      endif()
    endforeach()
    target_link_libraries(fuzz_replay PRIVATE ${A_DEPS})
    set(run_command fuzz_replay ${target})
    set(run_args "${A_CORPUS}")
  endif()
  # The game's own files of the format (globs under data/) seed the corpus
  # too: the sources copied flat into a folder of the build, and the files
  # the tools make (ZARNS_GENERATED_DATA, tools/CMakeLists.txt) linked there
  # from the build's data folder, replayed with the seeds.
  if(A_DATA_SEEDS)
    set(seed_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_data_seeds")
    file(REMOVE_RECURSE "${seed_dir}")
    set(seed_count 0)
    set(made_seeds OFF)
    foreach(pattern IN LISTS A_DATA_SEEDS)
      file(GLOB seeds CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/${pattern}")
      foreach(seed IN LISTS seeds)
        file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/data" "${seed}")
        string(REPLACE "/" "_" flat "${rel}")
        configure_file("${seed}" "${seed_dir}/${flat}" COPYONLY)
        math(EXPR seed_count "${seed_count} + 1")
      endforeach()
      string(REPLACE "." "\\." regex "${pattern}")
      string(REPLACE "*" "[^/]*" regex "${regex}")
      foreach(rel IN LISTS ZARNS_GENERATED_DATA)
        if(rel MATCHES "^${regex}$")
          string(REPLACE "/" "_" flat "${rel}")
          file(MAKE_DIRECTORY "${seed_dir}")
          file(CREATE_LINK "${PROJECT_BINARY_DIR}/data/${rel}" "${seed_dir}/${flat}" SYMBOLIC)
          math(EXPR seed_count "${seed_count} + 1")
          set(made_seeds ON)
        endif()
      endforeach()
    endforeach()
    if(seed_count EQUAL 0)
      message(FATAL_ERROR "${target}: no file under data/ matches ${A_DATA_SEEDS}")
    endif()
    if(made_seeds)
      add_dependencies(${target} zarns_data)
    endif()
    list(APPEND run_args "${seed_dir}")
  endif()
  add_dependencies(fuzz_targets ${target})
  add_test(NAME ${target} COMMAND ${run_command} ${run_args})
  set_tests_properties(${target} PROPERTIES TIMEOUT 300 LABELS fuzz ENVIRONMENT "${QEB_TEST_ENV}")
  qeb_test_hold_cores(1 ${target})
endfunction()

# Compiles the harnesses qeb_fuzz gathered in the current folder into
# fuzz_replay, QEB_UNITY_BATCH to a unit. Each harness's entry point takes its
# renamed name only while its own source is read, so that each keeps its own
# name in the shared unit; file-local names must not clash within a folder.
function(_qeb_fuzz_unity_flush)
  get_property(targets DIRECTORY PROPERTY QEB_FUZZ_UNITY_PENDING)
  get_property(sources DIRECTORY PROPERTY QEB_FUZZ_UNITY_SOURCES)
  get_property(deps DIRECTORY PROPERTY QEB_FUZZ_UNITY_DEPS)
  if(deps)
    list(REMOVE_DUPLICATES deps)
  endif()
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(MAKE_C_IDENTIFIER "${folder}" stem)
  list(LENGTH targets count)
  math(EXPR last "${count} - 1")
  set(batch "")
  set(in_batch 0)
  set(index 0)
  set(batch_targets)
  foreach(i RANGE ${last})
    list(GET targets ${i} target)
    list(GET sources ${i} src)
    _qeb_fuzz_entry(entry "${target}")
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${src}")
    string(APPEND batch "#define LLVMFuzzerTestOneInput ${entry}\n#include \"${rel}\"\n#undef LLVMFuzzerTestOneInput\n")
    list(APPEND batch_targets ${target})
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL QEB_UNITY_BATCH OR i EQUAL last)
      set(name "${stem}_unity_${index}")
      set(file "${CMAKE_CURRENT_BINARY_DIR}/unity/${name}.cpp")
      file(CONFIGURE OUTPUT "${file}" CONTENT "${batch}" @ONLY)
      add_library(${name} OBJECT "${file}")
      target_compile_options(${name} PRIVATE ${QEB_TEST_OPTIONS})
      _qeb_unity(${name})
      target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
      target_link_libraries(${name} PRIVATE ${deps})
      # The harnesses' own targets bring in the data their seeds are made of.
      add_dependencies(fuzz_replay ${batch_targets})
      target_sources(fuzz_replay PRIVATE $<TARGET_OBJECTS:${name}>)
      set(batch "")
      set(in_batch 0)
      set(batch_targets)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  set_property(DIRECTORY PROPERTY QEB_FUZZ_UNITY_PENDING "")
  set_property(DIRECTORY PROPERTY QEB_FUZZ_UNITY_SOURCES "")
  set_property(DIRECTORY PROPERTY QEB_FUZZ_UNITY_DEPS "")
endfunction()

# Writes fuzz_replay's table of harnesses (name and renamed entry point of
# every qeb_fuzz target so far) as one source of the program. Called once,
# after the last harness; a no-op when no harness was replayed (libFuzzer).
function(qeb_fuzz_replay_table)
  get_property(targets GLOBAL PROPERTY QEB_FUZZ_REPLAY_TARGETS)
  if(NOT TARGET fuzz_replay OR NOT targets)
    return()
  endif()
  set(declarations "")
  set(rows "")
  foreach(name IN LISTS targets)
    _qeb_fuzz_entry(entry "${name}")
    string(APPEND declarations "extern \"C\" int ${entry}(const uint8_t* data, size_t size);\n")
    string(APPEND rows "      {\"${name}\", &${entry}},\n")
  endforeach()
  set(table "${PROJECT_BINARY_DIR}/fuzz/FuzzReplayTable.cpp")
  # file(CONFIGURE) rewrites the file only when its text changes, so a
  # configure run leaves the program built.
  file(CONFIGURE OUTPUT "${table}" CONTENT
"// Made by the build: every harness fuzz_replay holds, by target name.
#include \"fuzz/FuzzReplayTable.h\"

${declarations}
namespace qebfuzz {

const std::map<std::string, Entry>& Table() {
  static const std::map<std::string, Entry> table = {
${rows}  };
  return table;
}

}  // namespace qebfuzz
")
  target_sources(fuzz_replay PRIVATE "${table}")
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

# The JsonCpp target of this system (its CMake package, else pkg-config),
# for the modules that read and write JSON.
function(qeb_jsoncpp_target out)
  find_package(jsoncpp CONFIG QUIET)
  if(TARGET JsonCpp::JsonCpp)
    set(${out} JsonCpp::JsonCpp PARENT_SCOPE)
  elseif(TARGET jsoncpp_lib)
    set(${out} jsoncpp_lib PARENT_SCOPE)
  else()
    if(NOT TARGET PkgConfig::QEB_JSONCPP)
      find_package(PkgConfig REQUIRED)
      pkg_check_modules(QEB_JSONCPP REQUIRED IMPORTED_TARGET GLOBAL jsoncpp)
    endif()
    set(${out} PkgConfig::QEB_JSONCPP PARENT_SCOPE)
  endif()
endfunction()
