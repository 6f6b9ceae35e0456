# Shared by the package tests: skip unless allowed, a throw-away home, and starting the program with a
# test-automation script that waits for the sign-in screen and closes the window.
SKIP=77
skip() { echo "SKIP: $*"; exit "$SKIP"; }
[ "${ZENTROVA_PACKAGE_TESTS:-}" = 1 ] || skip "set ZENTROVA_PACKAGE_TESTS=1 to run the package tests"
[ -n "${DISPLAY:-}" ] || skip "needs an X display (run through scripts/test)"
OUT_DIR="${ZENTROVA_PACKAGE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/out}"
WORK="$(mktemp -d)"
cleanup_work() { rm -rf "$WORK"; }
trap cleanup_work EXIT
export ZENTROVA_DATA_DIR="$WORK/data" QT_QPA_PLATFORM=xcb
# Nothing to sign in to: the address is a closed loopback port, the program shows the sign-in screen.
export ZENTROVA_API_BASE_URL="http://127.0.0.1:9/api/v1" ZENTROVA_UPDATE_FEED_URL="http://127.0.0.1:9/latest.json"
cat >"$WORK/script.json" <<JSON
{ "report": "$WORK/report.json", "steps": [ { "waitView": "sign-in" }, { "close": true } ] }
JSON
export ZENTROVA_TEST_AUTOMATION="$WORK/script.json"

# The process started with this run's script: found by its environment, never by its name.
program_pid() {
    local env
    for env in /proc/[0-9]*/environ; do
        if { tr '\0' '\n' <"$env"; } 2>/dev/null | grep -qxF "ZENTROVA_TEST_AUTOMATION=$WORK/script.json"; then
            env="${env#/proc/}"
            echo "${env%/environ}"
            return 0
        fi
    done
    return 1
}

# Waits until the report shows the sign-in screen with the wait done and the program has ended.
expect_sign_in() {
    local pid="" i
    for i in $(seq 1 300); do
        [ -n "$pid" ] || pid="$(program_pid || true)"
        if [ -f "$WORK/report.json" ] && /usr/bin/python3 - "$WORK/report.json" <<'PY'; then
import json, sys
r = json.load(open(sys.argv[1]))
sys.exit(0 if r.get("stepsDone", 0) >= 1 and r.get("view") == "sign-in" and not r.get("failure") else 1)
PY
            break
        fi
        sleep 0.1
    done
    [ -f "$WORK/report.json" ] || { echo "FAIL: the program wrote no report"; return 1; }
    cat "$WORK/report.json"; echo
    /usr/bin/python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); sys.exit(0 if r.get("view")=="sign-in" else 1)' \
        "$WORK/report.json" || { echo "FAIL: the sign-in screen was not shown"; return 1; }
    [ -n "$pid" ] || return 0
    for i in $(seq 1 100); do
        [ -d "/proc/$pid" ] || return 0
        sleep 0.1
    done
    echo "FAIL: the program did not close"; kill "$pid" 2>/dev/null; return 1
}
