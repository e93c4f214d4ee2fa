// The one door through which the e2e tests and the benches reach the page: what they read of
// its state and the functions they call, each by the name of the part of the page that owns it.
// Tests read nothing else of the page; a renamed or moved state changes here only. A few states
// can be set, for tests that start from a given state.
// State: none of its own.
"use strict";

window.__oskeliTest = Object.freeze({
  // add_several.js
  get expandLinkPattern() { return expandLinkPattern; },
  get severalLinks() { return severalLinks; },
  // adddownload.js
  get autoDownload() { return autoDownload; },
  get closeDownloadOverlay() { return closeDownloadOverlay; },
  get openDownloadOverlay() { return openDownloadOverlay; },
  // browsing.js
  get closeAddressEditor() { return closeAddressEditor; },
  get currentPath() { return currentPath; },
  get navigateUp() { return navigateUp; },
  get listCurrent() { return listCurrent; },
  get navigateTo() { return navigateTo; },
  get parentPath() { return parentPath; },
  get refresh() { return refresh; },
  get specialFolderPaths() { return specialFolderPaths; },
  // contextmenu.js
  get backgroundMenuEntries() { return backgroundMenuEntries; },
  get contextTarget() { return contextTarget; },
  get hideContextMenu() { return hideContextMenu; },
  get showContextMenu() { return showContextMenu; },
  // dialogs.js
  get RENAME_REFRESH_MS() { return RENAME_REFRESH_MS; },
  get baseName() { return baseName; },
  get closeRenameModal() { return closeRenameModal; },
  get emptyRecycleBinConfirm() { return emptyRecycleBinConfirm; },
  get openDeleteConfirmModal() { return openDeleteConfirmModal; },
  get openNewFileModal() { return openNewFileModal; },
  get openProperties() { return openProperties; },
  get openSortModal() { return openSortModal; },
  get pendingDelete() { return pendingDelete; },
  get renameTarget() { return renameTarget; },
  set renameTarget(v) { renameTarget = v; },
  // downloads.js
  get currentDlItems() { return currentDlItems; },
  get displayDownloads() { return displayDownloads; },
  get isDownloadsView() { return viewIs("downloads"); },
  get toggleLock() { return toggleLock; },
  // dragdrop.js
  get dropOperation() { return dropOperation; },
  // entrystore.js
  get EntryStore() { return EntryStore; },
  // filejobs.js
  get fileJobsPending() { return fileJobsPending; },
  get startDeleteJob() { return startDeleteJob; },
  get startPasteJob() { return startPasteJob; },
  // folderview.js
  get ROW_HEIGHT() { return ROW_HEIGHT; },
  get bytesAtPath() { return bytesAtPath; },
  get closeMoreMenu() { return closeMoreMenu; },
  get entryAtIndex() { return entryAtIndex; },
  get entryCount() { return entryCount; },
  get fileEmoji() { return fileEmoji; },
  get fv() { return fv; },
  get hideExtensions() { return hideExtensions; },
  set hideExtensions(v) { hideExtensions = v; },
  get indexOfPath() { return indexOfPath; },
  get limitName() { return limitName; },
  set limitName(v) { limitName = v; },
  get listingParsed() { return listingParsed; },
  get nameAtIndex() { return nameAtIndex; },
  get pathAtIndex() { return pathAtIndex; },
  get renderEntries() { return renderEntries; },
  get setViewMode() { return setViewMode; },
  get shownListing() { return shownListing; },
  get sortDirection() { return sortDirection; },
  set sortDirection(v) { sortDirection = v; },
  get sortField() { return sortField; },
  set sortField(v) { sortField = v; },
  get tileSize() { return tileSize; },
  get viewMode() { return viewMode; },
  // iconsizes.js
  get iconSize() { return iconSize; },
  // listingtext.js
  get StagedListing() { return StagedListing; },
  // listkeys.js
  get keyCursor() { return keyCursor; },
  set keyCursor(v) { keyCursor = v; },
  get revealIndex() { return revealIndex; },
  get typeAhead() { return typeAhead; },
  get typeToSelect() { return typeToSelect; },
  // menukeys.js
  get focusMenuItem() { return focusMenuItem; },
  // preview.js
  get mediaUrl() { return mediaUrl; },
  // recyclebin.js
  get isTrashView() { return viewIs("trash"); },
  get readTrashItems() { return readTrashItems; },
  get trashItems() { return trashItems; },
  // search.js
  get exitSearch() { return exitSearch; },
  get searchCut() { return searchCut; },
  get searchMode() { return viewIs("search"); },
  get viewKind() { return shownViewKind(); },
  // selection.js
  get clearSelection() { return clearSelection; },
  get deleteSelected() { return deleteSelected; },
  get pasteFiles() { return pasteFiles; },
  get clipboard() { return clipboard; },
  set clipboard(v) { clipboard = v; },
  get enterSelectMode() { return enterSelectMode; },
  get exitSelectMode() { return exitSelectMode; },
  get inSelectSet() { return inSelectSet; },
  get itemClick() { return itemClick; },
  get longPress() { return longPress; },
  get pasteBusy() { return pasteBusy; },
  get selectAllShown() { return selectAllShown; },
  get selectMode() { return selectMode; },
  get selectedFileBytes() { return selectedFileBytes; },
  get selectedFilePath() { return selectedFilePath; },
  set selectedFilePath(v) { selectedFilePath = v; },
  get selectedFiles() { return selectedFiles; },
  get shiftAnchor() { return shiftAnchor; },
  set shiftAnchor(v) { shiftAnchor = v; },
  get shownOnly() { return shownOnly; },
  get toggleInSelectSet() { return toggleInSelectSet; },
  // settings.js
  get showUpdateStatus() { return showUpdateStatus; },
  // shell.js
  get $() { return $; },
  get anyModalOpen() { return anyModalOpen; },
  get LANG() { return LANG; },
  set LANG(v) { LANG = v; },
  get SETTINGS_MENUS() { return SETTINGS_MENUS; },
  get THEMES() { return THEMES; },
  get UI() { return UI; },
  get applyLanguage() { return applyLanguage; },
  get applyTheme() { return applyTheme; },
  get closeMenu() { return closeMenu; },
  get closeModal() { return closeModal; },
  get escapeHtml() { return escapeHtml; },
  get fmtBytes() { return fmtBytes; },
  get isAudio() { return isAudio; },
  get isImage() { return isImage; },
  get isMenuOpen() { return isMenuOpen; },
  get isText() { return isText; },
  get isVideo() { return isVideo; },
  get localFileUrl() { return localFileUrl; },
  get onLanguageChanged() { return onLanguageChanged; },
  get positionDropdown() { return positionDropdown; },
  get showToast() { return showToast; },
  get t() { return t; },
  // thumbnails.js
  get thumbs() { return thumbs; },
  // undo.js
  get undoBusy() { return undoBusy; },
  get undoStack() { return undoStack; },
});
