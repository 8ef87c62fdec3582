# File-local functions are unique within each library, as the batched (unity) build needs.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME internal_names_check
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/check_internal_names.py ${PROJECT_SOURCE_DIR}/src)
