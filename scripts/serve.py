#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 only, for `make serve`: python3 scripts/serve.py FOLDER PORT.

The port is bound before the address is announced, so the line printed is the address served.
Every problem (a port that is no port, one already in use, a folder that is not there) is one
line on stderr and status 1. `.wasm` goes out as application/wasm, which streaming compilation
needs.
"""
import functools
import http.server
import os
import sys

ADDRESS = "127.0.0.1"


def fail(problem):
    print(f"serve.py: {problem}", file=sys.stderr)
    return 1


def main(argv):
    if len(argv) != 3:
        return fail("usage: serve.py FOLDER PORT")
    folder, port_text = argv[1], argv[2]
    if not os.path.isdir(folder):
        return fail(f"no folder {folder} to serve (make web builds it)")
    if not port_text.isdigit() or not 1 <= int(port_text) <= 65535:
        return fail(f'PORT "{port_text}" is not a port number from 1 to 65535')
    port = int(port_text)

    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = {
            **http.server.SimpleHTTPRequestHandler.extensions_map,
            ".wasm": "application/wasm",
        }

    try:
        server = http.server.ThreadingHTTPServer(
            (ADDRESS, port), functools.partial(Handler, directory=folder))
    except OSError as error:
        return fail(f"cannot listen on {ADDRESS}:{port}: {error.strerror}")
    with server:
        print(f"Serving {folder} at http://{ADDRESS}:{port}/ (open it in a browser; Ctrl+C stops)",
              flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
