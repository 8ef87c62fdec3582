# The text classes are generated from the tables at build time; the generator also checks the
# tables and stops the build on any fault.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TOLVANE_WEBSITE_URL "https://tolvane.app" CACHE STRING
    "Product website address, shown at the end of the share message")
set(TOLVANE_WEB_APP_HOST "app.tolvane.app" CACHE STRING
    "Host name of the web app, without scheme or path")

set(tolvane_i18n_dir ${CMAKE_CURRENT_LIST_DIR})
set(tolvane_i18n_gen ${CMAKE_CURRENT_BINARY_DIR}/i18n/gen)
set(tolvane_i18n_languages en ar de es fa pt zh)
set(tolvane_i18n_tables)
set(tolvane_i18n_outputs
  ${tolvane_i18n_gen}/text_keys.h ${tolvane_i18n_gen}/text_keys.cpp
  ${tolvane_i18n_gen}/translations_accessors.inc)
foreach(lang IN LISTS tolvane_i18n_languages)
  list(APPEND tolvane_i18n_tables ${tolvane_i18n_dir}/tables/${lang}.json)
  list(APPEND tolvane_i18n_outputs ${tolvane_i18n_gen}/texts_${lang}.cpp)
endforeach()

add_custom_command(
  OUTPUT ${tolvane_i18n_outputs}
  COMMAND Python3::Interpreter ${tolvane_i18n_dir}/generate_texts.py
          --tables ${tolvane_i18n_dir}/tables --out ${tolvane_i18n_gen}
          --website-url ${TOLVANE_WEBSITE_URL} --web-app-host ${TOLVANE_WEB_APP_HOST}
  DEPENDS ${tolvane_i18n_dir}/generate_texts.py ${tolvane_i18n_dir}/text_rules.py ${tolvane_i18n_tables}
  COMMENT "Checking the text tables and generating the text classes"
  VERBATIM)
target_sources(tolvane_core PRIVATE ${tolvane_i18n_outputs})
