# The texts' tests read the quoted texts and run the table generator on broken copies of the tables.
target_compile_definitions(i18n_tst_quoted_texts PRIVATE
  TOLVANE_QUOTED_TEXTS="${CMAKE_CURRENT_LIST_DIR}/data/quoted_texts.json"
  TOLVANE_WEBSITE_URL="${TOLVANE_WEBSITE_URL}")
# The interpreter itself, not a launcher script that depends on the user's home folder (tests run
# with HOME pointed elsewhere).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
                OUTPUT_VARIABLE tolvane_python OUTPUT_STRIP_TRAILING_WHITESPACE)
target_compile_definitions(i18n_tst_text_table_checks PRIVATE
  TOLVANE_PYTHON="${tolvane_python}"
  TOLVANE_TEXT_GENERATOR="${PROJECT_SOURCE_DIR}/src/i18n/generate_texts.py"
  TOLVANE_TEXT_TABLES="${PROJECT_SOURCE_DIR}/src/i18n/tables")
target_compile_definitions(i18n_tst_translations PRIVATE TOLVANE_TEXT_TABLES="${PROJECT_SOURCE_DIR}/src/i18n/tables")
