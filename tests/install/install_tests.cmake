# The install rules and the Debian package, checked on a temporary prefix (see the script).
add_test(NAME install_package
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_install.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${TOLVANE_APP_ID})
set_tests_properties(install_package PROPERTIES TIMEOUT 300)
