#pragma once
// The code page of archive entry names stored as bytes without saying which: zip entries without
// the UTF-8 flag carry the code page of the system that wrote them (the OEM code page on
// Windows: 437 in the west, 866 in Russia, 932 in Japan).
#include <string>
#include <vector>

namespace util {

// The character set to read such names in, judged from all of an archive's names together:
// "UTF-8" when every name is well-formed UTF-8 (Info-ZIP and macOS write UTF-8 without the flag),
// else "CP932" (Shift-JIS) when every name is well-formed Shift-JIS and reads as Japanese words,
// else "CP866" when the bytes above 127 hold Cyrillic letters that code page 437 has no letter
// for, else "CP437", the zip format's own default. "" when every name is ASCII.
std::string guessNameCharset(const std::vector<std::string>& rawNames);

// The bytes of a name read as ISO 8859-1 (each code point below 256 is one byte), so that the
// bytes as stored can be judged; "" when it holds a code point above 255 (it was stored as UTF-8).
std::string latin1Bytes(const std::string& utf8);

}  // namespace util
