#pragma once
// What the status calls read of one item: through a handle opened for its attributes alone, or,
// where the system holds the item open for itself (the paging, hibernation and swap files refuse
// even that open), from the item's entry in its folder.
#include <windows.h>

#include <cstdint>
#include <string_view>

#include "platform/item_status.h"
#include "platform/result.h"

namespace platform::win {

struct ItemRecord {
    BY_HANDLE_FILE_INFORMATION info{};  // attributes, length and times (the entry's, where it stands in)
    DWORD reparseTag = 0;               // for a reparse point
    FileId id;                          // unknown when read from the entry
    bool onDisk = true;                 // a file or folder, not a device or a pipe
    bool fromEntry = false;
};

// The record of the item at `nativePath`; with `followLinks` false a link as itself. The entry
// stands in only for an item that is no link, or when links are not followed.
Result<ItemRecord> readItemRecord(std::string_view nativePath, bool followLinks);

// True for an error of the open that the item's folder entry may stand in for: the item is held
// by the system without sharing, or its attributes may not be opened though its folder may be read.
bool entryStandsInFor(DWORD openError);

// The identity in FILE_ID_INFO's terms: the 64-bit volume serial number and the 128-bit id.
FileId fileIdOf(const FILE_ID_INFO& id);
// The identity in the older terms, where the file system gives no FILE_ID_INFO.
FileId fileIdOf(const BY_HANDLE_FILE_INFORMATION& info);

// The identity of an open item: FILE_ID_INFO where the file system gives it, else `info`'s.
FileId fileIdOf(HANDLE h, const BY_HANDLE_FILE_INFORMATION& info);

// For tests: the next `count` opens of readItemRecord on the calling thread fail with `error`,
// as they do on a real system for an item it holds open.
void failItemOpens(DWORD error, int count);

}  // namespace platform::win
