# The notes holder's test plays another SQLite client of the store's file (holding its write
# lock while the holder loads), through SQLite's C API.
if(TARGET features_notes_providers_tst_note_provider)
  target_link_libraries(features_notes_providers_tst_note_provider PRIVATE SQLite::SQLite3)
endif()
