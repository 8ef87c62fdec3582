# The install rules and the Debian package, checked on a temporary prefix (see the script).
add_test(NAME install_package
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_install.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${TOLVANE_APP_ID})
# Packaging strips and compresses the libraries: far slower on a loaded machine than the rest.
set_tests_properties(install_package PROPERTIES TIMEOUT ${TOLVANE_TEST_TIME_LIMIT})
