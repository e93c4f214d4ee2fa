#pragma once
// A small ext4 volume mounted from an image file for the lifetime of a test: a real second volume
// with its own trash. Needs root, mkfs.ext4 and loop devices; `ok` is false where they are missing.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

struct LoopVolume {
    std::filesystem::path image, mountPoint;
    bool ok = false;
    LoopVolume() {
        if (::geteuid() != 0) return;
        std::string tmpl = (std::filesystem::temp_directory_path() / "oskeli-vol-XXXXXX").string();
        mountPoint = mkdtemp(tmpl.data());
        image = mountPoint.string() + ".img";
        std::string cmd = "truncate -s 32M '" + image.string() + "' && mkfs.ext4 -q -F '" + image.string() +
                          "' >/dev/null 2>&1 && mount -o loop '" + image.string() + "' '" + mountPoint.string() + "' 2>/dev/null";
        ok = std::system(cmd.c_str()) == 0;
    }
    ~LoopVolume() {
        if (ok) std::system(("umount '" + mountPoint.string() + "'").c_str());
        std::error_code ec;
        std::filesystem::remove(mountPoint, ec);
        std::filesystem::remove(image, ec);
    }
};
