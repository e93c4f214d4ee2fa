# Sourced by the bench scripts: figures over rounds and pinning to chosen cores.
#   median N...      the median (the lower middle of an even count)
#   range N...       "min-max"
#   summary N...     "median (min-max)"
#   ratio A B        "A / B" with two decimals and an x ("n/a" when B is 0)
#   pin_this_script "$@"   with CPUS set (e.g. CPUS=0,1), runs the script again pinned to those
#                    cores, with every program it starts: servers, clients and the tools compared
#   now_ns           wall clock in nanoseconds
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
range() { printf '%s\n' "$@" | sort -g | awk 'NR==1{lo=$1} {hi=$1} END {print lo "-" hi}'; }
summary() { echo "$(median "$@") ($(range "$@"))"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.2fx", a / b }'; }
pin_this_script() {
  if [ -n "${CPUS:-}" ] && [ -z "${OSKELI_BENCH_PINNED:-}" ]; then
    OSKELI_BENCH_PINNED=1 exec taskset -c "$CPUS" "$0" "$@"
  fi
}
now_ns() { date +%s%N; }
