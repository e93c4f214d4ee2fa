# The desktop window of the Windows build: a WebView2 web view, compiled when the WebView2 SDK's
# headers are there (OSKELI_WEBVIEW2_INCLUDE, from scripts/webview2-sdk); without them the program
# opens its page in the user's browser as before. The runtime is found and loaded at run time, so
# nothing of the SDK is linked. Writes webview2-backend.txt, the line scripts/build-windows prints.
set(OSKELI_WEBVIEW2_INCLUDE "" CACHE PATH "Folder holding the WebView2 SDK's WebView2.h")
if(OSKELI_WEBVIEW2_INCLUDE AND EXISTS "${OSKELI_WEBVIEW2_INCLUDE}/WebView2.h")
  # WebView2.h includes "EventToken.h"; mingw-w64 ships it as eventtoken.h.
  set(WEBVIEW2_SHIM ${CMAKE_BINARY_DIR}/webview2-shim)
  file(WRITE ${WEBVIEW2_SHIM}/EventToken.h "#include <eventtoken.h>\n")
  file(GLOB WEBVIEW2_SOURCES CONFIGURE_DEPENDS src/host/windows/webview2/*.cpp)
  target_sources(oskeli_host PRIVATE ${WEBVIEW2_SOURCES})
  target_include_directories(oskeli_host SYSTEM PRIVATE ${WEBVIEW2_SHIM} ${OSKELI_WEBVIEW2_INCLUDE})
  target_compile_definitions(oskeli_host PRIVATE OSKELI_WEBVIEW2=1)
  target_link_libraries(oskeli_host PUBLIC ole32 oleaut32 shell32 user32 gdi32 advapi32)
  file(WRITE ${CMAKE_BINARY_DIR}/webview2-backend.txt
    "WebView2 backend: compiled (headers from ${OSKELI_WEBVIEW2_INCLUDE})\n")
else()
  target_compile_definitions(oskeli_host PRIVATE OSKELI_WEBVIEW2=0)
  file(WRITE ${CMAKE_BINARY_DIR}/webview2-backend.txt
    "WebView2 backend: left out (no WebView2.h; scripts/webview2-sdk restores it), the page opens in the browser\n")
endif()

if(OSKELI_WEBVIEW2_INCLUDE AND EXISTS "${OSKELI_WEBVIEW2_INCLUDE}/WebView2.h")
  # A stand-in for the runtime's library that fails as a broken runtime would.
  add_library(fake_webview2_runtime SHARED tests/windows/helpers/fake_webview2_runtime.cpp)
  target_link_libraries(fake_webview2_runtime PRIVATE ole32 user32)
  add_test(NAME windows_webview2_fallback
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/webview2_fallback.sh
      $<TARGET_FILE:oskeli-file-explorer> $<TARGET_FILE:fake_webview2_runtime>)
  set_tests_properties(windows_webview2_fallback PROPERTIES TIMEOUT 600
    ENVIRONMENT "NODE_PATH=${CMAKE_SOURCE_DIR}/node_modules")
  # Both point the prefix's one web-browser setting at a stand-in of their own.
  set_tests_properties(windows_opens_browser windows_webview2_fallback PROPERTIES RESOURCE_LOCK wine_browser_setting)
endif()

# The borderless window with a stand-in child: its cases of unit_tests and a probe driven by the
# real pointer need a desktop on a display, so they run in a wine prefix of their own under Xvfb.
add_executable(frame_probe tests/windows/helpers/frame_probe.cpp)
target_link_libraries(frame_probe PRIVATE oskeli_host)
add_dependencies(unit_tests frame_probe)
add_test(NAME windows_desktop_frame
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/desktop_frame.sh $<TARGET_FILE:unit_tests> $<TARGET_FILE:frame_probe>)
set_tests_properties(windows_desktop_frame PROPERTIES TIMEOUT 300)
