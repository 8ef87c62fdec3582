# Tests that play another SQLite client of the store's file call SQLite's C API themselves.
foreach(t core_database_tst_store_file_guard core_platform_ui_tst_store_files_behind_dialogs)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE SQLite::SQLite3)
  endif()
endforeach()
