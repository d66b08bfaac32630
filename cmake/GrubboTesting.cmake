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
