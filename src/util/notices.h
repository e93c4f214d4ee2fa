#pragma once
// The passing notes the user is shown ("error_toast"). A service says which note and gives its
// facts (a path, a name, a figure); notice_texts.cpp words every note in English and in Persian,
// so that no service makes a text of its own and each language has one place.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "util/emit.h"

namespace util {

// The facts each note takes are named after it, in order.
enum class Notice : uint8_t {
    ProtectedFromDelete,  // the folder's path
    ProtectedFromRename,  // the folder's path
    ProtectedFromMove,    // the folder's path
    FileNotFound,
    NothingToCompress,
    Compressing,
    Extracting,
    ArchiveCreated,  // the archive's name
    ExtractedTo,     // the folder's name
    CompressFailed,  // why
    ExtractFailed,   // why
    FormatNotWritable,
    NotAZipFile,
    NotAnArchive,
    JobCancelled,
    CompressCancelled,
    ExtractCancelled,
    CopiedTo,    // the folder's name
    CopyFailed,  // why
    CopyCancelled,
    OneArchiveFolderAtOnce,
    NoSecretStoreForLogin,
    NoSecretStoreForProxy,
    RestoreFromUnknownPlace,  // the item's name
    RestorePlaceNotFreed,     // the item's name
    RestoreToOtherDrive,      // the item's name
    RestoreFailed,            // the item's name
    FileChangedOnServer,
    NoRoomForDownload,  // the file's name, MB needed, MB free
    DownloadNotRecycled,
    DriveRootDownload,
    DownloadFolderBadName,
    DownloadFolderFailed,  // why
    NoFreeDownloadName,
    InvalidUpdateUrl,
    OpeningDownloadPage,
    UpdateDownloadStarted,
    ChecksumNotKnown,
    NoTerminal,
    WindowsStillOpening,
    PasteRecovered,  // the items given back, as nameList words them
    MoreNames,       // names, how many more
};

enum class Language : uint8_t { English, Persian };

// The language notes are worded in from now on: "en" or "fa" (the settings' codes); any other
// code changes nothing. English until set.
void setNoticeLanguage(std::string_view code);
Language noticeLanguage();

// The note in `language`, each "{0}", "{1}", ... replaced by that fact (a fact is never read for
// placeholders itself).
std::string noticeText(Notice notice, Language language, std::initializer_list<std::string_view> facts = {});

// The first `shown` names quoted and listed, then how many more: "“a”, “b”, “c” and 2 more".
std::string nameList(const std::vector<std::string>& names, size_t shown, Language language);

// The note that a paste a process ended in the middle of has given the user's items back (their
// names as they are now); "" when there are none.
std::string restoredItemsNotice(const std::vector<std::string>& restored, Language language);

// Shows the note in the current language.
inline void tell(const Emitter& e, Notice notice, std::initializer_list<std::string_view> facts = {}) {
    emit(e, Signal::ErrorToast, noticeText(notice, noticeLanguage(), facts));
}

}  // namespace util
