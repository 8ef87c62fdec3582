# The fake REST server as a program of its own, for trying the application end to end on this
# machine (see README, "For developers").
add_executable(tolvane_test_server ${CMAKE_CURRENT_LIST_DIR}/fake_server_main.cpp)
target_link_libraries(tolvane_test_server PRIVATE tolvane_testkit tolvane_warnings)
