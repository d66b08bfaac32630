# Helpers for the test layers, each test carrying the label of its layer (./test LAYER runs one):
#   logic    Allegro started without a display
#   drawing  a real OpenGL context under the X display in DISPLAY (./test starts a private Xvfb)
#   e2e      the real game under its own Xvfb, driven by key events
#   sound    playback captured through ALSA's file plugin
#   fuzz     the fuzzers of the level files and of the media datafile check (built only by clang
#            with the sanitizers, as in build-asan/)
# Tests that find no display, no content or no fuzzer exit 77, which CTest shows as skipped.
find_package(GTest REQUIRED)

# Logic tests: Allegro started with SYSTEM_NONE, no display needed.
function(grubbo_logic_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE grubbo_core grubbo_test_headless GTest::gtest)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS logic)
endfunction()

# Drawing tests: a real AllegroGL window (800 x 600) under the X display in DISPLAY; without
# one they are skipped.
function(grubbo_gl_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE grubbo_core grubbo_test_gl GTest::gtest)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS drawing RESOURCE_LOCK display SKIP_RETURN_CODE 77)
  if(GRUBBO_SANITIZE)
    # The display's driver modules stay loaded to the end, so the leak check at exit can name
    # their functions and the suppressions that name them apply; the preloaded library comes
    # before the sanitizer runtime, which is then not to object.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION
      "LD_PRELOAD=set:$<TARGET_FILE:grubbo_keep_modules>"
      "ASAN_OPTIONS=string_append::verify_asan_link_order=0")
    add_dependencies(${name} grubbo_keep_modules)
  endif()
endfunction()

# End-to-end tests: a bash script that sources tests/support/e2e_lib.sh, starts its own Xvfb and
# drives the real game. The script finds the game in GRUBBO_BINARY, the built run directory in
# GRUBBO_RUN_DIR (copy it with e2e_make_rundir before changing anything), the library in
# GRUBBO_E2E_LIB and the window-closing helper in E2E_CLOSE_WINDOW.
#   grubbo_e2e_test(name script.sh [LABELS label...] [TIMEOUT seconds] [ENVIRONMENT VAR=value...])
# LABELS are added to e2e. TIMEOUT (default 900) is only the last resort: the library's waits
# give up on their own once the game makes no progress. The script exits 77 to be skipped.
function(grubbo_e2e_test name script)
  cmake_parse_arguments(E2E "" "TIMEOUT" "LABELS;ENVIRONMENT" ${ARGN})
  if(NOT E2E_TIMEOUT)
    set(E2E_TIMEOUT 900)
  endif()
  get_filename_component(script_path ${script} ABSOLUTE)
  add_test(NAME ${name} COMMAND bash ${script_path})
  set_tests_properties(${name} PROPERTIES
    LABELS "e2e;${E2E_LABELS}"
    TIMEOUT ${E2E_TIMEOUT}
    SKIP_RETURN_CODE 77
    ENVIRONMENT "GRUBBO_BINARY=$<TARGET_FILE:grubbo>;GRUBBO_VERSION=${PROJECT_VERSION};GRUBBO_RUN_DIR=${GRUBBO_RUN_DIR};GRUBBO_E2E_LIB=${CMAKE_SOURCE_DIR}/tests/support/e2e_lib.sh;E2E_CLOSE_WINDOW=$<TARGET_FILE:e2e_close_window>;${E2E_ENVIRONMENT}")
endfunction()

# Benchmarks (Google Benchmark): built with the rest, run by hand, never part of the test run.
function(grubbo_benchmark name)
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE grubbo_core benchmark::benchmark_main)
endfunction()

# Fuzz tests (libFuzzer): only a tree compiled by clang with the sanitizers builds them, as
# ./test does in build-asan/; anywhere else each is a test that is skipped and says why. There
# the game's code is compiled with the fuzzer's coverage counters (which only libFuzzer reads),
# so the fuzzers are ordinary programs linking grubbo_core.
set(GRUBBO_FUZZERS OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND GRUBBO_SANITIZE)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
  check_cxx_source_compiles([[
    #include <cstddef>
    #include <cstdint>
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }]]
    GRUBBO_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  if(GRUBBO_HAVE_LIBFUZZER)
    set(GRUBBO_FUZZERS ON)
    target_compile_options(grubbo_core PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endif()

#   grubbo_fuzz_test(name SOURCES source... CORPUS dir DEPENDS target... MAX_LEN bytes)
# A fuzzer, and its test: 20000 runs from the seed corpus in CORPUS (made by the DEPENDS
# targets), with a fixed seed. New inputs and any crash go to NAME_found/ in the test's build
# directory, cleared at each run, so the corpus stays as the tools made it.
function(grubbo_fuzz_test name)
  cmake_parse_arguments(FUZZ "" "CORPUS;MAX_LEN" "SOURCES;DEPENDS" ${ARGN})
  if(GRUBBO_FUZZERS)
    add_executable(${name} ${FUZZ_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE grubbo_core grubbo_test_fuzz)
    if(FUZZ_DEPENDS)
      add_dependencies(${name} ${FUZZ_DEPENDS})
    endif()
    set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}_found)
    add_test(NAME ${name}
      COMMAND sh -c "rm -rf \"$2\" && mkdir -p \"$2\" && exec \"$0\" -runs=20000 -max_len=${FUZZ_MAX_LEN} -seed=1 -artifact_prefix=\"$2/\" \"$2\" \"$1\""
        $<TARGET_FILE:${name}> ${FUZZ_CORPUS} ${found})
  else()
    add_test(NAME ${name}
      COMMAND sh -c "echo 'the fuzzers are built only by clang with libFuzzer and the sanitizers: ./test fuzz builds and runs them in build-asan/'; exit 77")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS fuzz SKIP_RETURN_CODE 77)
endfunction()

