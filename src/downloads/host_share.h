#pragma once
// The connections that runs hold to each server, so that many jobs to one site never open more
// than Downloads::mostPerHost between them.
#include <cstddef>
#include <functional>
#include <string>

#include "downloads/download.h"

// Takes up to `wanted` of the server's places for one run, waiting while the server has none free
// (until `stop` says so: then it holds none); gives them back when it goes.
struct HostShare {
    HostShare(Downloads& dl, std::string host, size_t wanted, const std::function<bool()>& stop);
    ~HostShare();
    HostShare(const HostShare&) = delete;
    HostShare& operator=(const HostShare&) = delete;
    size_t granted = 0;  // 0 only when stopped before a place was free

private:
    Downloads& dl_;
    std::string host_;
};
