# The order matrix runs two devices through some hundred sync rounds per kind of record, all in
# one test function: it gets its own time limit and QtTest's watch, above the common ones.
set_tests_properties(core_sync_tst_sync_orders PROPERTIES TIMEOUT 600)
set_property(TEST core_sync_tst_sync_orders APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=600000")
