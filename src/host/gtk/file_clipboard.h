#pragma once
// The desktop clipboard through GtkClipboard: file lists as text/uri-list plus
// x-special/gnome-copied-files (the copy/cut mark file managers read), text as UTF-8. The reads
// wait for the owner, running a nested main loop. UI thread only.
#include <string>
#include <vector>

// A list without any absolute path empties the clipboard, text included.
void putClipboardFiles(const std::vector<std::string>& nativePaths, bool cut);
std::vector<std::string> takeClipboardFiles();
void putClipboardText(const std::string& text);
std::string takeClipboardText();

// The two offered forms, exposed for tests: "file:///a\r\nfile:///b\r\n" and "copy\nfile:///a\nfile:///b".
std::string uriListOf(const std::vector<std::string>& nativePaths);
std::string gnomeCopiedFilesOf(const std::vector<std::string>& nativePaths, bool cut);
// Native paths of the file URIs in a text/uri-list or x-special/gnome-copied-files text.
std::vector<std::string> pathsOfUriList(const std::string& text);
