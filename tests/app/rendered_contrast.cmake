# The rendered-contrast test paints every main screen and its states (menus, dialogs, a small
# window) in every palette and in two custom themes, each palette a minute or two on a busy
# machine: it runs in parts, each a share of the palettes, side by side. Each palette's row stays
# under QtTest's watch.
set(tolvane_contrast_parts 5)
set_tests_properties(app_tst_rendered_contrast PROPERTIES TIMEOUT 1200)
set_property(TEST app_tst_rendered_contrast APPEND PROPERTY ENVIRONMENT
  "QTEST_FUNCTION_TIMEOUT=900000;TOLVANE_CONTRAST_PART=1/${tolvane_contrast_parts}")
foreach(part RANGE 2 ${tolvane_contrast_parts})
  add_test(NAME app_tst_rendered_contrast_${part} COMMAND app_tst_rendered_contrast)
  get_test_property(app_tst_rendered_contrast ENVIRONMENT environment)
  list(FILTER environment EXCLUDE REGEX "^TOLVANE_CONTRAST_PART=")
  set_tests_properties(app_tst_rendered_contrast_${part} PROPERTIES TIMEOUT 1200
    ENVIRONMENT "${environment};TOLVANE_CONTRAST_PART=${part}/${tolvane_contrast_parts}")
endforeach()
