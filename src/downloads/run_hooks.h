#pragma once
// The job table's hooks for its runs: the list is sent when a run's row changes, and a run's end
// is applied to the table (status and text, the history, signals, the next queued job).
#include "downloads/download.h"
#include "downloads/run_context.h"
#include "util/emit.h"

RunHooks tableHooks(Downloads& dl, const util::Emitter& e);
