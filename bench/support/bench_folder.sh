# Sourced by the benches: make_bench_folder FOLDER COUNT builds bench/make_folder.py's folder of
# COUNT entries at FOLDER once, and keeps it for later runs.
make_bench_folder() {
  local folder=$1 count=$2
  [ -f "$folder/.complete" ] && return 0
  echo "building $folder ($count entries)"
  rm -rf "$folder"
  python3 bench/make_folder.py "$folder" "$count"
  touch "$folder/.complete"
}
