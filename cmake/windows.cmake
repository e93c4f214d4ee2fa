# The Windows build: the core services over src/platform/windows and the unit tests that run on
# Windows, cross-compiled with mingw-w64 (cmake/mingw-w64.cmake) against the libraries that
# scripts/windows-deps builds (OSKELI_WINDOWS_DEPS). CTest runs the tests through wine.
set(PLATFORM_DIR windows)
enable_testing()
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
# Everything linked in: the executables run without the compiler's DLLs beside them.
add_link_options(-static -static-libgcc -static-libstdc++)

# Header-only libraries of the build machine (Boost, nlohmann/json) without its C headers.
set(HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${HOST_HEADERS})
foreach(dir boost nlohmann)
  if(NOT EXISTS ${HOST_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${HOST_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()

# Static archives only: Windows has none of these libraries' DLLs (Debian's libz.dll.a would make
# the executables need a zlib1.dll).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# scripts/windows-deps names the libraries' folder after what went into them: when it changes, what
# was found in the old one is looked up again.
if(NOT "${OSKELI_WINDOWS_DEPS}" STREQUAL "${OSKELI_WINDOWS_DEPS_SEEN}")
  unset(ARCHIVE_STATIC_LIB CACHE)
  unset(LZMA_STATIC_LIB CACHE)
  unset(ZSTD_STATIC_LIB CACHE)
  unset(BZIP2_STATIC_LIB CACHE)
  unset(ARCHIVE_INCLUDE CACHE)
  unset(GTest_DIR CACHE)
  set(OSKELI_WINDOWS_DEPS_SEEN "${OSKELI_WINDOWS_DEPS}" CACHE INTERNAL "")
endif()
find_library(ARCHIVE_STATIC_LIB NAMES libarchive.a REQUIRED)
find_library(ZLIB_STATIC_LIB NAMES libz.a REQUIRED)
find_library(LZMA_STATIC_LIB NAMES liblzma.a REQUIRED)
find_library(ZSTD_STATIC_LIB NAMES libzstd.a REQUIRED)
find_library(BZIP2_STATIC_LIB NAMES libbz2.a REQUIRED)
find_path(ARCHIVE_INCLUDE archive.h REQUIRED)
find_package(GTest REQUIRED)

# The services.
file(GLOB CORE_SOURCES CONFIGURE_DEPENDS
  src/util/*.cpp src/platform/*.cpp src/platform/windows/*.cpp src/settings/*.cpp src/fs/*.cpp
  src/downloads/*.cpp src/media/*.cpp src/update/*.cpp)
add_library(oskeli_core STATIC ${CORE_SOURCES})
target_include_directories(oskeli_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(oskeli_core SYSTEM PUBLIC ${HOST_HEADERS} ${ARCHIVE_INCLUDE})
target_compile_definitions(oskeli_core PUBLIC LIBARCHIVE_STATIC)
target_link_libraries(oskeli_core PUBLIC ${ARCHIVE_STATIC_LIB} ${LZMA_STATIC_LIB} ${ZSTD_STATIC_LIB} ${BZIP2_STATIC_LIB}
  ${ZLIB_STATIC_LIB}
  ws2_32 mswsock bcrypt winhttp shell32 shlwapi ole32 uuid advapi32 user32 gdi32)

# ---- host: start-up, bridge, browser mode ----
# The page is embedded exactly as on Linux, by the build tool compiled for the machine that builds.
find_program(BUILD_MACHINE_CXX NAMES c++ g++ REQUIRED)
set(OSKELI_EMBED ${CMAKE_BINARY_DIR}/oskeli-embed-build-machine)
add_custom_command(
  OUTPUT ${OSKELI_EMBED}
  COMMAND ${BUILD_MACHINE_CXX} -std=c++20 -O2 ${CMAKE_SOURCE_DIR}/tools/embed.cpp -o ${OSKELI_EMBED}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/embed.cpp
  COMMENT "Building the embedding tool for the build machine")
include(cmake/page.cmake)
file(GLOB HOST_SOURCES CONFIGURE_DEPENDS src/host/*.cpp src/host/browser/*.cpp src/host/windows/*.cpp)
list(REMOVE_ITEM HOST_SOURCES ${CMAKE_SOURCE_DIR}/src/host/main.cpp)
add_library(oskeli_host STATIC ${HOST_SOURCES}
  ${GEN}/embedded_page.cpp ${GEN}/embedded_bridge.cpp ${GEN}/embedded_transport.cpp ${GEN}/embedded_icon.cpp
  ${GEN}/embedded_pdf.cpp ${GEN}/embedded_pdf_worker.cpp)
target_link_libraries(oskeli_host PUBLIC oskeli_core)
# A GUI program (no console of its own) with its manifest, icon and version block.
enable_language(RC)
set(OSKELI_RC ${CMAKE_SOURCE_DIR}/resources/oskeli-file-explorer.rc)
set_source_files_properties(${OSKELI_RC} PROPERTIES
  INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/resources
  OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/resources/oskeli-file-explorer.manifest;${CMAKE_SOURCE_DIR}/resources/oskeli.ico")
add_executable(oskeli-file-explorer WIN32 src/host/main.cpp ${OSKELI_RC})
target_link_libraries(oskeli-file-explorer PRIVATE oskeli_host)
# The browsers' native messaging host: a console program, as the browsers talk to it on its
# standard streams (it opens no window; the browser starts it hidden).
add_library(oskeli_browser_relay STATIC src/browser_host/relay.cpp)
target_link_libraries(oskeli_browser_relay PUBLIC oskeli_core)
add_executable(oskeli-browser-host src/browser_host/main.cpp)
target_link_libraries(oskeli-browser-host PRIVATE oskeli_browser_relay)

# What a clean Windows machine needs of the executables, which wine hides: only system DLLs
# imported, the program a GUI program with its manifest, version block and icons.
add_test(NAME windows_executables
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/check_executables.sh $<TARGET_FILE:oskeli-file-explorer>
    ${CMAKE_SOURCE_DIR}/resources/oskeli.ico $<TARGET_FILE:unit_tests> $<TARGET_FILE:arg_echo> $<TARGET_FILE:raw_launch>)

# The executable under wine in browser mode serves the embedded page to the Linux side.
add_test(NAME windows_serve_smoke
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/serve_smoke.sh $<TARGET_FILE:oskeli-file-explorer>)
set_tests_properties(windows_serve_smoke PROPERTIES TIMEOUT 300)
add_test(NAME windows_opens_browser
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/opens_browser.sh $<TARGET_FILE:oskeli-file-explorer>)
set_tests_properties(windows_opens_browser PROPERTIES TIMEOUT 300
  ENVIRONMENT "NODE_PATH=${CMAKE_SOURCE_DIR}/node_modules")

# The page in Debian's Chromium against the executable under wine in browser mode: the e2e files
# of listing, file operations, search, archives, downloads from a loopback server and the media
# server. A case that needs what wine lacks is skipped there with the reason.
find_program(NODE node)
if(NODE)
  set(WINE_E2E_TESTS bridge listing search search_everywhere archives archive_folders dialogs file_jobs paste_conflicts undo folderview
    item_names live_folder adddownload downloads_view download_restore media rename_many)
  foreach(n ${WINE_E2E_TESTS})
    add_test(NAME wine_e2e_${n} COMMAND ${NODE} --test --test-concurrency=1 ${CMAKE_SOURCE_DIR}/tests/e2e/${n}.test.js)
    set_tests_properties(wine_e2e_${n} PROPERTIES TIMEOUT 600
      ENVIRONMENT "OSKELI_WINE=1;OSKELI_BIN=$<TARGET_FILE:oskeli-file-explorer>;NODE_PATH=${CMAKE_SOURCE_DIR}/node_modules")
  endforeach()
  # Folder and drive paths on the command line, read as the shell writes them.
  add_test(NAME wine_e2e_start_arguments
    COMMAND ${NODE} --test --test-concurrency=1 ${CMAKE_SOURCE_DIR}/tests/windows/start_arguments.test.js)
  set_tests_properties(wine_e2e_start_arguments PROPERTIES TIMEOUT 600
    ENVIRONMENT "OSKELI_WINE=1;OSKELI_BIN=$<TARGET_FILE:oskeli-file-explorer>;NODE_PATH=${CMAKE_SOURCE_DIR}/node_modules")
  # These copy, cut or paste: every program of the wine prefix shares one clipboard.
  foreach(n file_jobs paste_conflicts undo adddownload downloads_view)
    set_tests_properties(wine_e2e_${n} PROPERTIES RESOURCE_LOCK system_clipboard)
  endforeach()
endif()

# ---- tests ----
# The unit tests whose cases hold on Windows as they are, and the tests of the Windows platform
# layer itself.
include(GoogleTest)
set(WINDOWS_UNIT_TESTS
  tests/unit/archive_folders_test.cpp
  tests/unit/archive_jobs_test.cpp
  tests/unit/archive_names_test.cpp
  tests/unit/archive_rar_test.cpp
  tests/unit/bridge_fuzz_test.cpp
  tests/unit/byte_range_test.cpp
  tests/unit/call_frame_test.cpp
  tests/unit/web_core_test.cpp
  tests/unit/case_rules_test.cpp
  tests/unit/command_line_test.cpp
  tests/unit/file_methods_test.cpp
  tests/unit/framed_web_host_test.cpp
  tests/unit/item_edits_test.cpp
  tests/unit/rename_many_test.cpp
  tests/unit/folder_stamp_test.cpp
  tests/unit/live_folder_test.cpp
  tests/unit/location_methods_test.cpp
  tests/unit/method_table_test.cpp
  tests/unit/notices_test.cpp
  tests/unit/download_progress_test.cpp
  tests/unit/download_segments_test.cpp
  tests/unit/emit_encoding_test.cpp
  tests/unit/origin_mark_text_test.cpp
  tests/unit/update_release_test.cpp
  tests/unit/window_launches_test.cpp
  tests/unit/name_index_test.cpp
  tests/unit/contents_search_test.cpp
  tests/unit/literal_finder_test.cpp
  tests/unit/sort_prefix_test.cpp
)
file(GLOB WINDOWS_PLATFORM_TESTS CONFIGURE_DEPENDS tests/windows/*.cpp)
add_executable(unit_tests ${WINDOWS_UNIT_TESTS} ${WINDOWS_PLATFORM_TESTS})
target_compile_options(unit_tests PRIVATE -Wno-restrict)  # GCC 12's false positive: see CMakeLists.txt
target_link_libraries(unit_tests PRIVATE oskeli_host GTest::gtest_main GTest::gmock)
target_include_directories(unit_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
# Requests in the tests name only the fields they set.
target_compile_options(unit_tests PRIVATE -Wno-missing-field-initializers)
# Discovered when ctest starts, so that building needs no wine; every case is a CTest entry of
# its own, and a case skipped for a wine stub shows as skipped. The cases that use the system
# clipboard (the browser-mode host's too) take turns: every process of the wine prefix shares it.
# The Recycle Bin cases lay out records in the user's one "$Recycle.Bin" folder and list it whole:
# they take turns too.
set(CLIPBOARD_CASES "WinClipboard.*:FileMethods.*:BridgeFuzz.*")
set(RECYCLE_BIN_CASES "WinTrash.*")
gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  TEST_FILTER "-${CLIPBOARD_CASES}:${RECYCLE_BIN_CASES}" PROPERTIES TIMEOUT 120)
gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_FILTER "${CLIPBOARD_CASES}"
  PROPERTIES TIMEOUT 120 RESOURCE_LOCK system_clipboard)
gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_FILTER "${RECYCLE_BIN_CASES}"
  PROPERTIES TIMEOUT 120 RESOURCE_LOCK recycle_bin_folder)

# The zip cases again under a Cyrillic and a Japanese (multi-byte) ANSI code page.
foreach(cp ru_RU:1251 ja_JP:932)
  string(REPLACE ":" ";" cp ${cp})
  list(GET cp 0 language)
  list(GET cp 1 codepage)
  add_test(NAME windows_zip_cp${codepage}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/ansi_code_page.sh $<TARGET_FILE:unit_tests> ${language} ${codepage})
  set_tests_properties(windows_zip_cp${codepage} PROPERTIES TIMEOUT 300)
endforeach()

# Starts the program with a command line exactly as the shell writes it (wine quotes what it is
# given itself), for the start-up argument tests in the page.
add_executable(raw_launch tests/windows/helpers/raw_launch.cpp)
target_link_options(raw_launch PRIVATE -municode)
add_dependencies(oskeli-file-explorer raw_launch)

# Test helper started by the child process tests, beside unit_tests.exe.
add_executable(arg_echo tests/windows/helpers/arg_echo.cpp)
target_link_libraries(arg_echo PRIVATE oskeli_core)
target_link_options(arg_echo PRIVATE -municode)
add_dependencies(unit_tests arg_echo)
# The session's end is tested against the program itself, beside unit_tests.exe, in a wine
# desktop on Xvfb (wine makes top-level windows only on a display).
add_dependencies(unit_tests oskeli-file-explorer)
add_test(NAME windows_session_end
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/session_end.sh $<TARGET_FILE:unit_tests>)
set_tests_properties(windows_session_end PROPERTIES TIMEOUT 300)

# The WebView2 window (cmake/webview2.cmake); without the SDK the page opens in the browser.
include(cmake/webview2.cmake)

# Files dragged out of a window with the real pointer, onto a stand-in for another program.
add_executable(drag_probe tests/windows/helpers/drag_probe.cpp)
target_link_libraries(drag_probe PRIVATE oskeli_host)
target_link_options(drag_probe PRIVATE -municode)
add_test(NAME windows_drag_out COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/drag_out.sh $<TARGET_FILE:drag_probe>)
set_tests_properties(windows_drag_out PROPERTIES TIMEOUT 300)
