# Addresses behind the settings list's link rows: deployment settings of the build, like the
# website address of the share message (which the text tables define and this list reuses).
if(NOT DEFINED TOLVANE_WEBSITE_URL)
  set(TOLVANE_WEBSITE_URL "https://tolvane.app" CACHE STRING
      "Product website address, shown at the end of the share message")
endif()
set(TOLVANE_WEB_APP_URL "https://app.tolvane.app/" CACHE STRING "Address of the web app")
set(TOLVANE_CONTACT_EMAIL "hello@tolvane.app" CACHE STRING "Contact e-mail address")
set(tolvane_social_channels YOUTUBE INSTAGRAM TIKTOK X GITHUB REDDIT)
set(TOLVANE_YOUTUBE_URL "https://www.youtube.com/@tolvane" CACHE STRING "YouTube channel address")
set(TOLVANE_YOUTUBE_HANDLE "@tolvane" CACHE STRING "YouTube channel handle")
set(TOLVANE_INSTAGRAM_URL "https://www.instagram.com/tolvane.app/" CACHE STRING "Instagram address")
set(TOLVANE_INSTAGRAM_HANDLE "@tolvane.app" CACHE STRING "Instagram handle")
set(TOLVANE_TIKTOK_URL "https://www.tiktok.com/@tolvane" CACHE STRING "TikTok address")
set(TOLVANE_TIKTOK_HANDLE "@tolvane" CACHE STRING "TikTok handle")
set(TOLVANE_X_URL "https://x.com/tolvaneapp" CACHE STRING "X (Twitter) address")
set(TOLVANE_X_HANDLE "@tolvaneapp" CACHE STRING "X (Twitter) handle")
set(TOLVANE_GITHUB_URL "https://github.com/tolvane" CACHE STRING "GitHub address")
set(TOLVANE_GITHUB_HANDLE "tolvane" CACHE STRING "GitHub handle")
set(TOLVANE_REDDIT_URL "https://www.reddit.com/r/tolvane/" CACHE STRING "Reddit address")
set(TOLVANE_REDDIT_HANDLE "r/tolvane" CACHE STRING "Reddit handle")

set(tolvane_link_definitions
  TOLVANE_WEBSITE_URL="${TOLVANE_WEBSITE_URL}"
  TOLVANE_WEB_APP_URL="${TOLVANE_WEB_APP_URL}"
  TOLVANE_CONTACT_EMAIL="${TOLVANE_CONTACT_EMAIL}")
foreach(channel IN LISTS tolvane_social_channels)
  list(APPEND tolvane_link_definitions
    TOLVANE_${channel}_URL="${TOLVANE_${channel}_URL}"
    TOLVANE_${channel}_HANDLE="${TOLVANE_${channel}_HANDLE}")
endforeach()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/models/settings_links.cpp
  PROPERTIES COMPILE_DEFINITIONS "${tolvane_link_definitions}")
