#!/usr/bin/env bash
# Runs the zip cases of unit_tests.exe under wine with another ANSI code page than the default:
# wine takes it from the Unix locale (ru_RU: 1251, ja_JP: 932). The locale is made here in a folder
# of its own, in UTF-8, so that file names on the Linux side stay UTF-8.
# Usage: ansi_code_page.sh UNIT_TESTS_EXE LANGUAGE CODE_PAGE   (e.g. ru_RU 1251)
set -euo pipefail
exe="$1" language="$2" codepage="$3"
locales=$(mktemp -d)
trap 'rm -rf "$locales"' EXIT
localedef -i "$language" -f UTF-8 "$locales/$language.UTF-8" >/dev/null 2>&1 || true
[[ -d "$locales/$language.UTF-8" ]] || { echo "localedef could not make $language.UTF-8"; exit 1; }
LOCPATH="$locales" LC_ALL="$language.UTF-8" OSKELI_EXPECT_ACP="$codepage" \
  wine "$exe" --gtest_filter='WinZip.*' </dev/null
