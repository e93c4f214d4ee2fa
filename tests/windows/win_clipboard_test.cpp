// The Windows clipboard: files as CF_HDROP with the "Preferred DropEffect", text as
// CF_UNICODETEXT; put and read back within the process, also in the raw forms Explorer writes and
// reads. The browser-mode host uses it. CTest runs these cases one at a time (the clipboard is
// shared by every process of the wine prefix).
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/web_host.h"
#include "platform/clipboard.h"
#include "platform/windows/text_wide.h"
#include "win_temp_dir.h"

using namespace platform;

namespace {

UINT dropEffectFormat() { return RegisterClipboardFormatW(CFSTR_PREFERREDDROPEFFECT); }

// What another program puts there: the clipboard opened for no window, so this program's window
// no longer owns it.
void putAsAnotherProgram(UINT format, const void* bytes, size_t size, bool empty = true) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    if (empty) EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    EXPECT_TRUE(SetClipboardData(format, block));
    CloseClipboard();
}

// A DROPFILES block as Explorer writes it: the names end with NUL each and an empty one.
std::string dropFiles(const std::vector<std::wstring>& names) {
    std::wstring list;
    for (const auto& n : names) list += n + L'\0';
    list += L'\0';
    DROPFILES head{};
    head.pFiles = sizeof head;
    head.fWide = TRUE;
    std::string block(reinterpret_cast<const char*>(&head), sizeof head);
    block.append(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(wchar_t));
    return block;
}

// The names of the clipboard's CF_HDROP as the shell reads them for a paste, and its drop effect
// (0 when there is none).
struct RawFiles {
    std::vector<std::wstring> names;
    DWORD effect = 0;
};
RawFiles rawFiles() {
    RawFiles raw;
    if (!OpenClipboard(nullptr)) return raw;
    if (auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP))) {
        UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            std::wstring name(DragQueryFileW(drop, i, nullptr, 0), L'\0');
            DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
            raw.names.push_back(name);
        }
    }
    if (HANDLE e = GetClipboardData(dropEffectFormat())) {
        raw.effect = *static_cast<const DWORD*>(GlobalLock(e));
        GlobalUnlock(e);
    }
    CloseClipboard();
    return raw;
}

std::vector<NativePath> paths(std::initializer_list<std::string> texts) {
    std::vector<NativePath> out;
    for (const auto& t : texts) out.push_back(NativePath::fromSystem(t));
    return out;
}

// A path of more than 260 characters below the temporary folder.
std::string longPath() {
    std::string p = tempDir().text();
    while (p.size() < 300) p += "\\folder with a long name \xc3\xa4";
    return p + "\\file.txt";
}

}  // namespace

