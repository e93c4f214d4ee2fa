// Parts of the Windows desktop window that hold without a web view: the borderless frame's hit
// test and work-area toggle, the choice among installed WebView2 runtimes, and the UI queue that
// every other thread reaches the window through.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/windows/frame_geometry.h"
#include "host/windows/ui_message_queue.h"
#include "host/windows/webview2_runtime.h"

namespace {

TEST(FrameHitTest, BorderOfSixPixelsCornersFirst) {
    const ScreenRect w{100, 200, 1380, 1020};
    struct Case {
        int x, y, code;
    } cases[] = {
        {105, 205, kHitTopLeft},     {106, 205, kHitTop},         {105, 206, kHitLeft},
        {106, 206, kHitClient},      {1374, 205, kHitTopRight},   {1374, 206, kHitRight},
        {1373, 206, kHitClient},     {105, 1014, kHitBottomLeft}, {106, 1014, kHitBottom},
        {1374, 1014, kHitBottomRight}, {700, 1013, kHitClient},   {700, 1019, kHitBottom},
        {700, 199, kHitTop},         {99, 600, kHitLeft},         {1380, 600, kHitRight},
    };
    for (const auto& c : cases) EXPECT_EQ(frameHitTest(w, c.x, c.y), c.code) << c.x << "," << c.y;
}

TEST(FrameHitTest, PointsOnADisplayLeftOfThePrimaryOne) {
    const ScreenRect w{-1920, -100, -640, 720};
    const intptr_t lParam = static_cast<intptr_t>(static_cast<uint16_t>(-1916)) |
                            (static_cast<intptr_t>(static_cast<uint16_t>(-97)) << 16);
    EXPECT_EQ(pointX(lParam), -1916);
    EXPECT_EQ(pointY(lParam), -97);
    EXPECT_EQ(frameHitTest(w, pointX(lParam), pointY(lParam)), kHitTopLeft);
    EXPECT_EQ(frameHitTest(w, -1000, 300), kHitClient);
    EXPECT_EQ(frameHitTest(w, -645, 300), kHitRight);
}

TEST(FrameHitTest, ResizeEdgesByExactName) {
    EXPECT_EQ(resizeEdgeCode("left"), kHitLeft);
    EXPECT_EQ(resizeEdgeCode("bottom-right"), kHitBottomRight);
    EXPECT_EQ(resizeEdgeCode("top-left"), kHitTopLeft);
    for (const char* bad : {"middle", "Left", "", " left", "caption"}) EXPECT_EQ(resizeEdgeCode(bad), 0) << bad;
}

TEST(WorkAreaToggle, FillsAndReturnsWhateverCameBetween) {
    WorkAreaToggle toggle;
    const ScreenRect start{10, 20, 1290, 840}, area{0, 0, 1920, 1040}, dragged{300, 300, 1100, 900};
    EXPECT_EQ(toggle.next(start, area), area);
    EXPECT_TRUE(toggle.filling());
    // Dragged while filling: the next toggle still goes back to where it was before.
    EXPECT_EQ(toggle.next(dragged, area), start);
    EXPECT_FALSE(toggle.filling());
    EXPECT_EQ(toggle.next(dragged, area), area);
    EXPECT_EQ(toggle.next(area, area), dragged);
}

TEST(WebView2Runtime, TheMachinesInstalledRuntimeFirst) {
    const RuntimeRecord machine{"HKLM", "C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91",
                                "120.0.2210.91"};
    const RuntimeRecord user{"HKCU", "C:\\Users\\me\\AppData\\Local\\Microsoft\\EdgeWebView\\Application\\121.0.1.2",
                             "121.0.1.2"};
    RuntimeRecord uninstalled = machine;
    uninstalled.version = "0.0.0.0";
    RuntimeRecord unversioned = machine;
    unversioned.version = "";
    EXPECT_EQ(pickRuntimeFolder({machine, user}).value_or(""), machine.folder);
    EXPECT_EQ(pickRuntimeFolder({uninstalled, user}).value_or(""), user.folder);
    EXPECT_EQ(pickRuntimeFolder({unversioned, user}).value_or(""), user.folder);
    EXPECT_FALSE(pickRuntimeFolder({uninstalled}));
    EXPECT_FALSE(pickRuntimeFolder({}));
    EXPECT_EQ(runtimeClientDll("C:\\rt\\120.0"), "C:\\rt\\120.0\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
    EXPECT_EQ(runtimeClientDll("C:\\rt\\"), "C:\\rt\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
}

// Runs the thread's messages until `done` holds; fails after a minute without it.
void pumpUntil(const std::function<bool()>& done) {
    const ULONGLONG end = GetTickCount64() + 60000;
    while (!done()) {
        ASSERT_LT(GetTickCount64(), end) << "the queued actions did not all run";
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

TEST(UiMessageQueue, RunsEveryThreadsActionsOnTheUiThreadInOrder) {
    UiMessageQueue queue;
    ASSERT_TRUE(queue.start());
    constexpr int kThreads = 4, kEach = 6000;  // more than a thread's message queue holds
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offThread{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                queue.push([&, t, i] {
                    if (!queue.onUiThread()) ++offThread;
                    seen[t].push_back(i);
                });
        });
    for (auto& s : senders) s.join();
    auto total = [&] {
        size_t n = 0;
        for (const auto& s : seen) n += s.size();
        return n;
    };
    pumpUntil([&] { return total() == kThreads * kEach; });
    EXPECT_EQ(offThread.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        std::vector<int> expected(kEach);
        for (int i = 0; i < kEach; ++i) expected[i] = i;
        EXPECT_EQ(seen[t], expected) << "thread " << t;
    }
}

TEST(UiMessageQueue, AModalLoopInsideAnActionRunsTheActionsBehindIt) {
    UiMessageQueue queue;
    ASSERT_TRUE(queue.start());
    std::vector<std::string> order;
    queue.push([&] {
        order.push_back("modal begins");
        queue.push([&] { order.push_back("queued during the loop"); });
        // What the window system's move loop does: it dispatches the thread's messages.
        pumpUntil([&] { return order.size() == 3; });
        order.push_back("modal ends");
    });
    queue.push([&] { order.push_back("queued before"); });
    pumpUntil([&] { return order.size() == 4; });
    EXPECT_EQ(order, (std::vector<std::string>{"modal begins", "queued before", "queued during the loop", "modal ends"}));
}

}  // namespace
