#include "host/methods.h"

#include <set>
#include <string>
#include <vector>

#include "host/embedded.h"

#include "host/operations.h"
#include "host/ops_archives.h"
#include "host/ops_downloads.h"
#include "host/ops_files.h"
#include "host/ops_locations.h"
#include "host/ops_media.h"
#include "host/ops_search.h"
#include "host/ops_update.h"

// Rows in page order. A row with a null handler is an operation that is not built yet: it stays
// unregistered and the page's call resolves undefined.
const std::array<Method, kMethodCount> kMethods{{
    {"open_file", bindOp<&opOpenFile>},
    {"get_special_folder", bindOp<&opGetSpecialFolder>},
    {"list_directory", bindOp<&opListDirectory>},
    {"list_dl_directory", bindOp<&opListDlDirectory>},
    {"set_theme", bindOp<&opSetTheme>},
    {"set_language", bindOp<&opSetLanguage>},
    {"set_download_drive", bindOp<&opSetDownloadDrive>},
    {"get_video_server_port", bindOp<&opGetVideoServerPort>},
    {"get_video_thumbnail", bindOp<&opGetVideoThumbnail>},
    {"read_text_file", bindOp<&opReadTextFile>},
    {"set_clipboard", bindOp<&opSetClipboard>},
    {"get_clipboard_text", bindOp<&opGetClipboardText>},
    {"set_clipboard_text", bindOp<&opSetClipboardText>},
    {"paste_files", bindOp<&opPasteFiles>},
    {"create_folder_check", bindOp<&opCreateFolderCheck>},
    {"create_file_check", bindOp<&opCreateFileCheck>},
    {"get_properties", bindOp<&opGetProperties>},
    {"rename_file", bindOp<&opRenameFile>},
    {"delete_file", bindOp<&opDeleteFile>},
    {"delete_files", bindOp<&opDeleteFiles>},
    {"empty_recycle_bin", bindOp<&opEmptyRecycleBin>},
    {"set_sort", bindOp<&opSetSort>},
    {"set_preview_enabled", bindOp<&opSetPreviewEnabled>},
    {"set_hide_extensions", bindOp<&opSetHideExtensions>},
    {"set_limit_name", bindOp<&opSetLimitName>},
    {"set_view_mode", bindOp<&opSetViewMode>},
    {"set_show_hidden", bindOp<&opSetShowHidden>},
    {"get_config", bindOp<&opGetConfig>},
    {"get_drives", bindOp<&opGetDrives>},
    {"get_downloads", bindOp<&opGetDownloads>},
    {"cancel_download", bindOp<&opCancelDownload>},
    {"pause_download", bindOp<&opPauseDownload>},
    {"retry_download", bindOp<&opRetryDownload>},
    {"clear_completed_downloads", bindOp<&opClearCompletedDownloads>},
    {"start_external_download_fast", bindOp<&opStartExternalDownloadFast>},
    {"set_default_explorer", bindOp<&opSetDefaultExplorer>},
    {"unset_default_explorer", bindOp<&opUnsetDefaultExplorer>},
    {"is_default_explorer", bindOp<&opIsDefaultExplorer>},
    {"win_minimize", bindOp<&winMinimize>},
    {"win_maximize", bindOp<&winMaximize>},
    {"win_close", bindOp<&winClose>},
    {"win_drag", bindOp<&winDrag>},
    {"win_resize", bindOp<&winResize>},
    {"initialize", bindOp<&initialize>},
    {"get_version", bindOp<&getVersion>},
    {"check_updates", bindOp<&opCheckUpdates>},
    {"download_update", bindOp<&opDownloadUpdate>},
    {"search_directory", bindOp<&opSearchDirectory>},
    {"get_drive_info", bindOp<&opGetDriveInfo>},
    {"get_quick_access", bindOp<&opGetQuickAccess>},
    {"pin_folder", bindOp<&opPinFolder>},
    {"unpin_folder", bindOp<&opUnpinFolder>},
    {"open_with", bindOp<&opOpenWith>},
    {"open_terminal", bindOp<&opOpenTerminal>},
    {"open_in_new_window", bindOp<&opOpenInNewWindow>},
    {"shell_open", bindOp<&opShellOpen>},
    {"compress_to_zip", bindOp<&opCompressToZip>},
    {"extract_zip", bindOp<&opExtractZip>},
    {"paste_conflicts", bindOp<&opPasteConflicts>},
    {"paste_files_resolved", bindOp<&opPasteFilesResolved>},
    {"rename_file_check", bindOp<&opRenameFileCheck>},
    {"get_free_download_name", bindOp<&opGetFreeDownloadName>},
    {"delete_download", bindOp<&opDeleteDownload>},
    {"remove_download", bindOp<&opRemoveDownload>},
    {"watch_folder", bindOp<&opWatchFolder>},
    {"list_recycle_bin", bindOp<&opListRecycleBin>},
    {"restore_conflicts", bindOp<&opRestoreConflicts>},
    {"restore_from_recycle_bin", bindOp<&opRestoreFromRecycleBin>},
    {"delete_from_recycle_bin", bindOp<&opDeleteFromRecycleBin>},
    {"normalize_path", bindOp<&opNormalizePath>},
    {"start_paste_job", bindOp<&opStartPasteJob>},
    {"start_delete_job", bindOp<&opStartDeleteJob>},
    {"cancel_file_job", bindOp<&opCancelFileJob>},
    {"start_properties_job", bindOp<&opStartPropertiesJob>},
}};

bool methodTableValid() {
    std::set<std::string_view> names, signals;
    for (const auto& m : kMethods) names.insert(m.name);
    for (auto s : kSignals) signals.insert(s);
    return names.size() == kMethodCount && signals.size() == kSignalCount;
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
