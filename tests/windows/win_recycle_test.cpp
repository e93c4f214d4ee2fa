// Moving items to the Recycle Bin on Windows: what is handed to the shell (flags, path forms,
// how many operations), what the operation's sink lets through, and the items themselves.
// Under wine the shell's IFileOperation is a stub, so the operation is checked here through its
// parts; what wine runs is the SHFileOperationW fallback.
#include <gtest/gtest.h>

#include <objbase.h>

#include <filesystem>

#include "platform/trash.h"
#include "platform/windows/recycle_items.h"
#include "platform/windows/recycle_operation.h"
#include "platform/windows/recycle_plan.h"
#include "platform/windows/recycle_sink.h"
#include "platform/windows/text_wide.h"
#include "win_temp_dir.h"

using namespace platform;
using namespace platform::win;
namespace fs = std::filesystem;

namespace {

// A shell run that answers from a script and counts its operations.
struct ScriptedShell {
    std::vector<std::vector<std::wstring>> runs;  // the items of each operation
    std::function<Recycled(const std::wstring&)> answer = [](const std::wstring&) { return Recycled::Yes; };
    RecycleRun run() {
        return [this](const std::vector<std::wstring>& items) {
            runs.push_back(items);
            // As the real operation: a refused item ends it, the rest is not reached.
            std::vector<Recycled> out;
            bool ended = false;
            for (const auto& i : items) {
                out.push_back(ended ? Recycled::NotReached : answer(i));
                if (out.back() == Recycled::Refused) ended = true;
            }
            return out;
        };
    }
};

std::wstring nameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

}  // namespace

TEST(WinRecycle, FlagsAskForTheRecycleBinWithoutAnyWindow) {
    EXPECT_EQ(kShellDeleteFlags, 0x0454);
    EXPECT_EQ(kShellDeleteFlags & FOF_WANTNUKEWARNING, 0);
    EXPECT_EQ(kRecycleOperationFlags & FOF_WANTNUKEWARNING, 0u);
    for (DWORD wanted : {DWORD{FOF_ALLOWUNDO}, DWORD{FOFX_RECYCLEONDELETE}, DWORD{FOF_SILENT}, DWORD{FOF_NOCONFIRMATION},
                         DWORD{FOF_NOERRORUI}, DWORD{FOF_NOCONFIRMMKDIR}})
        EXPECT_EQ(kRecycleOperationFlags & wanted, wanted) << std::hex << wanted;
    EXPECT_EQ(kRecycleOperationFlags & FOFX_EARLYFAILURE, 0u);  // one failure must not stop the rest
}

TEST(WinRecycle, TheSinkLetsAnItemGoOnlyIntoTheRecycleBin) {
    EXPECT_EQ(answerBeforeDelete(TSF_DELETE_RECYCLE_IF_POSSIBLE), S_OK);
    EXPECT_EQ(answerBeforeDelete(TSF_DELETE_RECYCLE_IF_POSSIBLE | TSF_COPY_LOCALIZED_NAME), S_OK);
    EXPECT_TRUE(FAILED(answerBeforeDelete(0)));  // it would be destroyed
    EXPECT_TRUE(FAILED(answerBeforeDelete(TSF_COPY_LOCALIZED_NAME)));
    EXPECT_EQ(outcomeAfterDelete(S_OK, true), Recycled::Yes);
    EXPECT_EQ(outcomeAfterDelete(S_OK, false), Recycled::Failed);  // destroyed: never reported as recycled
    EXPECT_EQ(outcomeAfterDelete(E_ACCESSDENIED, true), Recycled::Failed);

    // The sink itself, with shell items of real files, as the shell calls it.
    WinTempDir dir;
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) dir.write(n, "x");
    dir.mkdir("c.txt.d");
    dir.write("c.txt.d\\inner.txt", "y");
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    auto item = [&](const std::string& rel) {
        IShellItem* i = nullptr;
        EXPECT_TRUE(SUCCEEDED(SHCreateItemFromParsingName(widen(dir.native(rel)).c_str(), nullptr, IID_PPV_ARGS(&i)))) << rel;
        return i;
    };
    IShellItem *a = item("a.txt"), *b = item("b.txt"), *c = item("c.txt.d"), *inner = item("c.txt.d\\inner.txt");
    auto* sink = new RecycleSink({a, b, c});
    EXPECT_EQ(sink->PreDeleteItem(TSF_DELETE_RECYCLE_IF_POSSIBLE, a), S_OK);
    EXPECT_EQ(sink->PostDeleteItem(TSF_DELETE_RECYCLE_IF_POSSIBLE, a, S_OK, b), S_OK);  // any item in the bin
    EXPECT_EQ(sink->PreDeleteItem(TSF_DELETE_RECYCLE_IF_POSSIBLE, b), S_OK);
    sink->PostDeleteItem(0, b, S_OK, nullptr);  // the shell destroyed it after all
    EXPECT_EQ(sink->PreDeleteItem(TSF_DELETE_RECYCLE_IF_POSSIBLE, c), S_OK);
    EXPECT_TRUE(FAILED(sink->PreDeleteItem(0, inner)));  // a folder's content about to be destroyed
    EXPECT_EQ(sink->outcomes(), (std::vector<Recycled>{Recycled::Yes, Recycled::Failed, Recycled::Refused}));
    IFileOperationProgressSink* asSink = nullptr;
    EXPECT_EQ(sink->QueryInterface(IID_IFileOperationProgressSink, reinterpret_cast<void**>(&asSink)), S_OK);
    EXPECT_EQ(asSink, sink);
    asSink->Release();
    sink->Release();
    for (auto* i : {a, b, c, inner}) i->Release();
    CoUninitialize();
}

