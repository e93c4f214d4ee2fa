#pragma once
// The text fields (`tEXt` chunks) of a PNG, read without decoding the picture.
#include <optional>
#include <string>
#include <string_view>

namespace media {

// The value of the text field `key`; nothing when the bytes are no PNG or carry no such field.
std::optional<std::string> pngTextField(std::string_view png, std::string_view key);

}  // namespace media
