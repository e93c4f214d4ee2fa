#pragma once
// Values the page sends as texts, decoded here into the services' own types, so that no service
// reads the page's JSON or compares its words. A text that names no such value decodes to none:
// the method answers it with its own nothing-done value, as it answers a path list that does not
// decode. An argument that is no text at all rejects the call like any other (see bind.h).
#include <optional>
#include <string>
#include <string_view>

#include "fs/paste.h"
#include "host/bind.h"
#include "platform/zip_archive.h"

// "copy" or "cut".
std::optional<PasteOperation> pasteOperationOf(std::string_view text);
// A JSON object mapping a source to "replace", "skip" or "keep_both"; none for any other text,
// also for an object with one member of another kind.
std::optional<PasteDecisions> pasteDecisionsOf(std::string_view json);
// The restore prompt's answers: a JSON object by id, the same words; a member that is no such
// word is no decision (the item comes back beside the one in its place, as for "keep_both").
// None for a text that is no object.
std::optional<PasteDecisions> restoreDecisionsOf(std::string_view json);
// "zip", "7z", "tar.gz", "tar.zst".
std::optional<platform::PackFormat> packFormatOf(std::string_view name);
// "fast" or "best"; Normal for any other text.
platform::PackLevel packLevelOf(std::string_view name);
// The JSON text of an object of at most 1,000 bytes (the details columns' widths); none for
// any other text.
std::optional<std::string> columnWidthsOf(std::string_view json);
// The page's tabs (`set_session`): the JSON text of an object of at most kMaxSessionText bytes;
// none for any other text.
inline constexpr size_t kMaxSessionText = 256 * 1024;
std::optional<std::string> sessionOf(std::string_view json);
// JSON text of the names of the formats this build writes (platform::packFormats), in its order.
std::string packFormatsJson();

struct PasteOperationText {
    std::optional<PasteOperation> operation;
};
struct PasteDecisionsText {
    std::optional<PasteDecisions> decisions;
};
struct RestoreDecisionsText {
    std::optional<PasteDecisions> decisions;
};
struct PackFormatText {
    std::optional<platform::PackFormat> format;
};
struct PackLevelText {
    platform::PackLevel level;
};
struct ColumnWidthsText {
    std::optional<std::string> json;
};
struct SessionText {
    std::optional<std::string> json;
};

namespace bind_detail {

template <class T, auto Of>
struct DecodeText {
    static constexpr bool kFromText = true;
    static T from(const util::Json& j) { return {Of(Decode<std::string>::from(j))}; }
};
template <>
struct Decode<PasteOperationText> : DecodeText<PasteOperationText, pasteOperationOf> {};
template <>
struct Decode<PasteDecisionsText> : DecodeText<PasteDecisionsText, pasteDecisionsOf> {};
template <>
struct Decode<RestoreDecisionsText> : DecodeText<RestoreDecisionsText, restoreDecisionsOf> {};
template <>
struct Decode<PackFormatText> : DecodeText<PackFormatText, packFormatOf> {};
template <>
struct Decode<PackLevelText> : DecodeText<PackLevelText, packLevelOf> {};
template <>
struct Decode<ColumnWidthsText> : DecodeText<ColumnWidthsText, columnWidthsOf> {};
template <>
struct Decode<SessionText> : DecodeText<SessionText, sessionOf> {};

}  // namespace bind_detail
