# The route walk starts the application anew for each of its walks: it runs in parts side by side,
# each every n-th walk, so that the instrumented build (scripts/test-sanitized) stays within its time.
set(tolvane_walk_parts 2)
set_property(TEST app_tst_route_walk APPEND PROPERTY ENVIRONMENT "TOLVANE_WALK_PART=1/${tolvane_walk_parts}")
get_test_property(app_tst_route_walk TIMEOUT tolvane_walk_timeout)
foreach(part RANGE 2 ${tolvane_walk_parts})
  add_test(NAME app_tst_route_walk_${part} COMMAND app_tst_route_walk)
  get_test_property(app_tst_route_walk ENVIRONMENT environment)
  list(FILTER environment EXCLUDE REGEX "^TOLVANE_WALK_PART=")
  set_tests_properties(app_tst_route_walk_${part} PROPERTIES TIMEOUT ${tolvane_walk_timeout}
    ENVIRONMENT "${environment};TOLVANE_WALK_PART=${part}/${tolvane_walk_parts}")
endforeach()
