# Sourced by the system-call checks: small_tree FOLDER makes 20 folders of 15 small text files
# below FOLDER and sets `files` to their count.
small_tree() {
  files=0
  for d in $(seq 1 20); do
    mkdir -p "$1/d$d"
    for f in $(seq 1 15); do echo "$d $f" > "$1/d$d/f$f.txt"; files=$((files + 1)); done
  done
}
