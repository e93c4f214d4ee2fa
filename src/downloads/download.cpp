#include "downloads/download.h"

Downloads::~Downloads() {
    std::unique_lock lk(dlMu);
    closing = true;  // every run's stop condition now holds, and no new run starts
    runEnded.wait(lk, [this] { return runs == 0; });
}
