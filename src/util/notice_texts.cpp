#include "util/notices.h"

#include <atomic>
#include <iterator>

namespace util {

namespace {

struct Wording {
    Notice notice;
    const char* english;
    const char* persian;
};

// In the enum's order (checked below).
constexpr Wording kWordings[] = {
    {Notice::ProtectedFromDelete, "Cannot delete {0} \u2014 drives and the home folder are protected",
     "حذف {0} ممکن نیست \u2014 درایوها و پوشه\u200cی خانه محافظت می\u200cشوند"},
    {Notice::ProtectedFromRename, "Cannot rename {0} \u2014 drives and the home folder are protected",
     "تغییر نام {0} ممکن نیست \u2014 درایوها و پوشه\u200cی خانه محافظت می\u200cشوند"},
    {Notice::ProtectedFromMove, "Cannot move {0} \u2014 drives and the home folder are protected",
     "جابه\u200cجایی {0} ممکن نیست \u2014 درایوها و پوشه\u200cی خانه محافظت می\u200cشوند"},
    {Notice::FileNotFound, "File not found", "فایل پیدا نشد"},
    {Notice::NothingToCompress, "Nothing to compress", "چیزی برای فشرده\u200cسازی نیست"},
    {Notice::Compressing, "Compressing\u2026", "در حال فشرده\u200cسازی\u2026"},
    {Notice::Extracting, "Extracting\u2026", "در حال استخراج\u2026"},
    {Notice::ArchiveCreated, "Archive created: {0}", "آرشیو ساخته شد: {0}"},
    {Notice::ExtractedTo, "Extracted to {0}", "در {0} استخراج شد"},
    {Notice::CompressFailed, "Compress failed: {0}", "فشرده\u200cسازی انجام نشد: {0}"},
    {Notice::ExtractFailed, "Extract failed: {0}", "استخراج انجام نشد: {0}"},
    {Notice::FormatNotWritable, "Archives of this format cannot be made here",
     "آرشیو با این قالب اینجا ساخته نمی\u200cشود"},
    {Notice::NotAZipFile, "Not a zip file", "فایل zip نیست"},
    {Notice::NotAnArchive, "Not an archive", "آرشیو نیست"},
    {Notice::JobCancelled, "Cancelled", "لغو شد"},
    {Notice::CompressCancelled, "Compression cancelled: no archive was made",
     "فشرده\u200cسازی لغو شد: آرشیوی ساخته نشد"},
    {Notice::ExtractCancelled, "Extraction cancelled: nothing was written", "استخراج لغو شد: چیزی نوشته نشد"},
    {Notice::CopiedTo, "Copied to {0}", "در {0} کپی شد"},
    {Notice::CopyFailed, "Copy failed: {0}", "کپی انجام نشد: {0}"},
    {Notice::CopyCancelled, "Copy cancelled: nothing was written", "کپی لغو شد: چیزی نوشته نشد"},
    {Notice::OneArchiveFolderAtOnce, "Only entries of one archive folder can be copied at once",
     "فقط موارد یک پوشه\u200cی آرشیو را می\u200cتوان یک\u200cجا کپی کرد"},
    {Notice::NoSecretStoreForLogin, "The login could not be kept: the system has no secret store",
     "ورود نگه داشته نشد: سیستم انبار رمزها ندارد"},
    {Notice::NoSecretStoreForProxy, "The proxy password could not be kept: the system has no secret store",
     "گذرواژه\u200cی پروکسی نگه داشته نشد: سیستم انبار رمزها ندارد"},
    {Notice::RestoreFromUnknownPlace, "Could not restore {0}: the place it was deleted from is unknown",
     "بازیابی {0} ممکن نشد: جایی که از آن حذف شده نامعلوم است"},
    {Notice::RestorePlaceNotFreed, "Could not restore {0}: the item in its place could not be moved to the Recycle Bin",
     "بازیابی {0} ممکن نشد: موردی که جای آن را گرفته به سطل بازیافت منتقل نشد"},
    {Notice::RestoreToOtherDrive, "Could not restore {0}: its place is not on the drive it was deleted from",
     "بازیابی {0} ممکن نشد: جای آن روی درایوی که از آن حذف شده نیست"},
    {Notice::RestoreFailed, "Could not restore {0}", "بازیابی {0} ممکن نشد"},
    {Notice::FileChangedOnServer, "The file changed on the server; downloading it again",
     "فایل روی سرور تغییر کرده است؛ دوباره دانلود می\u200cشود"},
    {Notice::NoRoomForDownload, "Not enough disk space for {0}: {1} MB needed, {2} MB free",
     "فضای دیسک برای {0} کافی نیست: {1} مگابایت لازم است، {2} مگابایت آزاد است"},
    {Notice::DownloadNotRecycled, "Delete failed: the file could not be moved to the Recycle Bin",
     "حذف انجام نشد: فایل به سطل بازیافت منتقل نشد"},
    {Notice::DriveRootDownload, "Cannot save to drive root, using Downloads folder.",
     "ذخیره در ریشه\u200cی درایو ممکن نیست؛ پوشه\u200cی دانلودها به کار می\u200cرود."},
    {Notice::DownloadFolderBadName, "Cannot create download folder: invalid file name",
     "ساختن پوشه\u200cی دانلود ممکن نیست: نام فایل نامعتبر است"},
    {Notice::DownloadFolderFailed, "Cannot create download folder: {0}", "ساختن پوشه\u200cی دانلود ممکن نیست: {0}"},
    {Notice::NoFreeDownloadName, "Cannot create download file: no free file name",
     "ساختن فایل دانلود ممکن نیست: هیچ نام آزادی نماند"},
    {Notice::InvalidUpdateUrl, "Invalid update URL.", "نشانی به\u200cروزرسانی نامعتبر است."},
    {Notice::OpeningDownloadPage, "Opening the download page in your browser\u2026",
     "صفحه\u200cی دانلود در مرورگر شما باز می\u200cشود\u2026"},
    {Notice::UpdateDownloadStarted, "Update download started \u2014 see the Downloads view.",
     "دانلود به\u200cروزرسانی آغاز شد \u2014 نمای دانلودها را ببینید."},
    {Notice::ChecksumNotKnown, "The checksum is not a SHA-256, SHA-1 or MD5 value",
     "چک\u200cسام یک مقدار SHA-256، SHA-1 یا MD5 نیست"},
    {Notice::NoTerminal, "No terminal program was found to open this folder in",
     "هیچ برنامه\u200cی ترمینالی برای باز کردن این پوشه پیدا نشد"},
    {Notice::WindowsStillOpening, "Several new windows are still opening \u2014 wait for them before opening another",
     "چند پنجره\u200cی جدید هنوز در حال باز شدن\u200cاند \u2014 پیش از باز کردن پنجره\u200cای دیگر صبر کنید"},
    {Notice::PasteRecovered, "A paste was interrupted; the items it had set aside are back: {0}",
     "یک جای\u200cگذاری نیمه\u200cکاره ماند؛ مواردی که کنار گذاشته بود برگشتند: {0}"},
    {Notice::MoreNames, "{0} and {1} more", "{0} و {1} مورد دیگر"},
};

constexpr bool inEnumOrder() {
    for (size_t i = 0; i < std::size(kWordings); ++i)
        if (static_cast<size_t>(kWordings[i].notice) != i) return false;
    return static_cast<size_t>(Notice::MoreNames) + 1 == std::size(kWordings);
}
static_assert(inEnumOrder(), "every notice has one wording, in the enum's order");

std::atomic<Language> current{Language::English};

}  // namespace

void setNoticeLanguage(std::string_view code) {
    if (code == "en") current = Language::English;
    else if (code == "fa")
        current = Language::Persian;
}

Language noticeLanguage() { return current; }

std::string noticeText(Notice notice, Language language, std::initializer_list<std::string_view> facts) {
    const Wording& w = kWordings[static_cast<size_t>(notice)];
    std::string_view pattern = language == Language::Persian ? w.persian : w.english;
    std::string out;
    out.reserve(pattern.size() + 32);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const size_t n =
            i + 2 < pattern.size() && pattern[i] == '{' && pattern[i + 2] == '}' ? pattern[i + 1] - '0' : 10;
        if (n < facts.size()) {
            out += facts.begin()[n];
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string nameList(const std::vector<std::string>& names, size_t shown, Language language) {
    const bool persian = language == Language::Persian;
    std::string out;
    for (size_t i = 0; i < names.size() && i < shown; ++i) {
        if (i) out += persian ? "\u060c " : ", ";
        out += persian ? "\u00ab" : "\u201c";
        out += names[i];
        out += persian ? "\u00bb" : "\u201d";
    }
    if (names.size() <= shown) return out;
    return noticeText(Notice::MoreNames, language, {out, std::to_string(names.size() - shown)});
}

std::string restoredItemsNotice(const std::vector<std::string>& restored, Language language) {
    if (restored.empty()) return "";
    return noticeText(Notice::PasteRecovered, language, {nameList(restored, 3, language)});
}

}  // namespace util
