#!/usr/bin/env bash
# Builds (once) the 10,000-file bench tree: 100 folders of 100 random files of 200 to 16,000
# bytes, every third one a level deeper. Sourced by the bench scripts: make_tree FOLDER
make_tree() {
  local tree=$1
  [ -f "$tree/.complete" ] && return 0
  echo "building $tree"
  rm -rf "$tree"
  python3 - "$tree" <<'PY'
import os, random, sys
root = sys.argv[1]
rnd = random.Random(7)
for d in range(100):
    folder = os.path.join(root, f"dir{d:03d}", "inner" if d % 3 == 0 else "")
    os.makedirs(folder, exist_ok=True)
    for f in range(100):
        with open(os.path.join(folder, f"file{f:03d}.dat"), "wb") as out:
            out.write(rnd.randbytes(rnd.randint(200, 16000)))
PY
  touch "$tree/.complete"
}
