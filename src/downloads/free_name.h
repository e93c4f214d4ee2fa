#pragma once
// Names for new downloads that never take the place of an unrelated file.
#include <functional>
#include <string>

// "name (n).ext", as browsers number a download whose name is taken: the number goes before the
// extension (from the last dot that is not the first character; ".tar.gz" and the other
// compressed tar endings count as one extension), or at the end of a name without one.
std::string numberedName(const std::string& name, int n);
// The same with a note in place of the number: "name (note).ext".
std::string notedName(const std::string& name, const std::string& note);

// True when the file at the native path is an unfinished download of `url`: its resume file
// names that URL and a size, and the file is a regular file at least that long.
bool isUnfinishedDownloadOf(const std::string& nativeTarget, const std::string& url);

// The first of `target`, then "name (1).ext", "name (2).ext", ... in the same folder (Windows
// paths) that a new download of `url` may use: one that `taken` does not reserve for another job
// and where nothing exists yet, or where an unfinished download of that same URL waits to be
// resumed. "" when none up to the number 9999 is free.
std::string freeDownloadPath(const std::string& target, const std::string& url,
                             const std::function<bool(const std::string& path)>& taken);
