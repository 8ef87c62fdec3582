# The desktop notifications' own test also meets them on a session bus of its own.
find_package(Qt6 COMPONENTS DBus QUIET)
if(TARGET Qt6::DBus)
  target_link_libraries(core_platform_tst_local_notifications_dbus PRIVATE Qt6::DBus)
  target_compile_definitions(core_platform_tst_local_notifications_dbus PRIVATE TOLVANE_HAS_DBUS)
endif()
