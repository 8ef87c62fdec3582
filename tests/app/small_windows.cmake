# The floating buttons are also checked at a real scale factor of 2 (a 1400x900 screen, 700x450 to
# the application), where the toolkit lays out and paints in doubled pixels.
add_test(NAME app_tst_small_windows_scaled COMMAND app_tst_small_windows
  "floatingButtonsCoverNothing:scale factor 2 on 1400x900, empty lists"
  "floatingButtonsCoverNothing:scale factor 2 on 1400x900, last rows")
get_test_property(app_tst_small_windows ENVIRONMENT environment)
get_test_property(app_tst_small_windows TIMEOUT small_windows_timeout)
set_tests_properties(app_tst_small_windows_scaled PROPERTIES TIMEOUT ${small_windows_timeout}
  ENVIRONMENT "${environment};QT_SCALE_FACTOR=2")
