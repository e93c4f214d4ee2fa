#pragma once
// The signals the host sends the page. OSKELI_SIGNALS is their one list: the `Signal` enum that
// emit() takes, the names on the wire and the bridge script's list of signals all come from it,
// so a signal cannot be sent under a name the page does not know.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// X(enumerator, name on the wire), in the order of the bridge script's list.
#define OSKELI_SIGNALS(X)                             \
    X(DirectoryListing, "directory_listing")          \
    X(DlDirectoryListing, "dl_directory_listing")     \
    X(DownloadsListUpdated, "downloads_list_updated") \
    X(DownloadProgress, "download_progress")          \
    X(DownloadComplete, "download_complete")          \
    X(FrequentFileUpdated, "frequent_file_updated")   \
    X(ThemeChanged, "theme_changed")                  \
    X(LanguageChanged, "language_changed")            \
    X(ErrorToast, "error_toast")                      \
    X(InitFinished, "init_finished")                  \
    X(SearchResults, "search_results")                \
    X(ViewModeChanged, "view_mode_changed")           \
    X(ShowHiddenChanged, "show_hidden_changed")       \
    X(QuickAccessChanged, "quick_access_changed")     \
    X(ArchiveDone, "archive_done")                    \
    X(FolderChanged, "folder_changed")                \
    X(FileJobProgress, "file_job_progress")           \
    X(FileJobDone, "file_job_done")                   \
    X(PropertiesReady, "properties_ready")            \
    X(FilesDropped, "files_dropped")                  \
    X(FolderListed, "folder_listed")                  \
    X(VideoThumbnailReady, "video_thumbnail_ready")   \
    X(ThumbnailReady, "thumbnail_ready")              \
    X(ContentsResults, "contents_results")            \
    X(DownloadsOffered, "downloads_offered")

namespace util {

enum class Signal : uint8_t {
#define OSKELI_SIGNAL_ENUMERATOR(id, name) id,
    OSKELI_SIGNALS(OSKELI_SIGNAL_ENUMERATOR)
#undef OSKELI_SIGNAL_ENUMERATOR
};

// Names in enum order: kSignalNames[static_cast<size_t>(s)] is the name of `s`.
inline constexpr std::array kSignalNames{
#define OSKELI_SIGNAL_NAME(id, name) std::string_view(name),
    OSKELI_SIGNALS(OSKELI_SIGNAL_NAME)
#undef OSKELI_SIGNAL_NAME
};

constexpr std::string_view signalName(Signal s) { return kSignalNames[static_cast<size_t>(s)]; }

namespace signals_detail {
constexpr bool namesDistinct() {
    for (size_t i = 0; i < kSignalNames.size(); ++i) {
        if (kSignalNames[i].empty()) return false;
        for (size_t j = 0; j < i; ++j)
            if (kSignalNames[i] == kSignalNames[j]) return false;
    }
    return true;
}
}  // namespace signals_detail
static_assert(signals_detail::namesDistinct(), "every signal needs its own name");

}  // namespace util
