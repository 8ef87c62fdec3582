# The layers of src/ (core and i18n < shared < features < app): no file includes a higher one.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME layers_include_check
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/check_layers.py ${PROJECT_SOURCE_DIR}/src)
