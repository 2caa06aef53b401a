# Every test carries one label that says what it needs, and its time-out
# follows the label, so a hung unit test fails in seconds:
#   unit      in process, on the test clock
#   pty       mv4700-sim or the product's serial backend on a pseudo-terminal
#   timing    figures that need a quiet machine: run alone, never under ASan
#   gui       the windows, offscreen or under Xvfb
#   campaign  the randomized fault campaign
#   package   checks of the tree and of what ships (layers, package, help)
#   windows   the Windows tree's programs under wine (the windows preset)
# The sanitizer trees run slower: their presets raise the scale.
set(MV4700_TEST_TIMEOUT_SCALE 1 CACHE STRING "Factor on every label's test time-out")
set(MV4700_LABEL_TIMEOUTS unit=10 pty=120 timing=60 gui=120 campaign=900 package=120 windows=180)

# mv4700_label_properties(out label): the properties of a test with that label.
function(mv4700_label_properties out label)
  set(seconds "")
  foreach(entry ${MV4700_LABEL_TIMEOUTS})
    if(entry MATCHES "^${label}=([0-9]+)$")
      math(EXPR seconds "${CMAKE_MATCH_1} * ${MV4700_TEST_TIMEOUT_SCALE}")
    endif()
  endforeach()
  if(seconds STREQUAL "")
    message(FATAL_ERROR "No time-out for the test label '${label}'")
  endif()
  set(properties LABELS ${label} TIMEOUT ${seconds})
  if(label STREQUAL "timing" OR label STREQUAL "campaign")
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  set(${out} ${properties} PARENT_SCOPE)
endfunction()

# mv4700_label_test(test label): labels a test added with add_test.
function(mv4700_label_test test label)
  mv4700_label_properties(properties ${label})
  set_tests_properties(${test} PROPERTIES ${properties})
endfunction()
