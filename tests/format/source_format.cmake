# Every source under src/, tests/ and bench/ laid out as .clang-format says; the failure lists
# the files (scripts/check-format --fix formats them).
add_test(NAME source_format COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-format)
set_tests_properties(source_format PROPERTIES TIMEOUT ${TOLVANE_TEST_TIME_LIMIT})
