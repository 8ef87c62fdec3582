# Desktop notifications go through the session bus where Qt has D-Bus (Linux desktops); elsewhere
# the application's own notices are all there is.
find_package(Qt6 COMPONENTS DBus QUIET)
find_package(QCoro6 COMPONENTS DBus QUIET)
if(TARGET Qt6::DBus AND TARGET QCoro6::DBus)
  target_link_libraries(tolvane_core PRIVATE Qt6::DBus QCoro6::DBus)
  target_compile_definitions(tolvane_core PRIVATE TOLVANE_HAS_DBUS)
endif()
