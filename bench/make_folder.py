#!/usr/bin/env python3
"""Builds a bench folder: COUNT entries, about one in fifty a sub-folder, files of mixed sizes
(sparse, so a million entries need little disk), mixed names and times."""
import os
import random
import sys

def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_folder.py FOLDER COUNT")
    folder, count = sys.argv[1], int(sys.argv[2])
    os.makedirs(folder, exist_ok=True)
    rnd = random.Random(42)
    exts = [".txt", ".jpg", ".mp4", ".PDF", ".tar.gz", "", ".docx", ".Mp3"]
    words = ["report", "Photo", "song", "Ärger", "video", "notes", "Backup", "data", "ŞEHİR", "x"]
    for i in range(count):
        name = f"{rnd.choice(words)}_{i:07d}{rnd.choice(exts)}"
        path = os.path.join(folder, name)
        if i % 50 == 0:
            os.mkdir(path)
        else:
            with open(path, "wb") as f:
                size = rnd.choice([0, 1, 100, 4096, 65536, 1 << 20, 50 << 20])
                if size:
                    f.truncate(size)
        t = rnd.randint(0, 1_800_000_000)
        os.utime(path, (t, t), follow_symlinks=False)

if __name__ == "__main__":
    main()
