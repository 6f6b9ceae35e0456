#!/usr/bin/env bash
# Installs the .deb that scripts/package built with apt, starts the program from its desktop entry, sees the
# sign-in screen, and removes the package again, leaving none of its files behind.
# Runs only with ZENTROVA_PACKAGE_TESTS=1, as root (or with password-less sudo) where apt is available.
set -uo pipefail
. "$(dirname "$0")/common.sh"
command -v apt-get >/dev/null || skip "no apt"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || skip "needs root or password-less sudo"
    SUDO="sudo -n"
fi
DEB="$(ls "$OUT_DIR"/zentrova_*.deb 2>/dev/null | head -n1)"
[ -n "$DEB" ] || skip "no package in $OUT_DIR (run scripts/package first)"
dpkg-query -W -f='${Status}' zentrova 2>/dev/null | grep -q "install ok installed" &&
    skip "zentrova is already installed on this machine; not touching it"

fail() { echo "FAIL: $*"; $SUDO apt-get remove -y -qq zentrova >/dev/null 2>&1; exit 1; }

DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$DEB" || fail "apt could not install $DEB"
FILES="$(dpkg-query -L zentrova)"
ENTRY=/usr/share/applications/com.zentrova.desktop.desktop
for f in /usr/bin/zentrova "$ENTRY" /usr/share/metainfo/com.zentrova.desktop.metainfo.xml \
    /usr/share/icons/hicolor/48x48/apps/com.zentrova.desktop.png \
    /usr/share/icons/hicolor/scalable/apps/com.zentrova.desktop.svg; do
    grep -qxF "$f" <<<"$FILES" || fail "the package does not install $f"
done
# Every library the installed program needs came with the package's dependencies.
ldd /usr/bin/zentrova | grep -q "not found" && fail "unresolved libraries: $(ldd /usr/bin/zentrova | grep 'not found')"

# Started the way a desktop starts it: from the entry's Exec line.
if command -v gio >/dev/null; then
    gio launch "$ENTRY" || fail "gio could not start $ENTRY"
else
    EXEC="$(sed -n 's/^Exec=//p' "$ENTRY" | head -n1 | sed 's/ %[fFuUdDnNickvm]//g')"
    $EXEC &
fi
expect_sign_in || fail "the installed program did not show the sign-in screen"

DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y -qq zentrova || fail "apt could not remove zentrova"
dpkg-query -W -f='${Status}' zentrova 2>/dev/null | grep -q "install ok installed" && fail "still installed"
while read -r f; do
    [ -f "$f" ] && fail "$f is still there after removal"
done <<<"$FILES"
echo "PASS"
