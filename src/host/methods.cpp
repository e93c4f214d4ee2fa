#include "host/methods.h"

#include <set>
#include <string>
#include <vector>

#include "host/embedded.h"

#include "host/operations.h"
#include "host/ops_archives.h"
#include "host/ops_downloads.h"
#include "host/ops_files.h"
#include "host/ops_index.h"
#include "host/ops_locations.h"
#include "host/ops_media.h"
#include "host/ops_search.h"
#include "host/ops_update.h"
#include "util/json_read.h"

namespace {

template <auto F>
constexpr Method method(std::string_view name, unsigned effects = 0) {
    return {name, bindOp<F>, argKinds<F>, effects};
}

using namespace effect;

// Rows in page order. A row with a null handler is an operation that is not built yet: it stays
// unregistered and the page's call resolves undefined.
constexpr Method kTable[] = {
    method<&opOpenFile>("open_file", startsProgram),
    method<&opGetSpecialFolder>("get_special_folder"),
    method<&opListDirectory>("list_directory"),
    method<&opListDlDirectory>("list_dl_directory"),
    method<&opSetTheme>("set_theme"),
    method<&opSetLanguage>("set_language"),
    method<&opSetDownloadDrive>("set_download_drive"),
    method<&opGetVideoServerPort>("get_video_server_port"),
    method<&opGetVideoThumbnail>("get_video_thumbnail", startsProgram),
    method<&opReadTextFile>("read_text_file"),
    method<&opSetClipboard>("set_clipboard"),
    method<&opOfferDraggedFiles>("offer_dragged_files"),
    method<&opGetClipboardText>("get_clipboard_text"),
    method<&opSetClipboardText>("set_clipboard_text"),
    method<&opPasteFiles>("paste_files"),
    method<&opCreateFolderCheck>("create_folder_check"),
    method<&opCreateFileCheck>("create_file_check"),
    method<&opGetProperties>("get_properties"),
    method<&opRenameFile>("rename_file"),
    method<&opDeleteFile>("delete_file"),
    method<&opDeleteFiles>("delete_files"),
    method<&opEmptyRecycleBin>("empty_recycle_bin", changesSystem),
    method<&opSetSort>("set_sort"),
    method<&opSetPreviewEnabled>("set_preview_enabled"),
    method<&opSetHideExtensions>("set_hide_extensions"),
    method<&opSetLimitName>("set_limit_name"),
    method<&opSetViewMode>("set_view_mode"),
    method<&opSetShowHidden>("set_show_hidden"),
    method<&opGetConfig>("get_config"),
    method<&opGetDrives>("get_drives"),
    method<&opGetDownloads>("get_downloads"),
    method<&opTakeOfferedDownloads>("take_offered_downloads"),
    method<&opSetDownloadProxy>("set_download_proxy", usesNetwork | changesSystem),
    method<&opProxyPasswordKept>("proxy_password_kept"),
    method<&opSetDownloadLogin>("set_download_login", usesNetwork | changesSystem),
    method<&opCancelDownload>("cancel_download"),
    method<&opPauseDownload>("pause_download"),
    method<&opRetryDownload>("retry_download"),
    method<&opClearCompletedDownloads>("clear_completed_downloads"),
    method<&opStartExternalDownloadFast>("start_external_download_fast", usesNetwork | answersInBackground),
    method<&opSetDefaultExplorer>("set_default_explorer", changesSystem),
    method<&opUnsetDefaultExplorer>("unset_default_explorer", changesSystem),
    method<&opIsDefaultExplorer>("is_default_explorer"),
    method<&winMinimize>("win_minimize"),
    method<&winMaximize>("win_maximize"),
    method<&winClose>("win_close"),
    method<&winDrag>("win_drag"),
    method<&winResize>("win_resize"),
    method<&initialize>("initialize"),
    method<&getVersion>("get_version"),
    method<&opCheckUpdates>("check_updates", usesNetwork),
    method<&opDownloadUpdate>("download_update", usesNetwork | answersInBackground),
    method<&opSearchDirectory>("search_directory", answersInBackground),
    method<&opGetDriveInfo>("get_drive_info"),
    method<&opGetQuickAccess>("get_quick_access"),
    method<&opPinFolder>("pin_folder"),
    method<&opUnpinFolder>("unpin_folder"),
    method<&opOpenWith>("open_with", startsProgram),
    method<&opOpenTerminal>("open_terminal", startsProgram),
    method<&opOpenInNewWindow>("open_in_new_window", startsProgram),
    method<&opShellOpen>("shell_open", startsProgram),
    method<&opCompressToZip>("compress_to_zip", answersInBackground),
    method<&opExtractZip>("extract_zip", answersInBackground),
    method<&opPasteConflicts>("paste_conflicts"),
    method<&opPasteFilesResolved>("paste_files_resolved"),
    method<&opRenameFileCheck>("rename_file_check"),
    method<&opGetFreeDownloadName>("get_free_download_name"),
    method<&opDeleteDownload>("delete_download"),
    method<&opRemoveDownload>("remove_download"),
    method<&opWatchFolder>("watch_folder"),
    method<&opRelistDirectory>("relist_directory", answersInBackground),
    method<&opListRecycleBin>("list_recycle_bin"),
    method<&opWatchRecycleBin>("watch_recycle_bin"),
    method<&opRestoreConflicts>("restore_conflicts"),
    method<&opRestoreFromRecycleBin>("restore_from_recycle_bin"),
    method<&opDeleteFromRecycleBin>("delete_from_recycle_bin"),
    method<&opNormalizePath>("normalize_path"),
    method<&opStartPasteJob>("start_paste_job", startsFileJob | answersInBackground),
    method<&opStartDeleteJob>("start_delete_job", startsFileJob | answersInBackground),
    method<&opCancelFileJob>("cancel_file_job"),
    method<&opStartPropertiesJob>("start_properties_job", startsFileJob | answersInBackground),
    method<&opCutToClipboard>("cut_to_clipboard"),
    method<&opArchiveConflicts>("archive_conflicts"),
    method<&opExtractZipAsked>("extract_zip_asked", answersInBackground),
    method<&opArchiveEndings>("archive_endings"),
    method<&opArchiveNeedsPassword>("archive_needs_password"),
    method<&opExtractArchiveAsked>("extract_archive_asked", answersInBackground),
    method<&opCompressToArchive>("compress_to_archive", answersInBackground),
    method<&opArchivePackFormats>("archive_pack_formats"),
    method<&opRequestVideoThumbnail>("request_video_thumbnail", startsProgram | answersInBackground),
    method<&opCancelVideoThumbnail>("cancel_video_thumbnail"),
    method<&opPathKind>("path_kind"),
    method<&opRequestThumbnails>("request_thumbnails", answersInBackground),
    method<&opSetDownloadSpeedLimit>("set_download_speed_limit"),
    method<&opSetMaxActiveDownloads>("set_max_active_downloads", usesNetwork),
    method<&opSetJobSpeedLimit>("set_job_speed_limit"),
    method<&opMoveDownload>("move_download"),
    method<&opStartDownloadNow>("start_download_now", usesNetwork),
    method<&opSetQueueHeld>("set_queue_held", usesNetwork),
    method<&opIsQueueHeld>("is_queue_held"),
    method<&opStartCheckedDownload>("start_checked_download", usesNetwork),
    method<&opRenameItems>("rename_items"),
    method<&opSetOpenAtStart>("set_open_at_start"),
    method<&opSetLastFolder>("set_last_folder"),
    method<&opSetShowFrequentFile>("set_show_frequent_file"),
    method<&opSetIconSize>("set_icon_size"),
    method<&opSetColumnWidths>("set_column_widths"),
    method<&opListSubfolders>("list_subfolders"),
    method<&opSetWholePageLanguage>("set_whole_page_language"),
    method<&opReadPreviewText>("read_preview_text"),
    method<&opGetPageLibrary>("get_page_library"),
    method<&opReadFilePart>("read_file_part"),
    method<&opListArchive>("list_archive"),
    method<&opArchiveEntryFile>("archive_entry_file"),
    method<&opArchiveCopyConflicts>("archive_copy_conflicts"),
    method<&opArchiveCopyOut>("archive_copy_out", startsFileJob | answersInBackground),
    method<&opSetOpenArchivesAsFolders>("set_open_archives_as_folders"),
    method<&opStartExtractJob>("start_extract_job", startsFileJob | answersInBackground),
    method<&opStartCompressJob>("start_compress_job", startsFileJob | answersInBackground),
    method<&opSearchIndex>("search_index"),
    method<&opSearchContents>("search_contents", answersInBackground),
    method<&opSetIndexOptions>("set_index_options"),
    method<&opSetSession>("set_session"),
    method<&opFolderStamp>("folder_stamp"),
    method<&opWatchOtherFolder>("watch_other_folder"),
};

}  // namespace