TEST(WinRecycle, ALongPathIsHandedOverInTheShortFormOfItsFolder) {
    const std::wstring folder = L"C:\\" + std::wstring(300, L'f');
    auto shorten = [&](const std::wstring& f) { return f == folder ? std::wstring(L"C:\\FFFFFF~1") : std::wstring(); };
    EXPECT_EQ(shellPathForm(L"C:\\short\\a.txt", shorten), L"C:\\short\\a.txt");
    EXPECT_EQ(shellPathForm(folder + L"\\a long name.txt", shorten), L"C:\\FFFFFF~1\\a long name.txt");
    EXPECT_FALSE(shellPathForm(L"C:\\nope" + std::wstring(300, L'n') + L"\\a.txt", shorten));  // no short form
    EXPECT_FALSE(shellPathForm(folder + L"\\" + std::wstring(255, L'n'), shorten));           // still too long
}

TEST(WinRecycle, AListIsOneOperationAndARefusedItemStaysAndOnlyItFails) {
    ScriptedShell shell;
    const std::vector<std::wstring> items{L"C:\\a", L"C:\\b", L"C:\\c"};
    EXPECT_EQ(recycleInRuns(items, shell.run()), std::vector<Recycled>(3, Recycled::Yes));
    EXPECT_EQ(shell.runs.size(), 1u);

    ScriptedShell refusing;
    refusing.answer = [](const std::wstring& i) { return i == L"C:\\b" ? Recycled::Refused : Recycled::Yes; };
    EXPECT_EQ(recycleInRuns(items, refusing.run()), (std::vector<Recycled>{Recycled::Yes, Recycled::Refused, Recycled::Yes}));
    ASSERT_EQ(refusing.runs.size(), 2u);  // the operation ended at b; c went in the next one
    EXPECT_EQ(refusing.runs[1], std::vector<std::wstring>{L"C:\\c"});

    // A run that reaches nothing ends the runs.
    int calls = 0;
    auto stuck = [&](const std::vector<std::wstring>& i) { ++calls; return std::vector<Recycled>(i.size(), Recycled::NotReached); };
    EXPECT_EQ(recycleInRuns(items, stuck), std::vector<Recycled>(3, Recycled::Failed));
    EXPECT_EQ(calls, 1);
}

