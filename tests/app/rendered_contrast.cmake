# The rendered-contrast test paints every main screen in every palette and in two custom themes:
# it takes a few minutes, longer than one screen's test (and than QtTest's own five-minute watch).
set_tests_properties(app_tst_rendered_contrast PROPERTIES TIMEOUT 900)
set_property(TEST app_tst_rendered_contrast APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=900000")
