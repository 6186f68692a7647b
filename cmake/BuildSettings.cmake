# Build settings: where the player finds the course service, the web sites and the content
# download servers. The defaults point at the local course service (tools/course-service) on
# loopback, so that a fresh checkout runs end to end. See the README.
set(KORVANE_SERVICE_SCHEME "http" CACHE STRING "Scheme of the course service (https for the provider)")
set(KORVANE_SERVICE_HOST "127.0.0.1:18080" CACHE STRING "Course service host (and port)")
set(KORVANE_WEB_HOST "127.0.0.1:18080/site" CACHE STRING "Provider web site host")
set(KORVANE_PRODUCT_WEB_HOST "127.0.0.1:18080/product" CACHE STRING "Product web site host")
set(KORVANE_PUBLISHER_ID "6b6f7276616e650000000001" CACHE STRING "Publisher identifier, 24 hex digits")
set(KORVANE_DOWNLOAD_HOST_PREFIX "127.0.0.1" CACHE STRING
    "Content download host name before the server number")
set(KORVANE_DOWNLOAD_HOST_SUFFIX ":18081" CACHE STRING
    "Content download host name after the server number (may carry a port)")
set(KORVANE_LANGUAGES "English&Farsi" CACHE STRING "Languages offered at first start, joined by &")
set(KORVANE_DEFAULT_LANGUAGE "fa" CACHE STRING "Language pre-selected at first start")
# Names the desktop entry, the icon and the metadata file, and is the window's desktop file name:
# changing it after a release makes desktops treat the player as another application.
set(KORVANE_APP_ID "org.korvane.Korvane" CACHE STRING "Reverse-DNS application identifier")

if(NOT KORVANE_PUBLISHER_ID MATCHES "^[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]$")
    message(FATAL_ERROR "KORVANE_PUBLISHER_ID must be 24 lower-case hex digits")
endif()

if(NOT KORVANE_APP_ID MATCHES "^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)+$")
    message(FATAL_ERROR "KORVANE_APP_ID must be a reverse-DNS name such as org.example.Player")
endif()

set(KORVANE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildSettings.h.in ${KORVANE_GENERATED_DIR}/BuildSettings.h @ONLY)
