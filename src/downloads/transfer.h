#pragma once
// One transfer run of a job: probe, then the segmented transfer or the single stream.
#include <string>

#include "downloads/download.h"
#include "downloads/run_context.h"
#include "util/emit.h"

// Runs on the calling thread until the run has ended; the caller has counted it in dl.runs.
// `hooks` are the job table's: the run reaches the table only through them.
void fastDownload(Downloads& dl, const util::Emitter& e, RunHooks hooks, const std::string& id,
                  const std::string& url, const std::string& path);
