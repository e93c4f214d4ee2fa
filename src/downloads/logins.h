#pragma once
// Logins for servers that ask for one (HTTP 401, Basic or Digest): given for a job in the
// "Log in" dialog, and kept per host on request in the system's secret store ("login/<host>"),
// never in a file of the program. A job refused with 401 takes a kept login for its host and
// tries once more before it fails with kNeedsLogin.
#include <optional>
#include <string>

#include "downloads/download.h"
#include "util/emit.h"

inline constexpr const char* kNeedsLogin = "The server asks for a login";

struct Login {
    std::string user, password;
};

std::optional<Login> keptLogin(const std::string& host);
// False when the system has no secret store.
bool keepLogin(const std::string& host, const Login& login);

// Gives the job the login and tries it again; with `remember`, keeps the login for the job's
// host. False for a job that is not there, is running, or for an empty user.
bool setDownloadLogin(Downloads& dl, const util::Emitter& e, const std::string& id, const Login& login, bool remember);
