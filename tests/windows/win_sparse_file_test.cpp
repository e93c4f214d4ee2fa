// The file a segmented download writes at scattered offsets is made sparse before it gets its
// length. Wine answers FSCTL_SET_SPARSE with success and sets nothing, so what reaches the system
// is recorded through the control-code hook; the attribute itself is checked where it can be.
#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/windows/fs_control.h"
#include "platform/windows/text_wide.h"
#include "under_wine.h"
#include "win_temp_dir.h"

namespace {

struct SentControl {
    DWORD code = 0;
    bool setSparse = false;
    DWORD inSize = 0;
    int64_t sizeAtCall = -1;
    std::wstring file;
};
std::vector<SentControl> sent;
BOOL answer = TRUE;

BOOL record(HANDLE file, DWORD code, const void* in, DWORD inSize) {
    SentControl s{code, false, inSize};
    if (code == FSCTL_SET_SPARSE && in && inSize >= sizeof(FILE_SET_SPARSE_BUFFER))
        s.setSparse = static_cast<const FILE_SET_SPARSE_BUFFER*>(in)->SetSparse != FALSE;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size)) s.sizeAtCall = size.QuadPart;
    wchar_t name[2048];
    DWORD n = GetFinalPathNameByHandleW(file, name, 2048, FILE_NAME_NORMALIZED);
    if (n > 0 && n < 2048) s.file.assign(name, n);
    sent.push_back(s);
    return answer;
}

struct Recording {
    Recording() {
        sent.clear();
        answer = TRUE;
        platform::win::fsControlHook = record;
    }
    ~Recording() { platform::win::fsControlHook = nullptr; }
};

bool endsWith(const std::wstring& s, const std::wstring& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(WinSparseFile, MarkedOnceEmptiedAndBeforeItsLength) {
    WinTempDir dir;
    dir.write("target.bin", "bytes of an older download");
    {
        Recording rec;
        auto f = platform::createSparse(dir.path("target.bin"));
        ASSERT_TRUE(f);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].code, static_cast<DWORD>(FSCTL_SET_SPARSE));
        EXPECT_TRUE(sent[0].setSparse);
        EXPECT_EQ(sent[0].inSize, sizeof(FILE_SET_SPARSE_BUFFER));
        EXPECT_EQ(sent[0].sizeAtCall, 0);
        EXPECT_TRUE(endsWith(sent[0].file, L"\\target.bin")) << platform::win::narrow(sent[0].file);
        EXPECT_TRUE(platform::setFileLength(*f, 8 << 20));
        f->reset();

        // Files written from the start are left ordinary.
        auto plain = platform::createEmpty(dir.path("plain.bin"));
        ASSERT_TRUE(plain);
        plain->reset();
        EXPECT_EQ(sent.size(), 1u);
    }
    EXPECT_EQ(platform::fileSize(dir.path("target.bin")).valueOr(-1), 8 << 20);
}

TEST(WinSparseFile, VolumeWithoutSparseFilesStillGetsTheFile) {
    WinTempDir dir;
    Recording rec;
    answer = FALSE;  // what FAT32 and exFAT answer
    auto f = platform::createSparse(dir.path("target.bin"));
    ASSERT_TRUE(f);
    EXPECT_TRUE(platform::setFileLength(*f, 1 << 20));
    EXPECT_TRUE(platform::writeAt(*f, "end", 3, (1 << 20) - 3));
    f->reset();
    EXPECT_EQ(dir.read("target.bin").substr((1 << 20) - 3), "end");
}

TEST(WinSparseFile, TheSystemKeepsTheMark) {
    WinTempDir dir;
    auto f = platform::createSparse(dir.path("target.bin"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(platform::setFileLength(*f, 64 << 20));
    ASSERT_TRUE(platform::writeAt(*f, "far", 3, (64 << 20) - 3));
    FILE_BASIC_INFO info{};
    bool read = GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(f->get()), FileBasicInfo, &info, sizeof info);
    f->reset();
    ASSERT_TRUE(read);
    if (!(info.FileAttributes & FILE_ATTRIBUTE_SPARSE_FILE) && underWine())
        GTEST_SKIP() << "wine answers FSCTL_SET_SPARSE with success and never sets FILE_ATTRIBUTE_SPARSE_FILE";
    EXPECT_TRUE(info.FileAttributes & FILE_ATTRIBUTE_SPARSE_FILE);
}
