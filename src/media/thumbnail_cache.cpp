#include "media/thumbnail_cache.h"

#include "media/png_text.h"
#include "media/video_thumbnail.h"
#include "platform/atomic_file.h"
#include "platform/digest.h"
#include "platform/file_io.h"
#include "platform/item_status.h"
#include "platform/picture_thumbnail.h"
#include "platform/tree.h"
#include "util/base64.h"

namespace media {

namespace {

using platform::NativePath;

constexpr ThumbnailBucket kBuckets[] = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};
// Entries are small pictures; anything larger is not one of them.
constexpr int64_t kMaxEntryBytes = int64_t{16} << 20;

bool isCurrent(const std::string& entry, const std::string& uri, const std::string& mtime) {
    return pngTextField(entry, "Thumb::URI") == uri && pngTextField(entry, "Thumb::MTime") == mtime;
}

// Whether `path` lies inside `folder` (both real paths).
bool isInside(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
    return path[folder.size()] == '/' || path[folder.size()] == '\\' || folder.back() == '/' || folder.back() == '\\';
}

void store(const NativePath& folder, const std::string& name, const std::string& png) {
    if (!platform::createFolders(folder)) return;
    platform::ignoreFailure(platform::writeFileAtomic(folder / name, png, false, platform::FileAccess::ownerOnly),
                            "an unsaved thumbnail is made again when next shown");
}

}  // namespace

ThumbnailBucket bucketFor(int pixels) {
    for (const ThumbnailBucket& b : kBuckets)
        if (pixels <= b.size) return b;
    return kBuckets[std::size(kBuckets) - 1];
}

std::string cacheEntryName(std::string_view uri) {
    platform::Hasher md5(platform::DigestKind::md5);
    md5.update(uri.data(), uri.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name;
    for (unsigned char c : md5.finish()) {
        name += kHex[c >> 4];
        name += kHex[c & 15];
    }
    return name + ".png";
}

platform::Result<std::string> cachedThumbnail(const NativePath& cacheRoot, const NativePath& picture, int pixels) {
    if (!platform::hasPictureThumbnails()) return std::errc::not_supported;
    auto status = platform::itemStatus(picture, platform::FollowLinks::Yes);
    if (!status) return status.error();
    if (status->type != platform::ItemType::File) return std::errc::invalid_argument;
    auto real = platform::realPath(picture);
    if (!real) return real.error();
    auto uri = platform::thumbnailUri(*real);
    if (!uri) return uri.error();
    const std::string mtime = std::to_string(status->mtime);
    const ThumbnailBucket bucket = bucketFor(pixels);
    const std::string name = cacheEntryName(*uri);

    auto realRoot = platform::realPath(cacheRoot);
    const bool keep = !cacheRoot.empty() && !(realRoot && isInside(real->text(), realRoot->text()));
    const NativePath folder = cacheRoot / std::string(bucket.folder);
    const NativePath failFolder = cacheRoot / std::string(kFailFolder);
    if (keep) {
        auto entry = platform::readWholeFile(folder / name, kMaxEntryBytes);
        if (entry && isCurrent(*entry, *uri, mtime)) return std::move(*entry);
        auto failed = platform::readWholeFile(failFolder / name, kMaxEntryBytes);
        if (failed && isCurrent(*failed, *uri, mtime)) return std::errc::invalid_argument;
    }
    // A file that cannot be read says nothing about the picture: it gets no fail entry.
    auto opened = platform::openRegularForRead(*real);
    if (!opened) return opened.error();
    opened->handle.reset();

    const platform::PngText text{{"Thumb::URI", *uri},
                                 {"Thumb::MTime", mtime},
                                 {"Thumb::Size", std::to_string(status->size)},
                                 {"Software", "Oskeli File Explorer"}};
    auto png = isVideoName(*real) ? videoFramePng(*real, bucket.size, text)
                                  : platform::pictureThumbnailPng(*real, bucket.size, text);
    if (png) {
        if (keep) store(folder, name, *png);
        return png;
    }
    if (png.error() == std::errc::invalid_argument && keep) {
        if (auto placeholder = platform::placeholderPng(text)) store(failFolder, name, *placeholder);
    }
    return png.error();
}

std::string thumbnailDataUrl(const NativePath& picture, int pixels) {
    auto png = cachedThumbnail(platform::thumbnailCacheFolder().valueOr({}), picture, pixels);
    return png ? "data:image/png;base64," + util::base64Encode(*png) : std::string();
}

}  // namespace media