TEST(WinRecycle, ItemsAreHandedOverAbsoluteAndAnsweredOneByOne) {
    WinTempDir dir;
    dir.write("one.txt", "1");
    dir.write("two.txt", "2");
    dir.mkdir("three");
    // A file whose path is far past MAX_PATH.
    std::string deep = "deep";
    while (dir.native(deep).size() < 380) deep += "\\" + std::string(40, 'd');
    dir.mkdir(deep);
    const std::string longFile = deep + "\\far away.txt";
    dir.write(longFile, "far");
    ASSERT_TRUE(dir.exists(longFile));

    ScriptedShell shell;
    shell.answer = [](const std::wstring& i) { return nameOf(i) == L"two.txt" ? Recycled::Refused : Recycled::Failed; };
    auto got = recycleItems({dir.path("one.txt"), dir.path("two.txt"), dir.path("missing.txt"), dir.path("three\\"),
                             dir.path(longFile), NativePath()},
                            shell.run());
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].error(), std::errc::io_error);        // the shell failed it
    EXPECT_EQ(got[1].error(), std::errc::not_supported);   // the Recycle Bin cannot take it
    EXPECT_EQ(got[2].error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(got[5].error(), std::errc::invalid_argument);
    ASSERT_FALSE(shell.runs.empty());
    const auto& first = shell.runs[0];
    ASSERT_EQ(first.size(), 4u);  // one operation for everything that exists
    EXPECT_EQ(first[0], widen(dir.native("one.txt")));
    EXPECT_EQ(first[2], widen(dir.native("three")));  // the folder itself, not its contents
    for (const auto& i : first) EXPECT_LT(i.size(), size_t{MAX_PATH});
    EXPECT_EQ(nameOf(first[3]), L"far away.txt");
    EXPECT_EQ(shell.runs.size(), 2u);  // after the refusal, the rest in one more
    EXPECT_TRUE(dir.exists("one.txt"));
    EXPECT_TRUE(dir.exists("two.txt"));
    EXPECT_TRUE(dir.exists(longFile));
}

TEST(WinRecycle, MovesAListToTheRecycleBinAndAnswersPerItem) {
    WinTempDir dir;
    dir.write("a.txt", "a");
    dir.write("b.txt", "b");
    dir.mkdir("folder\\inner");
    dir.write("folder\\inner\\f.txt", "f");
    std::string deep = "deep";
    while (dir.native(deep).size() < 380) deep += "\\" + std::string(40, 'd');
    dir.mkdir(deep);
    const std::string longFile = deep + "\\far away.txt";
    dir.write(longFile, "far");
    auto got = moveAllToTrash({dir.path("a.txt"), dir.path("missing.txt"), dir.path("folder"), dir.path("b.txt"), dir.path(longFile)});
    ASSERT_EQ(got.size(), 5u);
    EXPECT_TRUE(got[0]);
    EXPECT_FALSE(got[1]);
    EXPECT_TRUE(got[2]);
    EXPECT_TRUE(got[3]);
    EXPECT_TRUE(got[4]);
    for (const std::string& gone : {std::string("a.txt"), std::string("folder"), std::string("b.txt"), longFile})
        EXPECT_FALSE(dir.exists(gone)) << gone;
    EXPECT_TRUE(dir.exists(deep));
    EXPECT_TRUE(moveAllToTrash({}).empty());
}

TEST(WinRecycle, WhichShellOperationRuns) {
    WinTempDir dir;
    dir.write("probe.txt", "p");
    auto done = recycleWithFileOperation({widen(dir.native("probe.txt"))});
    if (!done) {
        EXPECT_TRUE(dir.exists("probe.txt"));  // nothing touched when it cannot be set up
        // Which step wine lacks, for the skip's reason.
        HRESULT created = E_FAIL, flags = E_FAIL;
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
            IFileOperation* op = nullptr;
            created = CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&op));
            if (op) {
                flags = op->SetOperationFlags(kRecycleOperationFlags);
                op->Release();
            }
            CoUninitialize();
        }
        GTEST_SKIP() << "IFileOperation cannot be set up here (wine stub: CoCreateInstance 0x" << std::hex << created
                     << ", SetOperationFlags 0x" << flags << "): the SHFileOperationW fallback runs";
    }
    EXPECT_EQ(*done, std::vector<Recycled>{Recycled::Yes});
    EXPECT_FALSE(dir.exists("probe.txt"));
}

// SHFileOperationW cannot tell a recycled item from a destroyed one: an item on a drive without a
// Recycle Bin never reaches it.
TEST(WinRecycle, TheFallbackLeavesItemsOnDrivesWithoutARecycleBin) {
    EXPECT_EQ(recycleWithShellCall({L"\\\\nas\\share\\x.txt", L"\\\\?\\UNC\\nas\\share\\y.txt"}),
              (std::vector<Recycled>{Recycled::Refused, Recycled::Refused}));
}
