// "Safely remove" of a drive while a folder on it is watched: the watch lets go of the folder
// when the system asks, and takes it up again when the removal is called off.
#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include "platform/folder_monitor.h"
#include "platform/windows/device_notices.h"
#include "platform/windows/folder_monitor_state.h"
#include "win_temp_dir.h"

using namespace platform;
using win::DeviceNotice;

namespace {

DEV_BROADCAST_HANDLE noticeFrom(HDEVNOTIFY registration) {
    DEV_BROADCAST_HANDLE h{};
    h.dbch_size = sizeof h;
    h.dbch_devicetype = DBT_DEVTYP_HANDLE;
    h.dbch_hdevnotify = registration;
    return h;
}

// Sends the notices' window what the system sends for the registration.
LRESULT sendNotice(WPARAM event, HDEVNOTIFY registration) {
    DEV_BROADCAST_HANDLE h = noticeFrom(registration);
    return SendMessageW(win::deviceNoticeWindow(), WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&h));
}

}  // namespace

TEST(WinDeviceNotices, WhatEachNoticeAsks) {
    HDEVNOTIFY ours = reinterpret_cast<HDEVNOTIFY>(0x1234), other = reinterpret_cast<HDEVNOTIFY>(0x5678);
    DEV_BROADCAST_HANDLE mine = noticeFrom(ours), theirs = noticeFrom(other);
    DEV_BROADCAST_HDR volume{sizeof volume, DBT_DEVTYP_VOLUME, 0};
    auto hdr = [](DEV_BROADCAST_HANDLE& h) { return reinterpret_cast<DEV_BROADCAST_HDR*>(&h); };
    struct Case {
        WPARAM event;
        DEV_BROADCAST_HDR* header;
        DeviceNotice want;
    } cases[] = {
        {DBT_DEVICEQUERYREMOVE, hdr(mine), DeviceNotice::release},
        {DBT_DEVICEQUERYREMOVEFAILED, hdr(mine), DeviceNotice::reopen},
        {DBT_DEVICEREMOVEPENDING, hdr(mine), DeviceNotice::gone},
        {DBT_DEVICEREMOVECOMPLETE, hdr(mine), DeviceNotice::gone},
        {DBT_CUSTOMEVENT, hdr(mine), DeviceNotice::none},
        {DBT_DEVICEQUERYREMOVE, hdr(theirs), DeviceNotice::none},
        {DBT_DEVICEQUERYREMOVE, &volume, DeviceNotice::none},
        {DBT_DEVICEQUERYREMOVE, nullptr, DeviceNotice::none},
    };
    for (const auto& c : cases) EXPECT_EQ(win::deviceNoticeFor(c.event, c.header, ours), c.want) << c.event;
    EXPECT_EQ(win::deviceNoticeFor(DBT_DEVICEQUERYREMOVE, hdr(mine), nullptr), DeviceNotice::none);
}

TEST(WinDeviceNotices, TheWatchLetsGoForARemovalAndReturnsWhenItIsCalledOff) {
    WinTempDir dir;
    dir.mkdir("usb");
    auto m = openFolderMonitor();
    ASSERT_TRUE(m);
    ASSERT_TRUE(watchNativeFolder(*m, dir.path("usb")));
    ASSERT_TRUE(win::holdsWatchedFolder(*m));
    win::DeviceWatch watch = win::deviceWatchOf(*m);
    if (!watch) GTEST_SKIP() << "RegisterDeviceNotificationW gave no registration for a folder handle (wine)";
    HDEVNOTIFY registration = win::deviceRegistrationOf(watch);
    ASSERT_NE(registration, nullptr);

    // Another handle's removal leaves the watch alone.
    EXPECT_EQ(sendNotice(DBT_DEVICEQUERYREMOVE, reinterpret_cast<HDEVNOTIFY>(0x1)), TRUE);
    EXPECT_TRUE(win::holdsWatchedFolder(*m));
    // The system asks: the folder is let go before the answer, which grants the removal.
    EXPECT_EQ(sendNotice(DBT_DEVICEQUERYREMOVE, registration), TRUE);
    EXPECT_FALSE(win::holdsWatchedFolder(*m));
    // Called off: the folder is watched again, and what changed meanwhile counts as one change.
    dir.write("usb\\while-away.txt", "x");
    EXPECT_EQ(sendNotice(DBT_DEVICEQUERYREMOVEFAILED, win::deviceRegistrationOf(watch)), TRUE);
    EXPECT_TRUE(win::holdsWatchedFolder(*m));
    EXPECT_EQ(waitForFolderChange(*m, -1), MonitorWait::changed);
    dir.write("usb\\after.txt", "y");
    EXPECT_EQ(waitForFolderChange(*m, -1), MonitorWait::changed);
    // Removed after all: the folder is let go, and its going is a change.
    EXPECT_EQ(sendNotice(DBT_DEVICEREMOVECOMPLETE, win::deviceRegistrationOf(watch)), TRUE);
    EXPECT_FALSE(win::holdsWatchedFolder(*m));
    EXPECT_EQ(waitForFolderChange(*m, -1), MonitorWait::changed);
    // A new watch registers its own folder.
    ASSERT_TRUE(watchNativeFolder(*m, dir.path()));
    EXPECT_TRUE(win::holdsWatchedFolder(*m));
    EXPECT_NE(win::deviceWatchOf(*m), watch);
}
