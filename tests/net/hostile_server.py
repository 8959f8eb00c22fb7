#!/usr/bin/env python3
"""A hostile HTTP server on loopback for the network features' tests. It prints the port it listens on
(a free one unless --port is given) and then treats every connection as MODE says:

  silent       accepts, reads, never answers and never closes
  drip         answers one byte a second, forever
  never_close  answers headers and a little text, then neither sends nor closes
  gigabyte     answers headers and 1 GB of text as fast as the client takes it
  random       answers 48 KB of random bytes, NULs among them, then closes
  long_line    answers a 15 MB line without a line end, then closes
  mid_headers  closes in the middle of the headers
"""
import argparse
import os
import random
import socket
import sys
import threading
import time

HEADERS = b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        piece = conn.recv(4096)
        if not piece:
            return False
        data += piece
    return True


def hold(conn):
    """Keeps the connection open, reading whatever comes, until the client goes."""
    while conn.recv(4096):
        pass


def serve(conn, mode, rng):
    try:
        if not read_request(conn):
            return
        if mode == "silent":
            hold(conn)
        elif mode == "drip":
            for byte in HEADERS + b"x" * 100000:
                conn.sendall(bytes([byte]))
                time.sleep(1)
        elif mode == "never_close":
            conn.sendall(HEADERS + b"<html><body>Partly")
            hold(conn)
        elif mode == "gigabyte":
            conn.sendall(HEADERS)
            chunk = b"x" * 65536
            for _ in range(1024 * 1024 * 1024 // len(chunk)):
                conn.sendall(chunk)
        elif mode == "random":
            conn.sendall(bytes(rng.getrandbits(8) if i % 7 else 0 for i in range(48 * 1024)))
        elif mode == "long_line":
            conn.sendall(HEADERS)
            chunk = b"y" * 65536
            for _ in range(15 * 1024 * 1024 // len(chunk)):
                conn.sendall(chunk)
        elif mode == "mid_headers":
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: te")
    except OSError:
        pass  # the client gave up: what a hostile server wants
    finally:
        conn.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["silent", "drip", "never_close", "gigabyte", "random", "long_line",
                                         "mid_headers"])
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    rng = random.Random(int.from_bytes(os.urandom(4), "little"))
    # Ends with its parent: stdin closes when the test that started it goes.
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, args.mode, rng), daemon=True).start()


if __name__ == "__main__":
    main()
