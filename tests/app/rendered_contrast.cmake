# The rendered-contrast test paints every main screen in every palette and in two custom themes:
# it takes a few minutes, longer than one screen's test.
set_tests_properties(app_tst_rendered_contrast PROPERTIES TIMEOUT 900)
