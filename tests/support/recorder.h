#pragma once
// Records the signals that services emit, in order, decoded back into name and arguments.
#include <mutex>
#include <string>
#include <vector>

#include "util/emit.h"
#include "util/json_read.h"

struct SignalRecorder {
    struct Signal {
        std::string name;
        util::Json args;  // array
    };
    std::mutex mu;
    std::vector<Signal> got;
    util::Emitter emitter{[this](std::string script) { record(script); }};

    void record(const std::string& script) {
        const std::string head = "window.__emit && window.__emit(";
        std::string inner = script.substr(head.size(), script.size() - head.size() - 1);
        util::Json arr = util::parseJson("[" + inner + "]");
        std::lock_guard lk(mu);
        Signal s{arr.at(0).get<std::string>(), util::Json::array()};
        for (size_t i = 1; i < arr.size(); ++i) s.args.push_back(arr[i]);
        got.push_back(std::move(s));
    }
    // A copy taken under the lock: background threads may still be recording.
    std::vector<Signal> snapshot() {
        std::lock_guard lk(mu);
        return got;
    }
    void clear() {
        std::lock_guard lk(mu);
        got.clear();
    }
    std::vector<std::string> names() {
        std::lock_guard lk(mu);
        std::vector<std::string> n;
        for (auto& s : got) n.push_back(s.name);
        return n;
    }
};
