#!/usr/bin/env python3
"""A local HTTPS server for the update check's tests, on 127.0.0.1 only.

usage: update_server.py CERT KEY MODE [REPLY_FILE]
MODE "reply" answers every GET with the file's bytes; "silent" accepts
connections and never answers. The chosen port is printed on the first line.
"""
import http.server
import socket
import ssl
import sys
import time

cert, key, mode = sys.argv[1:4]
reply = open(sys.argv[4], "rb").read() if len(sys.argv) > 4 else b""

if mode == "silent":
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(8)
    print(s.getsockname()[1], flush=True)
    held = []
    while True:
        conn, _ = s.accept()
        held.append(conn)

class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass

server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
