# The rendered-contrast test paints every main screen and its states (menus, dialogs, a small
# window) in every palette and in two custom themes: it takes a quarter of an hour on a busy
# machine, far longer than one screen's test; each palette's row stays under QtTest's watch.
set_tests_properties(app_tst_rendered_contrast PROPERTIES TIMEOUT 2400)
set_property(TEST app_tst_rendered_contrast APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=900000")
