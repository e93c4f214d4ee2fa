#include "downloads/run_end.h"

RunEnd classifyEnd(const RunState& s, bool whole, bool fileChanged) {
    if (s.closing || (s.present && s.stale)) return RunEnd::stepAside;
    if (!s.present || s.canceled) return RunEnd::cancelled;
    if (s.paused) return RunEnd::paused;
    if (fileChanged) return RunEnd::fileChanged;
    return whole ? RunEnd::completed : RunEnd::failed;
}
