# One event loop, the one app/main.cpp runs: no dialog, menu or drag in src/ runs another.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME nested_loops_check
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/check_nested_loops.py ${PROJECT_SOURCE_DIR}/src)
