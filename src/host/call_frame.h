#pragma once
// One page call as both web hosts carry it: {"id": N, "name": "b_...", "args": [...]}, the JSON
// text the transport script writes. The browser host answers under the id; the desktop window
// answers through the message's own reply.
#include <optional>
#include <string>
#include <string_view>

#include "util/json_read.h"

struct CallFrame {
    // The id to answer under, as JSON text; empty when none can be recovered from the frame.
    std::string id;
    std::string name;
    util::Json args;      // an array when `error` is empty
    std::string error;    // why the call cannot be made ("malformed call"); empty when it can
};

// Decodes a frame. A frame that is not valid JSON (lone surrogate escapes, invalid UTF-8, nesting
// deeper than util::kMaxJsonDepth, over kMaxCallBytes) still yields its id when it starts the way
// the page writes every call, so that the call can be answered with an error.
CallFrame parseCallFrame(std::string_view text);
