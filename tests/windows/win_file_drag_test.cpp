// Entries dragged out of the WebView2 window: the CF_HDROP block other programs read, the data
// object the drag offers, and how the drag's key checks end it. The drag itself (DoDragDrop with
// a real pointer over a real web view) is not run here.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/windows/file_drag.h"
#include <optional>
#include "platform/windows/drop_files.h"
#include "platform/windows/text_wide.h"
#include "util/json.h"

namespace {

using platform::NativePath;

uint32_t field(const std::string& block, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, block.data() + at, 4);
    return v;
}

std::wstring listOf(const std::string& block) {
    return std::wstring(reinterpret_cast<const wchar_t*>(block.data() + 20), (block.size() - 20) / 2);
}

// The paths as the shell reads them out of the block.
std::vector<std::wstring> shellRead(const std::string& block) {
    HGLOBAL memory = platform::win::globalCopy(block);
    std::vector<std::wstring> paths;
    auto drop = static_cast<HDROP>(memory);
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0), L'\0');
        DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
        paths.push_back(path);
    }
    GlobalFree(memory);
    return paths;
}

}  // namespace

TEST(WinFileDrag, TheFileListBlockIsLaidOutAsOtherProgramsReadIt) {
    const std::string longName = "C:\\" + std::string(300, 'l') + ".txt";
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::wstring list;  // the units after the header, NULs included
    };
    const Case cases[] = {
        {"one", {"C:\\a\\b.txt"}, std::wstring(L"C:\\a\\b.txt\0\0", 12)},
        {"two, one not absolute",
         {"C:\\a", "rel\\x", "D:\\\u00d6\u65e5.txt"},
         std::wstring(L"C:\\a\0D:\\\u00d6\u65e5.txt\0\0", 16)},
        {"long", {longName}, L"\\\\?\\" + platform::win::widen(longName) + std::wstring(2, L'\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NativePath> files;
        for (const auto& p : c.paths) files.push_back(NativePath::fromSystem(p));
        const std::string block = platform::win::dropFilesBlock(files);
        ASSERT_EQ(block.size(), 20 + 2 * c.list.size());
        EXPECT_EQ(field(block, 0), 20u);  // the list's offset
        EXPECT_EQ(field(block, 4), 0u);   // no drop point
        EXPECT_EQ(field(block, 8), 0u);
        EXPECT_EQ(field(block, 12), 0u);
        EXPECT_EQ(field(block, 16), 1u);  // wide
        EXPECT_EQ(listOf(block), c.list);
        std::vector<std::wstring> want;
        for (size_t at = 0; at < c.list.size() && c.list[at]; at = c.list.find(L'\0', at) + 1)
            want.push_back(c.list.substr(at, c.list.find(L'\0', at) - at));
        EXPECT_EQ(shellRead(block), want);
    }
    EXPECT_EQ(platform::win::dropFilesBlock({}), "");
    EXPECT_EQ(platform::win::dropFilesBlock(
                  {NativePath::fromSystem("rel"), NativePath::fromSystem(std::string("C:\\a\0b", 6))}),
              "");
}

TEST(WinFileDrag, TheDataObjectOffersTheListAndThePreferredEffect) {
    const std::string block = platform::win::dropFilesBlock({NativePath::fromSystem("C:\\a.txt")});
    IDataObject* data = makeFileDataObject(block, DROPEFFECT_COPY);
    auto bytesOf = [&](CLIPFORMAT format, DWORD tymed = TYMED_HGLOBAL) -> std::optional<std::string> {
        FORMATETC f{format, nullptr, DVASPECT_CONTENT, -1, tymed};
        STGMEDIUM m{};
        if (data->QueryGetData(&f) != S_OK) return std::nullopt;
        if (FAILED(data->GetData(&f, &m))) return std::nullopt;
        EXPECT_EQ(m.tymed, DWORD(TYMED_HGLOBAL));
        std::string out(static_cast<const char*>(GlobalLock(m.hGlobal)), GlobalSize(m.hGlobal));
        GlobalUnlock(m.hGlobal);
        ReleaseStgMedium(&m);
        return out;
    };
    const auto preferred = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(CFSTR_PREFERREDDROPEFFECT));
    EXPECT_EQ(bytesOf(CF_HDROP), block);
    const DWORD copy = DROPEFFECT_COPY;
    EXPECT_EQ(bytesOf(preferred), std::string(reinterpret_cast<const char*>(&copy), 4));
    EXPECT_EQ(bytesOf(CF_HDROP, TYMED_ISTREAM), std::nullopt);
    EXPECT_EQ(bytesOf(CF_UNICODETEXT), std::nullopt);

    // What a drop target records on the object is kept and read back.
    const auto performed = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(CFSTR_PERFORMEDDROPEFFECT));
    const DWORD move = DROPEFFECT_MOVE;
    FORMATETC f{performed, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = platform::win::globalCopy(std::string(reinterpret_cast<const char*>(&move), 4));
    ASSERT_EQ(data->SetData(&f, &m, TRUE), S_OK);
    EXPECT_EQ(bytesOf(performed), std::string(reinterpret_cast<const char*>(&move), 4));

    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    std::vector<CLIPFORMAT> listed;
    FORMATETC one{};
    while (formats->Next(1, &one, nullptr) == S_OK) listed.push_back(one.cfFormat);
    formats->Release();
    EXPECT_EQ(listed, (std::vector<CLIPFORMAT>{CF_HDROP, preferred, performed}));
    EXPECT_EQ(data->Release(), 0u);
}

TEST(WinFileDrag, TheKeysEndTheDragAndTheEndReachesThePage) {
    struct Case {
        bool escape;
        DWORD keys;
        bool overOwnWindow;
        DragStep want;
    };
    const Case cases[] = {
        {false, MK_LBUTTON, false, DragStep::goOn}, {false, MK_LBUTTON | MK_SHIFT, true, DragStep::goOn},
        {false, 0, false, DragStep::drop},          {false, MK_CONTROL, false, DragStep::drop},
        {false, 0, true, DragStep::letGoHere},      {true, MK_LBUTTON, false, DragStep::cancel},
        {true, 0, true, DragStep::cancel},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dragStep(c.escape, c.keys, c.overOwnWindow), c.want)
            << c.escape << " " << c.keys << " " << c.overOwnWindow;

    FileDragEnd here;
    here.kind = FileDragEnd::Kind::here;
    here.client = {150, 75};
    here.shift = true;
    EXPECT_EQ(util::Json::parse(fileDragEndJson(here)),
              util::Json::parse(R"({"ended":"here","x":150,"y":75,"ctrl":false,"shift":true})"));
    FileDragEnd elsewhere;
    elsewhere.kind = FileDragEnd::Kind::elsewhere;
    EXPECT_EQ(fileDragEndJson(elsewhere), R"({"ended":"elsewhere"})");
    EXPECT_EQ(fileDragEndJson(FileDragEnd{}), R"({"ended":"cancelled"})");

    // No button held (the drag's button let go before the drag could start) or nothing to drag:
    // no drag is started, and nothing is dropped anywhere.
    ASSERT_EQ(OleInitialize(nullptr) >= 0, true);
    EXPECT_EQ(runFileDrag(GetDesktopWindow(), {NativePath::fromSystem("C:\\a.txt")}).kind,
              FileDragEnd::Kind::cancelled);
    EXPECT_EQ(runFileDrag(GetDesktopWindow(), {}).kind, FileDragEnd::Kind::cancelled);
    OleUninitialize();
}
