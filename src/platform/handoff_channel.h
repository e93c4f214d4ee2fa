#pragma once
// A local channel through which a helper of this user (the browsers' native messaging host)
// hands the running program a message and reads its answer. Only this user's processes on this
// machine reach it, and no network port is opened, so no web page can:
// - Linux: a Unix socket in a folder of the user's runtime folder ($XDG_RUNTIME_DIR, else the
//   system's /tmp) that only the user may enter; each caller's user id is checked again.
// - Windows: a named pipe whose access list names only the user, remote clients refused.
// The channel's name comes from the profile folder, so programs of one profile meet.
#include <functional>
#include <memory>
#include <string>

#include "platform/result.h"

namespace platform {

// The channel name of a profile folder (a short text without separators).
std::string handoffChannelName(const std::string& profileFolder);

class HandoffListener {
public:
    virtual ~HandoffListener() = default;  // stops listening; a message being answered ends first
};

// Answers each message (at most kMostHandoffBytes) with what `answer` returns, one message at a
// time on a thread of the listener's. file_exists when another program listens on the channel.
inline constexpr size_t kMostHandoffBytes = 1 << 20;
Result<std::unique_ptr<HandoffListener>> listenForHandoffs(const std::string& channel,
                                                           std::function<std::string(const std::string&)> answer);

// Sends one message and returns the answer; connection_refused (or no_such_file_or_directory)
// when no program listens, timed_out when none answers within `timeoutMs`.
Result<std::string> sendHandoff(const std::string& channel, const std::string& message, int timeoutMs);

}  // namespace platform
