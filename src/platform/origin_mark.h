#pragma once
// Where a file came from, kept with the file so that the system and other programs treat a file
// from the Internet with care. Windows: the "Zone.Identifier" stream that browsers and the shell
// write (its ZoneId makes SmartScreen and Office's Protected View look at the file). Linux: the
// extended attributes "user.xdg.origin.url" and "user.xdg.referrer.url" of the freedesktop and
// Chromium convention; a file system without user attributes keeps no mark.
#include <optional>
#include <string>
#include <string_view>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

struct OriginMark {
    int zone = 3;             // the security zone: 3 is the Internet
    std::string hostUrl;      // where the file was fetched from
    std::string referrerUrl;  // the page or file it came through; "" when unknown
};

// Marks a file just downloaded from `url` (`referrer`: the page that linked to it, if known).
// The URLs are kept without a user name, password or fragment.
Status markDownloaded(const NativePath& file, const std::string& url, const std::string& referrer = "");
// The file's mark; nothing when it has none (or cannot be read).
std::optional<OriginMark> readOriginMark(const NativePath& file);
// Gives a file a mark read from another one (an extracted file gets its archive's).
Status putOriginMark(const NativePath& file, const OriginMark& mark);

// The Zone.Identifier text of a mark, and a mark from such a text (nothing without a ZoneId).
std::string zoneIdentifierText(const OriginMark& mark);
std::optional<OriginMark> parseZoneIdentifier(std::string_view text);
// The URL as a mark keeps it: without a user name and password, without a fragment, and with
// control characters percent-encoded so that it stays one line.
std::string urlForMark(std::string_view url);

}  // namespace platform