const std::span<const Method> kMethods{kTable};

bool methodTableValid() {
    std::set<std::string_view> names, signals;
    for (const auto& m : kMethods) names.insert(m.name);
    for (auto s : kSignals) signals.insert(s);
    return names.size() == kMethods.size() && signals.size() == kSignalCount;
}

namespace {
template <typename Names>
std::string jsList(const Names& names) {
    std::string out = "[";
    for (const auto& n : names) {
        if (out.size() > 1) out += ", ";
        out += '"';
        out += n;
        out += '"';
    }
    return out + "]";
}

void fillIn(std::string& script, std::string_view marker, const std::string& list) {
    auto at = script.find(marker);
    script.replace(at, marker.size() + 2, list);  // the marker and the "[]" after it
}
}  // namespace

std::string bridgeScript() {
    std::vector<std::string_view> methods;
    for (const auto& m : kMethods) methods.push_back(m.name);
    std::string script(embedded::embeddedBridgeScript());
    fillIn(script, "/*METHODS*/", jsList(methods));
    fillIn(script, "/*SIGNALS*/", jsList(kSignals));
    return script;
}

void bindAll(App& app) {
    for (const auto& m : kMethods) {
        if (!m.handler) continue;
        Handler h = m.handler;
        app.w->bind("b_" + std::string(m.name), [&app, h](const std::string& argsJson) {
            util::Json args = util::parseJson(argsJson);
            if (args.is_discarded()) throw BindError("arguments are not JSON");
            return h(app, args);
        });
    }
}
