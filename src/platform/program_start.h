#pragma once
// What the program takes from the system as it starts: its arguments, its console, its identity.
#include <string>
#include <vector>

namespace platform {

// The command-line arguments as UTF-8, the program's own name first. On Windows they are read
// from the wide command line: the narrow one is in the ANSI code page, which cannot hold every
// name a folder may have.
std::vector<std::string> programArguments(int argc, char** argv);

// Makes standard output and error reach the console of the program that started this one where
// none was handed over (a Windows GUI program gets no streams of its own); streams that were
// handed over (a file, a pipe) are kept.
void useParentConsole();

// Reads the system's time zone once for the whole run, before any thread starts. glibc looks at
// /etc/localtime again (a status call) on every local-time conversion while TZ is unset, and
// libarchive converts the DOS time of every zip entry: that was most of listing a 10,000-entry
// zip. A time zone changed while the program runs is seen at its next start. Nothing on Windows.
void readTimeZoneOnce();

// The identity the taskbar groups the program's windows under (the explicit application user
// model ID on Windows); set before any window exists. A failure is ignored.
void setAppId(const std::string& id);

// Standard input and output carry bytes as they are (Windows otherwise turns line ends into
// CR LF and stops reading at a Ctrl+Z byte), for programs that speak a binary protocol on them.
void useBinaryStandardStreams();

}  // namespace platform
