# The page joined from ui/ in a fixed order, and the page, the bridge and transport scripts and the icon turned
# into C++ byte arrays in ${GEN} by the build tool ${OSKELI_EMBED} (tools/embed.cpp, built for the
# machine that builds). Both the Linux and the Windows build include this.
set(UI_CSS
  ui/css/themes.css
  ui/css/base.css
  ui/css/shell.css
  ui/css/browsing.css
  ui/css/folderview.css
  ui/css/typeicons.css
  ui/css/dialogs.css
  ui/css/preview.css
  ui/css/downloads.css
  ui/css/recyclebin.css
  ui/css/filejobs.css
  ui/css/searchscope.css
  ui/css/tabs.css
  ui/css/download_dialogs.css
)
# Libraries from npm (scripts/setup installs them) joined into the page: Prism colours code in the
# preview, marked renders Markdown and DOMPurify takes everything that could run out of it.
set(UI_VENDOR_JS
  node_modules/prismjs/components/prism-core.min.js
  node_modules/prismjs/components/prism-markup.min.js
  node_modules/prismjs/components/prism-css.min.js
  node_modules/prismjs/components/prism-clike.min.js
  node_modules/prismjs/components/prism-javascript.min.js
  node_modules/prismjs/components/prism-typescript.min.js
  node_modules/prismjs/components/prism-c.min.js
  node_modules/prismjs/components/prism-cpp.min.js
  node_modules/prismjs/components/prism-csharp.min.js
  node_modules/prismjs/components/prism-java.min.js
  node_modules/prismjs/components/prism-kotlin.min.js
  node_modules/prismjs/components/prism-go.min.js
  node_modules/prismjs/components/prism-rust.min.js
  node_modules/prismjs/components/prism-swift.min.js
  node_modules/prismjs/components/prism-lua.min.js
  node_modules/prismjs/components/prism-ruby.min.js
  node_modules/prismjs/components/prism-markup-templating.min.js
  node_modules/prismjs/components/prism-php.min.js
  node_modules/prismjs/components/prism-python.min.js
  node_modules/prismjs/components/prism-bash.min.js
  node_modules/prismjs/components/prism-powershell.min.js
  node_modules/prismjs/components/prism-batch.min.js
  node_modules/prismjs/components/prism-json.min.js
  node_modules/prismjs/components/prism-yaml.min.js
  node_modules/prismjs/components/prism-ini.min.js
  node_modules/prismjs/components/prism-sql.min.js
  node_modules/marked/lib/marked.umd.js
  node_modules/dompurify/dist/purify.min.js
)
foreach(f ${UI_VENDOR_JS})
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${f})
    message(FATAL_ERROR "${f} is missing: scripts/setup installs the page's npm libraries")
  endif()
endforeach()
set(UI_JS
  ui/js/shell.js
  ui/js/persian.js
  ui/js/vendorsetup.js
  ${UI_VENDOR_JS}
  ui/js/richpreview.js
  ui/js/pdfpreview.js
  ui/js/viewkind.js
  ui/js/browsing.js
  ui/js/crumbmenus.js
  ui/js/entrystore.js
  ui/js/listingtext.js
  ui/js/folderview.js
  ui/js/thumbnails.js
  ui/js/typeicons.js
  ui/js/selection.js
  ui/js/lasso.js
  ui/js/contextmenu.js
  ui/js/keyboard.js
  ui/js/listkeys.js
  ui/js/menukeys.js
  ui/js/dialogs.js
  ui/js/renamemany.js
  ui/js/newitems.js
  ui/js/iconsizes.js
  ui/js/columnwidths.js
  ui/js/dialogkeys.js
  ui/js/pasteconflicts.js
  ui/js/keydispatch.js
  ui/js/tabs.js
  ui/js/panes.js
  ui/js/extract.js
  ui/js/archivefolders.js
  ui/js/compress.js
  ui/js/filejobs.js
  ui/js/dragdrop.js
  ui/js/undo.js
  ui/js/settings.js
  ui/js/startplaces.js
  ui/js/shortcuts.js
  ui/js/preview.js
  ui/js/downloads.js
  ui/js/downloadqueue.js
  ui/js/recyclebin.js
  ui/js/adddownload.js
  ui/js/add_several.js
  ui/js/browser_offers.js
  ui/js/proxy_settings.js
  ui/js/download_login.js
  ui/js/search.js
  ui/js/searchscope.js
  ui/js/testseam.js
  ui/js/startup.js
)
set(UI_FILES ui/index.html ${UI_CSS} ${UI_JS})
list(TRANSFORM UI_FILES PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE UI_PATHS)
list(TRANSFORM UI_CSS PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE UI_CSS_PATHS)
list(TRANSFORM UI_JS PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE UI_JS_PATHS)
set(GEN ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${GEN}/embedded_page.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GEN}
  COMMAND ${OSKELI_EMBED} page ${GEN}/embedded_page.cpp embeddedPage
          ${CMAKE_SOURCE_DIR}/ui/index.html --css ${UI_CSS_PATHS} --js ${UI_JS_PATHS}
  DEPENDS ${OSKELI_EMBED} ${UI_PATHS}
  COMMENT "Joining and embedding the page")
# embed_file(OUT SYMBOL FILE WHAT): ${GEN}/OUT holds FILE's bytes as embedded::SYMBOL().
function(embed_file out symbol file what)
  add_custom_command(
    OUTPUT ${GEN}/${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GEN}
    COMMAND ${OSKELI_EMBED} file ${GEN}/${out} ${symbol} ${file}
    DEPENDS ${OSKELI_EMBED} ${file}
    COMMENT "Embedding the ${what}")
endfunction()
embed_file(embedded_bridge.cpp embeddedBridgeScript ${CMAKE_SOURCE_DIR}/src/host/bridge.js "bridge script")
embed_file(embedded_transport.cpp embeddedTransportScript ${CMAKE_SOURCE_DIR}/src/host/transport.js "transport script")
embed_file(embedded_icon.cpp embeddedIcon ${CMAKE_SOURCE_DIR}/resources/oskeli.ico "icon")
# pdf.js, which the preview loads into the page the first time it shows a PDF.
foreach(f pdf.min.mjs pdf.worker.min.mjs)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/node_modules/pdfjs-dist/build/${f})
    message(FATAL_ERROR "node_modules/pdfjs-dist/build/${f} is missing: scripts/setup installs the page's npm libraries")
  endif()
endforeach()
embed_file(embedded_pdf.cpp embeddedPdfScript ${CMAKE_SOURCE_DIR}/node_modules/pdfjs-dist/build/pdf.min.mjs "PDF library")
embed_file(embedded_pdf_worker.cpp embeddedPdfWorkerScript ${CMAKE_SOURCE_DIR}/node_modules/pdfjs-dist/build/pdf.worker.min.mjs "PDF library's decoder")
