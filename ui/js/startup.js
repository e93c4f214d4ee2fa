// Start-up: builds the menus, wires every area, finds the host object, subscribes the signals
// (new ones at the end: tests/e2e/shell.test.js checks the order) and runs the handshake.
// State: startupArgs until the host is ready. It runs last; others call only parseObject.
"use strict";

const STARTUP_FALLBACK_MS = 6000;
const BACKEND_POLL_MS = 50;

// Handlers of areas that may not be present call through by name.
function optional(name) {
  return function () {
    const f = window[name];
    if (typeof f === "function") f.apply(null, arguments);
  };
}

function parseObject(value) {
  if (value && typeof value === "object") return value;
  try {
    const v = JSON.parse(value);
    return v && typeof v === "object" ? v : {};
  } catch (e) {
    return {};
  }
}

function applyConfig(text) {
  const cfg = parseObject(text);
  if (cfg.theme) applyTheme(cfg.theme);
  takeWholePageLanguage(cfg.whole_page_language === true);
  if (cfg.language) {
    setLanguage(cfg.language);
    applyLanguage(currentLang);
    showLanguageButton(currentLang);
  }
  setPreviewEnabled(cfg.preview_enabled === true);
  applyViewSettings(cfg);
  applyIconSize(cfg.icon_size);
  applyColumnWidths(cfg.column_widths);
  takeSavedDownloadFolder(cfg.download_drive);
  takeStartSettings(cfg);
  takeArchiveSettings(cfg);
  takeSession(cfg);
}

function applyDrives(list) {
  setDrives(Array.isArray(list) && list.length ? list : ["C:\\"]);
  buildDriveMenu();
  buildSetDriveMenu();
  setCurrentDrive(drives[0]);
  const args = startupArgs;
  // With the last run's tabs back, folders given at start open in tabs of their own.
  const folders = args.filter(function (a) { return !a.startsWith("oskeli://") && a.length > 2; });
  const restored = restoreSession(folders);
  if (args.length === 0 && !restored) openStartFolder(currentDrive);
  hideLoadingOverlay();
  startupArgs = [];
  args.forEach(function (a) { if (!restored || folders.indexOf(a) < 0) handleArg(a); });
  takeOfferedDownloads();
}

// The page's copy of the host's start-up arguments; consumed once at the end of start-up.
let startupArgs = Array.isArray(window._pendingArgs) ? window._pendingArgs.slice() : [];

function onInitFinished() {
  applyLanguage(currentLang);
  backend.get_config(applyConfig);
  loadArchiveEndings();
  loadPackFormats();
  backend.get_drives(function (list) {
    if (typeof list === "string") { try { list = JSON.parse(list); } catch (e) { list = null; } }
    applyDrives(list);
  });
}

function connectSignals() {
  backend.download_progress.connect(optional("onDownloadProgress"));
  backend.download_complete.connect(optional("onDownloadComplete"));
  backend.theme_changed.connect(applyTheme);
  backend.language_changed.connect(onLanguageChanged);
  backend.view_mode_changed.connect(onViewModeChanged);
  backend.show_hidden_changed.connect(applyShowHidden);
  backend.quick_access_changed.connect(renderQuickAccess);
  backend.search_results.connect(onSearchResults);
  backend.archive_done.connect(optional("onArchiveDone"));
  backend.init_finished.connect(onInitFinished);
  backend.frequent_file_updated.connect(onFrequentFile);
  backend.directory_listing.connect(onDirectoryListing);
  backend.directory_listing.connectFirstPart(onDirectoryListingStart);
  backend.dl_directory_listing.connect(optional("onDlDirectoryListing"));
  backend.downloads_list_updated.connect(optional("onDownloadsListUpdated"));
  backend.error_toast.connect(showToast);
  backend.folder_changed.connect(onFolderChanged);
  backend.file_job_progress.connect(optional("onFileJobProgress"));
  backend.file_job_done.connect(optional("onFileJobDone"));
  backend.properties_ready.connect(optional("onPropertiesReady"));
  backend.files_dropped.connect(optional("onFilesDropped"));
  backend.folder_listed.connect(onFolderListed);
  backend.video_thumbnail_ready.connect(onVideoThumbnailReady);
  backend.thumbnail_ready.connect(onThumbnailReady);
  backend.contents_results.connect(onContentsResults);
  backend.downloads_offered.connect(onDownloadsOffered);
}

function findBackend() {
  if (!window.backend) { setTimeout(findBackend, BACKEND_POLL_MS); return; }
  setBackend(window.backend);
  backend.get_version(function (v) {
    const text = "v" + (v === undefined ? "" : v);
    $("app-version").textContent = text;
    $("about-version").textContent = text;
  });
  connectSignals();
  backend.initialize();
}

function startUp() {
  buildThemeMenu();
  applyTheme(currentTheme);
  buildLangMenu();
  buildSetDriveMenu();
  wireShell();
  wireBrowsing();
  wireCrumbMenus();
  wireWholePageLanguage();
  wireRecycleBin();
  wireFolderView();
  wireSelection();
  wireLasso();
  wireDragDrop();
  wireContextMenus();
  wireMenuKeys();
  wireDialogKeys();
  wireKeyboard();
  wireKeyDispatch();
  wireTabs();
  wirePanes();
  wireListKeys();
  wireDialogs();
  wirePasteConflicts();
  wireExtract();
  wireArchiveFolders();
  wireCompress();
  wireSettings();
  wireSearch();
  wireSearchScope();
  wireIndexSettings();
  wireDownloads();
  wireAddDownload();
  wireAddSeveral();
  wireProxySettings();
  wireDownloadLogin();
  setTimeout(function () {
    if ($("loading-overlay").style.display === "none") return;
    hideLoadingOverlay();
    showToast("Backend connection timed out – some features may not work.");
  }, STARTUP_FALLBACK_MS);
  collectStaticTexts();
  findBackend();
}

startUp();
