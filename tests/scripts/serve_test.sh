#!/usr/bin/env bash
# scripts/serve.py, which `make serve` runs on the page folder with its PORT: a port that is no port, one out of range, one in use
# and a folder that is not there each give one line naming the problem and status 1, with
# nothing announced; a good port is announced once it is listened on, on 127.0.0.1 alone, and
# serves the folder, .wasm as application/wasm.
#   serve_test.sh SOURCE_DIR
set -euo pipefail
serve=$1/scripts/serve.py

workdir=$(mktemp -d)
server=
cleanup() {
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
    if [ -n "${holder:-}" ]; then kill "$holder" 2>/dev/null || true; fi
    rm -rf "$workdir"
}
trap cleanup EXIT
mkdir "$workdir/page"
echo '<!doctype html><title>page</title>' >"$workdir/page/index.html"
printf '\0asm\1\0\0\0' >"$workdir/page/index.wasm"

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# A port held by another listener for the in-use case.
busy=$(free_port)
python3 -c "
import socket, time
s = socket.socket(); s.bind(('127.0.0.1', $busy)); s.listen(); print('ready', flush=True)
time.sleep(120)" >"$workdir/holder.out" &
holder=$!
for _ in $(seq 100); do grep -q ready "$workdir/holder.out" && break; sleep 0.1; done

failures=0
if [ "$(make -s -n -C "$1" serve PORT=8123 | tail -n 1)" != "python3 scripts/serve.py build-web/page 8123" ]; then
    echo "FAIL: make serve does not end in serving build-web/page on its PORT:" >&2
    make -s -n -C "$1" serve PORT=8123 >&2
    failures=$((failures + 1))
fi
expect_refusal() {
    local folder=$1 port=$2 pattern=$3 status=0
    timeout 10 python3 "$serve" "$folder" "$port" >"$workdir/out" 2>"$workdir/err" || status=$?
    if [ "$status" -ne 1 ] || [ -s "$workdir/out" ] || [ "$(wc -l <"$workdir/err")" -ne 1 ] ||
        ! grep -Eq "$pattern" "$workdir/err"; then
        echo "FAIL: folder $folder, port $port: status $status, stdout:" >&2
        cat "$workdir/out" >&2
        echo "stderr (wanted one line matching $pattern):" >&2
        cat "$workdir/err" >&2
        failures=$((failures + 1))
    fi
}
expect_refusal "$workdir/page" 99999 'PORT "99999" is not a port number from 1 to 65535'
expect_refusal "$workdir/page" abc 'PORT "abc" is not a port number'
expect_refusal "$workdir/page" -1 'PORT "-1" is not a port number'
expect_refusal "$workdir/page" 0 'PORT "0" is not a port number'
expect_refusal "$workdir/page" "$busy" "cannot listen on 127.0.0.1:$busy: Address already in use"
expect_refusal "$workdir/missing" 8000 "no folder .*missing to serve"

# A good port: the announcement names it, and it is listened on already when announced.
port=$(free_port)
python3 "$serve" "$workdir/page" "$port" >"$workdir/out" 2>"$workdir/err" &
server=$!
for _ in $(seq 100); do [ -s "$workdir/out" ] && break; sleep 0.1; done
if ! grep -qx "Serving $workdir/page at http://127.0.0.1:$port/ (open it in a browser; Ctrl+C stops)" \
    "$workdir/out"; then
    echo "FAIL: the announcement:" >&2
    cat "$workdir/out" "$workdir/err" >&2
    failures=$((failures + 1))
fi
if ! python3 - "$port" <<'CHECK'
import sys, urllib.request
port = int(sys.argv[1])
# Listening on the loopback address alone: /proc/net/tcp lists it as 0100007F, state 0A.
listening = [line.split() for line in open("/proc/net/tcp").read().splitlines()[1:]]
addresses = {fields[1] for fields in listening if fields[3] == "0A" and
             int(fields[1].split(":")[1], 16) == port}
assert addresses == {"0100007F:%04X" % port}, addresses
with urllib.request.urlopen(f"http://127.0.0.1:{port}/index.wasm") as response:
    assert response.headers["Content-Type"] == "application/wasm", response.headers["Content-Type"]
    assert response.read() == b"\0asm\1\0\0\0"
with urllib.request.urlopen(f"http://127.0.0.1:{port}/") as response:
    assert b"<title>page</title>" in response.read()
CHECK
then
    echo "FAIL: serving on 127.0.0.1:$port" >&2
    failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "serve.py: every refusal said in one line, the good port served on 127.0.0.1"
