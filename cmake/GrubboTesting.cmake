# Helpers for the three test layers. Every test runs with the run directory's copy as needed;
# drawing and end-to-end tests need an X display, which ./test provides with a private Xvfb.
find_package(GTest REQUIRED)

# Logic tests: Allegro started with SYSTEM_NONE, no display needed.
function(grubbo_logic_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE grubbo_core grubbo_test_headless GTest::gtest)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS logic)
endfunction()

# Drawing tests: a real AllegroGL window (800 x 600) under the X display in DISPLAY.
function(grubbo_gl_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE grubbo_core grubbo_test_gl GTest::gtest)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS drawing RESOURCE_LOCK display)
endfunction()

# End-to-end tests: a bash script that sources tests/e2e/e2e_lib.sh, starts its own Xvfb and
# drives the real game. The script finds the game in GRUBBO_BINARY, the built run directory in
# GRUBBO_RUN_DIR (copy it with e2e_make_rundir before changing anything) and the library in
# GRUBBO_E2E_LIB, and the window-closing helper in E2E_CLOSE_WINDOW.
function(grubbo_e2e_test name script)
  get_filename_component(script_path ${script} ABSOLUTE)
  add_test(NAME ${name} COMMAND bash ${script_path})
  set_tests_properties(${name} PROPERTIES
    LABELS e2e
    TIMEOUT 180
    ENVIRONMENT "GRUBBO_BINARY=$<TARGET_FILE:grubbo>;GRUBBO_RUN_DIR=${GRUBBO_RUN_DIR};GRUBBO_E2E_LIB=${CMAKE_SOURCE_DIR}/tests/e2e/e2e_lib.sh;E2E_CLOSE_WINDOW=$<TARGET_FILE:e2e_close_window>")
endfunction()

# Benchmarks (Google Benchmark): built with the rest, run by hand, never part of the test run.
function(grubbo_benchmark name)
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE grubbo_core benchmark::benchmark_main)
endfunction()
