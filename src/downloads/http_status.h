#pragma once
// What a download makes of an answer's status: which ones carry the file, which are worth asking
// again, and how a refusal is told to the user.
#include <string>

// 200, or 206 (whose range the caller checks).
inline bool carriesFile(long status) { return status == 200 || status == 206; }

// A refusal that may go away when asked again later: the server is busy or failing for now.
bool isPassingRefusal(long status);

// "HTTP 404 Not Found": the code with the server's own text, or the standard text for the code
// when the server gave none (HTTP/2 never does) or gave one that is not plain printable text.
std::string httpStatusText(long status, const std::string& reason);

// The row's text for a download the server refused: "Failed — HTTP 404 Not Found".
std::string refusedInfo(long status, const std::string& reason);
