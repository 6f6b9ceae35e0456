#!/usr/bin/env bash
# Unpacks the bundle that scripts/package built and starts it where the system's Qt cannot be loaded: in a
# mount namespace every Qt library and plugin folder of the system is covered up. The program must still
# reach the sign-in screen, with every Qt library it maps coming from the bundle.
# Runs only with ZENTROVA_PACKAGE_TESTS=1 and as root (for the mount namespace).
set -uo pipefail
. "$(dirname "$0")/common.sh"
[ "$(id -u)" -eq 0 ] || skip "needs root for a mount namespace"
command -v unshare >/dev/null || skip "no unshare"
BUNDLE="$(ls "$OUT_DIR"/zentrova-*-linux-*.tar.gz 2>/dev/null | head -n1)"
[ -n "$BUNDLE" ] || skip "no bundle in $OUT_DIR (run scripts/package first)"
tar -C "$WORK" -xzf "$BUNDLE" || { echo "FAIL: cannot unpack $BUNDLE"; exit 1; }
DIR="$(ls -d "$WORK"/zentrova-*-linux-*/)"

cat >"$WORK/run-hidden.sh" <<INNER
set -e
for lib in /usr/lib/*-linux-gnu/libQt6*.so.* /usr/lib/*-linux-gnu/libqt6keychain.so.* /usr/lib/*-linux-gnu/libqcoro6*.so.*; do
    [ -f "\$lib" ] && [ ! -L "\$lib" ] && mount --bind /dev/null "\$lib"
done
for dir in /usr/lib/*-linux-gnu/qt6; do mount -t tmpfs none "\$dir"; done
"${DIR}zentrova" &
pid=\$!
for i in \$(seq 1 100); do [ -f "$WORK/report.json" ] && break; sleep 0.1; done
grep -h 'libQt6\|/plugins/\|libqt6keychain' /proc/\$pid/maps 2>/dev/null | awk '{print \$6}' | sort -u >"$WORK/mapped.txt"
wait \$pid
INNER
unshare --mount --propagation private bash "$WORK/run-hidden.sh" || { echo "FAIL: the bundle did not run"; exit 1; }
expect_sign_in || exit 1
echo "Qt files mapped:"; cat "$WORK/mapped.txt"
[ -s "$WORK/mapped.txt" ] || { echo "FAIL: no Qt library was seen mapped"; exit 1; }
if grep -v "^$DIR" "$WORK/mapped.txt"; then
    echo "FAIL: the files above came from outside the bundle"; exit 1
fi
echo "PASS"
