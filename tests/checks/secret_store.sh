#!/usr/bin/env bash
# The secret store's unit tests against a real Secret Service: GNOME Keyring in a D-Bus session
# of its own, its login keyring unlocked with a throwaway password, a throwaway home for its files.
set -euo pipefail
tests="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home" dbus-run-session -- bash -c '
  echo -n throwaway | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  exec "$0" --gtest_filter="SecretStore.*:KeptLogin.*"' "$tests" 2>&1 | tee "$home/out" | grep -v "Failed to set fd limit"
grep -q "\[  PASSED  \] 2 tests" "$home/out" && ! grep -q SKIPPED "$home/out"
