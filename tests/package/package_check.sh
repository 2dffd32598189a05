#!/usr/bin/env bash
# Builds the Debian package from a Release build folder, runs lintian on it,
# installs it on this machine with apt-get, plays the installed demo
# headless, validates the installed desktop entry and AppStream metadata,
# then removes it and checks that nothing of it is left.
#
#   tests/package/package_check.sh BUILD_DIR
#
# It installs a package system-wide, so the test command runs it last, after
# every other test. Needs root or sudo. A velquorin package already
# installed here (the player's own) is left alone: the install part is then
# skipped, and said so.
set -euo pipefail
cd "$(dirname "$0")/../.."
say() { echo "package-check: $*" >&2; }
fail() {
  say "FAILED: $*"
  exit 1
}

dir=${1:?usage: $0 BUILD_DIR}
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

deb=$(./scripts/package.sh "$dir")
version=$(dpkg-deb -f "$deb" Version)
changelog_version=$(sed -n '1s/^velquorin (\([^)]*\)).*/\1/p' packaging/changelog)
[ "$changelog_version" = "$version" ] ||
  fail "packaging/changelog starts at $changelog_version, the package is $version: add an entry"
grep -q "<release version=\"$version\"" data/org.velquorin.velquorin.metainfo.xml ||
  fail "the AppStream metadata has no <release> for $version"

say "lintian on $(basename "$deb") (no errors or warnings allowed)"
lintian_status=0
lintian_out=$(lintian --fail-on error,warning --info "$deb" 2>&1) || lintian_status=$?
lintian_out=$(grep -v 'running with root privileges' <<<"$lintian_out" || true)
[ "$lintian_status" -eq 0 ] || fail "lintian: $lintian_out"
[ -z "$lintian_out" ] || echo "$lintian_out" >&2

if dpkg-query -W -f='${db:Status-Abbrev}' velquorin 2>/dev/null | grep -q '^ii'; then
  say "velquorin is installed on this machine already: not installing over it (lintian passed)"
  exit 0
fi

work=$(mktemp -d)
chmod 0755 "$work"
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -qq remove -y velquorin >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

say "installing it with apt-get install ./$(basename "$deb")"
cp "$deb" "$work/"
installed=1
(cd "$work" && "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q install -y ./"$(basename "$deb")") \
  >"$work/apt.log" 2>&1 || {
  cat "$work/apt.log" >&2
  fail "apt-get install"
}
dpkg-query -L velquorin >"$work/files"

say "the installed program, its manual pages and its files"
[ "$(command -v velquorin)" = /usr/bin/velquorin ] || fail "velquorin is not /usr/bin/velquorin on the PATH"
[ "$(velquorin --version)" = "velquorin $version" ] || fail "velquorin --version says '$(velquorin --version)'"
velq_scramble --help >/dev/null || fail "velq_scramble --help"
for page in velquorin velq_scramble; do
  [ "$(man -w "$page")" = "/usr/share/man/man6/$page.6.gz" ] || fail "man -w $page: '$(man -w "$page" 2>&1)'"
done
# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}'; }
for size in 16 22 24 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/velquorin.png
  [ -f "$icon" ] && [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "no ${size}-pixel icon at $icon"
done
[ -f /usr/share/icons/hicolor/scalable/apps/velquorin.svg ] || fail "no scalable icon"
[ -f /usr/share/bash-completion/completions/velquorin ] || fail "no bash completion"
desktop-file-validate /usr/share/applications/velquorin.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net /usr/share/metainfo/org.velquorin.velquorin.metainfo.xml >"$work/as.log" 2>&1 || {
  cat "$work/as.log" >&2
  fail "appstreamcli validate"
}

# The demo folder belongs to root; root could write into it, so the demo is
# played as an ordinary user, as a player would, whose saves go to the
# per-game folder under their own XDG_DATA_HOME.
say "playing the installed demo headless with its play-through, as an ordinary user"
player=()
if [ "$(id -u)" -eq 0 ]; then
  player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown nobody:nogroup "$work"
fi
status=0
(cd "$work" && "${player[@]}" env HOME="$work" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  XDG_RUNTIME_DIR= TMPDIR="$work" velquorin --headless \
  --input /usr/share/doc/velquorin/examples/demo/play-through.txt /usr/share/velquorin/demo) \
  >"$work/transcript" 2>"$work/stderr" || status=$?
[ "$status" -eq 0 ] || {
  tail -n 5 "$work/transcript" "$work/stderr" >&2
  fail "the installed demo exited with status $status"
}
tail -n 1 "$work/transcript" | grep -q ' exit: end$' || fail "the demo did not end: $(tail -n 1 "$work/transcript")"
ls "$work"/data/velquorin/demo-*/envdata >/dev/null 2>&1 ||
  fail "the demo's files are not in the per-game folder under XDG_DATA_HOME"
unexpected=$(find /usr/share/velquorin/demo -type f | grep -vxF -f "$work/files" || true)
[ -z "$unexpected" ] || fail "the demo wrote into its installed folder: $unexpected"

say "removing it with apt-get remove"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q remove -y velquorin >"$work/apt.log" 2>&1 || {
  cat "$work/apt.log" >&2
  fail "apt-get remove"
}
installed=0
! dpkg-query -W -f='${db:Status-Abbrev}' velquorin 2>/dev/null | grep -q '^[ir]' ||
  fail "dpkg still knows velquorin: $(dpkg-query -W -f='${db:Status-Abbrev}' velquorin)"
# Shared folders (/usr/bin, the icon theme's) stay; the package's own go.
left=$(while IFS= read -r path; do
  case $path in
    /usr/share/velquorin | /usr/share/doc/velquorin) ;;
    *) [ -d "$path" ] && continue ;;
  esac
  if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
done <"$work/files")
[ -z "$left" ] || fail "left after removal: $left"
say "passed: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB; the player's files stay in their own folders"
