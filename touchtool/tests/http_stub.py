#!/usr/bin/env python3
"""An HTTP server for the tkcore tests: serves the files of a folder on 127.0.0.1 (doubled slashes
of a path count as one), writes its port to a file, logs each request's path and agent, and stops
by itself after its lifetime.

Usage: http_stub.py FOLDER PORT_FILE LOG_FILE [LIFETIME_SECONDS]"""
import http.server
import os
import re
import sys
import time


def main():
    folder, port_file, log_file = sys.argv[1:4]
    lifetime = float(sys.argv[4]) if len(sys.argv) > 4 else 60.0

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            with open(log_file, "a") as log:
                log.write("%s %s\n" % (self.path, self.headers.get("User-Agent", "")))
            name = os.path.join(folder, re.sub("/+", "/", self.path).lstrip("/"))
            if not os.path.isfile(name):
                self.send_error(404)
                return
            with open(name, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    server.timeout = 0.2
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    end = time.monotonic() + lifetime
    while time.monotonic() < end:
        server.handle_request()


if __name__ == "__main__":
    main()
