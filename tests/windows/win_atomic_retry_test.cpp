// Atomic saves on Windows while another program (a search indexer, a virus scanner) holds the
// target open for a moment: the final rename is tried again, a bounded number of times.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/windows/atomic_move.h"
#include "platform/windows/text_wide.h"
#include "win_temp_dir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The target opened as an indexer opens it: reading, without sharing deletion, so that nothing
// can be renamed over it while it is open.
HANDLE holdLikeAnIndexer(const std::string& native) {
    return CreateFileW(win::systemPath(native).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::vector<std::string> namesIn(const WinTempDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(fsPath(dir.native()))) out.push_back(utf8Of(e.path().filename()));
    return out;
}

// A saved file that another program holds open. The save's failed tries are counted; with
// `letGo` the other program closes the file once the save has failed for the first time.
struct HeldTarget {
    WinTempDir dir;
    HANDLE held = INVALID_HANDLE_VALUE;
    std::vector<DWORD> failures;

    HeldTarget() {
        dir.write("state.json", "old");
        held = holdLikeAnIndexer(dir.native("state.json"));
    }
    ~HeldTarget() {
        win::observeMoveFailures({});
        release();
    }
    void release() {
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
    }
    Status save(bool letGo) {
        win::observeMoveFailures([this, letGo](int tried, DWORD error) {
            failures.push_back(error);
            if (letGo && tried == 1) release();
        });
        Status saved = writeFileAtomic(dir.path("state.json"), "new");
        release();
        return saved;
    }
};

constexpr const char* kWineReplaces =
    "MoveFileExW replaced a file held open without FILE_SHARE_DELETE (wine does not refuse it)";

}  // namespace

TEST(WinAtomicRetry, ASaveWaitsOutAProgramHoldingTheTarget) {
    HeldTarget t;
    ASSERT_NE(t.held, INVALID_HANDLE_VALUE);
    Status saved = t.save(true);
    if (t.failures.empty()) GTEST_SKIP() << kWineReplaces;
    EXPECT_TRUE(saved) << saved.error().message();
    ASSERT_EQ(t.failures.size(), 1u);
    EXPECT_TRUE(win::isTransientMoveError(t.failures[0])) << t.failures[0];
    EXPECT_EQ(t.dir.read("state.json"), "new");
    EXPECT_EQ(namesIn(t.dir), std::vector<std::string>{"state.json"});
}

TEST(WinAtomicRetry, ASaveGivesUpAfterBoundedTries) {
    HeldTarget t;
    ASSERT_NE(t.held, INVALID_HANDLE_VALUE);
    Status saved = t.save(false);
    if (t.failures.empty()) GTEST_SKIP() << kWineReplaces;
    EXPECT_FALSE(saved);
    EXPECT_EQ(t.failures.size(), size_t(win::kMoveTries));
    // The old content stays and the temporary file goes.
    EXPECT_EQ(t.dir.read("state.json"), "old");
    EXPECT_EQ(namesIn(t.dir), std::vector<std::string>{"state.json"});
    // A held file never keeps a save waiting for long: about a second over all the pauses.
    DWORD paused = 0;
    for (int i = 1; i < win::kMoveTries; ++i) paused += win::movePauseMs(i);
    EXPECT_LE(paused, 1500u);
    EXPECT_GE(paused, 500u);
}

// Only what another program holding the file causes is tried again; a missing folder, a full
// disk or another volume fail at once.
TEST(WinAtomicRetry, OnlyTransientFailuresAreTriedAgain) {
    for (DWORD e : {DWORD(ERROR_SHARING_VIOLATION), DWORD(ERROR_LOCK_VIOLATION), DWORD(ERROR_ACCESS_DENIED)})
        EXPECT_TRUE(win::isTransientMoveError(e)) << e;
    for (DWORD e : {DWORD(ERROR_PATH_NOT_FOUND), DWORD(ERROR_FILE_NOT_FOUND), DWORD(ERROR_DISK_FULL),
                    DWORD(ERROR_NOT_SAME_DEVICE)})
        EXPECT_FALSE(win::isTransientMoveError(e)) << e;
}
