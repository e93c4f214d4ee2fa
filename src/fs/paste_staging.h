#pragma once
// The hidden names a paste works under in the destination folder, and what is done with them
// when a process ended in the middle of a paste (killed, or the machine went down).
//
// Two kinds, told apart by their prefix and marked with the process id:
//   ".oskeli-paste-<pid>-<n>"         a copy the paste made itself: removed when found left over;
//   ".oskeli-extract-<pid>-<n>"       an extraction's staging folder, filled from an archive:
//                                    removed when found left over;
//   ".oskeli-kept-<pid>-<n>[-<name>]" an item of the user's waiting there (the item a replace or a
//                                    merge set aside, or a moved source): never removed; when
//                                    found left over it gets its name back (the next free
//                                    "name (2)" when that is taken) and the user is told.
// Each process records the folders it stages in ("<profile>/.oskelifile_staging_<pid>.json",
// a JSON array of native paths), written when a paste begins in a folder and rewritten when the
// last one there ends; at start the records of processes that no longer run are looked through.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/native_path.h"

// A free name for a copy the paste makes in `folder`.
platform::NativePath stagingName(const platform::NativePath& folder);
// The start of this process's extraction staging folders' names (a number follows).
std::string extractionStagingPrefix();
// A free name in `folder` for the user's item `name` while it waits there.
platform::NativePath keptName(const platform::NativePath& folder, const std::string& name);

// Records `folder` as a staging place of this process for the scope's life (nested scopes of the
// same folder write nothing). Without a record file (setStagingRecord) nothing is written.
class StagingScope {
public:
    explicit StagingScope(const platform::NativePath& folder);
    // The same for a destination in Windows form; nothing for one without a native form.
    explicit StagingScope(const std::string& destination);
    ~StagingScope();
    StagingScope(const StagingScope&) = delete;
    StagingScope& operator=(const StagingScope&) = delete;

private:
    platform::NativePath folder_;
};

// The profile folder that holds this process's record; set once at start, before any paste (an
// empty path: nothing is recorded).
void setStagingRecordFolder(const platform::NativePath& profile);

struct StagingRecovery {
    std::vector<std::string> removed;   // left-over copies removed (Windows-form paths)
    std::vector<std::string> restored;  // the user's items given their name back, as they are now named
};

// Looks through the records in the profile folder of processes that no longer run (and of this
// process's id, which a process before it had): removes their left-over copies, gives their kept
// items back, and removes the records. `running` tells whether a process id is in use.
StagingRecovery recoverStaging(const platform::NativePath& profile, int64_t self,
                               const std::function<bool(int64_t pid)>& running);
