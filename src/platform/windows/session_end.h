#pragma once
// The end of the user's session (log-off, shut-down, restart, an installer's close request)
// reaches a GUI program only as messages to its top-level windows.
#include <functional>

namespace platform::win {

// Class name of the hidden window that receives them.
inline constexpr wchar_t kSessionWindowClass[] = L"OskeliFileExplorerSession";

// Starts a thread that owns a hidden top-level window (a message-only window gets no broadcast)
// and pumps its messages: WM_QUERYENDSESSION is answered yes; WM_ENDSESSION of a session that
// ends, and WM_CLOSE (a polite "taskkill"), call `stop`. At WM_ENDSESSION the thread then waits for
// the process to end, because the system may end it as soon as the message has been answered.
void watchSessionEnd(std::function<void()> stop);

}  // namespace platform::win