TEST(WinClipboard, FilesRoundTripCopiedOrCut) {
    ASSERT_TRUE(hasSystemClipboard());
    const std::string lp = longPath();
    struct Case {
        const char* what;
        std::vector<NativePath> files;
        bool cut;
    } cases[] = {
        {"one file copied", paths({"C:\\Users\\me\\a.txt"}), false},
        {"names beyond ASCII cut", paths({"C:\\J\xc3\xbcrgen\\\xe6\x97\xa5\xe6\x9c\xac.txt", "C:\\\xf0\x9f\x99\x82 smile"}), true},
        {"a long path copied", paths({lp, "C:\\short.txt"}), false},
        {"a long path cut", paths({lp}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(putClipboardText("text before"));
        ASSERT_TRUE(putClipboardFiles(c.files, c.cut));
        auto read = readClipboardFiles();
        ASSERT_TRUE(read) << read.error().message();
        EXPECT_EQ(read->files, c.files);
        EXPECT_EQ(read->cut, c.cut);
        EXPECT_EQ(readClipboardText().valueOr("?"), "");  // the files took the text's place

        // As the shell reads it: wide names, a long one in its "\\?\" form, and a move or a copy.
        RawFiles raw = rawFiles();
        ASSERT_EQ(raw.names.size(), c.files.size());
        for (size_t i = 0; i < c.files.size(); ++i) EXPECT_EQ(raw.names[i], win::systemPath(c.files[i].text()));
        EXPECT_EQ(raw.effect, c.cut ? DWORD{DROPEFFECT_MOVE} : DWORD{DROPEFFECT_COPY});
    }
    // Only absolute paths go on the clipboard.
    ASSERT_TRUE(putClipboardFiles(paths({"relative\\a.txt", "C:\\b.txt", ""}), false));
    EXPECT_EQ(readClipboardFiles()->files, paths({"C:\\b.txt"}));
}

TEST(WinClipboard, ReadsFilesAsOtherProgramsPutThem) {
    const std::string lp = longPath();
    const std::wstring longWide = win::systemPath(lp);
    ASSERT_TRUE(longWide.starts_with(L"\\\\?\\"));
    struct Case {
        const char* what;
        std::string block;
        std::vector<DWORD> effect;  // none: no drop effect at all
        std::vector<NativePath> files;
        bool cut;
    } cases[] = {
        {"a copy (copy or link)", dropFiles({L"C:\\a.txt", L"C:\\\u00e4\\b.txt"}), {DROPEFFECT_COPY | DROPEFFECT_LINK},
         paths({"C:\\a.txt", "C:\\\xc3\xa4\\b.txt"}), false},
        {"a cut", dropFiles({L"C:\\a.txt"}), {DROPEFFECT_MOVE}, paths({"C:\\a.txt"}), true},
        {"no drop effect", dropFiles({L"C:\\a.txt"}), {}, paths({"C:\\a.txt"}), false},
        {"a long path with its prefix", dropFiles({longWide}), {DROPEFFECT_MOVE}, paths({lp}), true},
        {"a list without its end", dropFiles({L"C:\\a.txt"}).substr(0, sizeof(DROPFILES) + 8 * sizeof(wchar_t)),
         {}, paths({"C:\\a.txt"}), false},
        {"names beyond the block", std::string(sizeof(DROPFILES), '\x7f'), {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        putAsAnotherProgram(CF_HDROP, c.block.data(), c.block.size());
        for (DWORD e : c.effect) putAsAnotherProgram(dropEffectFormat(), &e, sizeof e, false);
        auto read = readClipboardFiles();
        ASSERT_TRUE(read) << read.error().message();
        EXPECT_EQ(read->files, c.files);
        EXPECT_EQ(read->cut, c.cut);
    }
    // Names in the ANSI code page.
    DROPFILES head{};
    head.pFiles = sizeof head;
    std::string ansi(reinterpret_cast<const char*>(&head), sizeof head);
    ansi.append("C:\\ansi.txt\0\0", 13);
    putAsAnotherProgram(CF_HDROP, ansi.data(), ansi.size());
    EXPECT_EQ(readClipboardFiles()->files, paths({"C:\\ansi.txt"}));
}

TEST(WinClipboard, TextRoundTrip) {
    for (const char* text : {"plain", "Zeile 1\r\nZeile 2", "Gr\xc3\xbc\xc3\x9f""e \xe6\x96\x87\xe5\xad\x97 \xf0\x9f\x99\x82", ""}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(putClipboardFiles(paths({"C:\\a.txt"}), true));
        ASSERT_TRUE(putClipboardText(text));
        EXPECT_EQ(readClipboardText().valueOr("?"), text);
        EXPECT_TRUE(readClipboardFiles()->files.empty());  // the text took the files' place
    }
    // Text another program put there.
    const std::wstring theirs = L"theirs \u00e4";
    putAsAnotherProgram(CF_UNICODETEXT, theirs.c_str(), (theirs.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(readClipboardText().valueOr("?"), "theirs \xc3\xa4");
}

TEST(WinClipboard, EmptyListLetsGoOnlyOfWhatThisProgramPut) {
    ASSERT_TRUE(putClipboardFiles(paths({"C:\\a.txt"}), true));
    ASSERT_TRUE(putClipboardFiles({}, false));
    EXPECT_TRUE(readClipboardFiles()->files.empty());
    EXPECT_EQ(CountClipboardFormats(), 0);

    ASSERT_TRUE(putClipboardText("mine"));
    ASSERT_TRUE(putClipboardFiles({}, false));
    EXPECT_EQ(readClipboardText().valueOr("?"), "");

    // Another program took the clipboard over since: what it put there stays.
    ASSERT_TRUE(putClipboardFiles(paths({"C:\\a.txt"}), true));
    const std::wstring theirs = L"theirs";
    putAsAnotherProgram(CF_UNICODETEXT, theirs.c_str(), (theirs.size() + 1) * sizeof(wchar_t));
    ASSERT_TRUE(putClipboardFiles({}, false));
    EXPECT_EQ(readClipboardText().valueOr("?"), "theirs");
}

TEST(WinClipboard, BrowserHostUsesTheSystemClipboard) {
    auto host = makeBrowserHost(0);
    WinTempDir dir;
    dir.write("\xc3\xa4.txt", "a");
    const std::vector<NativePath> files = {dir.path("\xc3\xa4.txt")};
    host->setClipboardFiles(files, true);
    auto read = readClipboardFiles();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->files, files);
    EXPECT_TRUE(read->cut);
    EXPECT_EQ(host->clipboardFiles(), files);

    host->setClipboardText("from the page");
    EXPECT_EQ(readClipboardText().valueOr("?"), "from the page");
    ASSERT_TRUE(putClipboardText("from another program"));
    EXPECT_EQ(host->clipboardText(), "from another program");
}
