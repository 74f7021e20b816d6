#!/usr/bin/env python3
"""Serves the browser version (build/web/site) on this machine.

  scripts/serve-web.py [--port 8080] [--lan] [--isolated] [--site DIR]

Only the site's own files are served: a path that leaves the site (also through a link), a
hidden file or folder (a name starting with a dot) and a `.gz` asked for by its own name are
not found; a path that cannot name a file (a NUL byte, a backslash, bad escapes) is a bad
request. A file with a `.gz` beside it (a plain file of the site, no link) is sent compressed
to a client whose Accept-Encoding takes gzip (by its q-values: `gzip;q=0` refuses it), with
its decoded size in X-Decoded-Length. Every answer carries an ETag (the file's size and time)
and asks the browser to revalidate, so an unchanged course loads from the browser's cache
after one small request a file.

Each connection has a thread of its own, and a connection that sends nothing for a while is
closed, so a slow or idle client never holds up the others; the number of connections is
bounded, for each client and in all. --lan listens on every interface so a phone on the same
network can open the printed address.

The page is not cross-origin isolated, as on any static host that sends no special headers.
--isolated adds the two headers that isolate it, where its sound shares a ring with the audio
worklet (web/sound-output.js); the offline copy's worker then runs in a process of its own.
"""
import argparse
import http.server
import os
import socket
import sys
import threading
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.wasm': 'application/wasm',
    '.png': 'image/png', '.ogg': 'audio/ogg', '.wav': 'audio/wav', '.ttf': 'font/ttf',
    '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
}

# Seconds a connection may stay silent (before a request, or between the requests of a kept
# connection), and how many connections may be open at once.
IDLE_SECONDS = 10
CONNECTIONS_PER_CLIENT = 24
CONNECTIONS = 256


class BadPath(Exception):
    """A request path that cannot name a file of any site."""


class Site:
    def __init__(self, root):
        self.root = os.path.realpath(root)

    def resolve(self, url_path):
        """The file for a request path, or None when the site holds no such file to serve.
        Raises BadPath for a path that cannot name a file."""
        path = url_path.split('?', 1)[0].split('#', 1)[0]
        if not path.startswith('/'):
            raise BadPath('the path must start with /')
        try:
            path = urllib.parse.unquote(path, errors='strict')
        except UnicodeDecodeError:
            raise BadPath('the path is not UTF-8') from None
        if '\0' in path or '\\' in path:
            raise BadPath('the path holds a NUL byte or a backslash')
        if path.endswith('/'):
            path += 'index.html'
        parts = [p for p in path.split('/') if p]
        if any(p.startswith('.') for p in parts) or (parts and parts[-1].endswith('.gz')):
            return None
        full = os.path.realpath(os.path.join(self.root, *parts))
        if not full.startswith(self.root + os.sep) or not os.path.isfile(full):
            return None
        return full

    @staticmethod
    def compressed(full):
        """The .gz beside a file, when it is a plain file (no link) no older than the file."""
        gz = full + '.gz'
        try:
            if os.path.islink(gz) or not os.path.isfile(gz):
                return None
            return gz if os.path.getmtime(gz) >= os.path.getmtime(full) else None
        except OSError:
            return None

    @staticmethod
    def etag(full):
        # Size and modification time, as common servers do: cheap, and changed by every build
        # that changes the file.
        stat = os.stat(full)
        return '"%x-%x"' % (stat.st_size, stat.st_mtime_ns)


def accepts_gzip(header):
    """Whether an Accept-Encoding header takes gzip: named with a q-value above 0, or left to
    `*` with one above 0."""
    named, star = None, None
    for item in (header or '').split(','):
        fields = [f.strip() for f in item.split(';')]
        coding = fields[0].lower()
        if not coding:
            continue
        q = 1.0
        for f in fields[1:]:
            key, _, value = f.partition('=')
            if key.strip().lower() == 'q':
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if coding in ('gzip', 'x-gzip'):
            named = q if named is None else max(named, q)
        elif coding == '*':
            star = q
    if named is not None:
        return named > 0
    return star is not None and star > 0


def handler_for(site, isolated=False):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = 'HTTP/1.1'
        # A connection silent this long is closed (socket timeout on every read).
        timeout = IDLE_SECONDS
        # Headers and body go out as separate writes; without this, each answer on a kept-alive
        # connection waits for the browser's delayed acknowledgement.
        disable_nagle_algorithm = True

        def do_HEAD(self):
            self.answer(send_body=False)

        def do_GET(self):
            self.answer(send_body=True)

        def answer(self, send_body):
            try:
                full = site.resolve(self.path)
            except BadPath as e:
                self.send_error(400, str(e))
                return
            if full is None:
                self.send_error(404, 'no such file')
                return
            tag = site.etag(full)
            compressed = site.compressed(full) if accepts_gzip(self.headers.get('Accept-Encoding')) else None
            body_path = compressed or full
            if self.headers.get('If-None-Match') == tag:
                self.send_response(304)
                self.send_header('ETag', tag)
                self.send_header('Cache-Control', 'no-cache')
                self.send_header('Vary', 'Accept-Encoding')
                self.send_header('Content-Length', '0')
                self.send_isolation_headers()
                self.end_headers()
                return
            self.send_response(200)
            self.send_header('Content-Type', TYPES.get(os.path.splitext(full)[1], 'application/octet-stream'))
            self.send_header('Content-Length', str(os.path.getsize(body_path)))
            self.send_header('X-Decoded-Length', str(os.path.getsize(full)))
            self.send_header('ETag', tag)
            self.send_header('Cache-Control', 'no-cache')
            self.send_header('Vary', 'Accept-Encoding')
            self.send_isolation_headers()
            if compressed:
                self.send_header('Content-Encoding', 'gzip')
            self.end_headers()
            if send_body:
                with open(body_path, 'rb') as f:
                    while block := f.read(1 << 16):
                        self.wfile.write(block)

        def send_isolation_headers(self):
            # A cross-origin isolated page may share memory with its audio worklet: the sound
            # goes through a shared ring with no copy posted per tick (web/sound-output.js).
            if not isolated:
                return
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')

        def log_message(self, fmt, *args):
            if os.environ.get('COURSE_SERVE_LOG'):
                sys.stderr.write('%s %s\n' % (self.address_string(), fmt % args))

    return Handler


class Server(http.server.ThreadingHTTPServer):
    """A thread per connection, at most so many connections for each client and in all: one
    more is answered 503 and closed at once, so no client can use up the server."""
    daemon_threads = True
    request_queue_size = 64

    def __init__(self, address, handler, per_client=CONNECTIONS_PER_CLIENT, total=CONNECTIONS):
        super().__init__(address, handler)
        self.per_client, self.total = per_client, total
        self.open_by_client = {}
        self.lock = threading.Lock()

    def handle_error(self, request, client_address):
        # A client that went away or fell silent is no fault of the server's.
        if not isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            super().handle_error(request, client_address)

    def process_request(self, request, client_address):
        client = client_address[0]
        with self.lock:
            mine = self.open_by_client.get(client, 0)
            admitted = mine < self.per_client and sum(self.open_by_client.values()) < self.total
            if admitted:
                self.open_by_client[client] = mine + 1
        if not admitted:
            self.refuse(request)
            return
        try:
            super().process_request(request, client_address)
        except Exception:
            self.release(client)
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.release(client_address[0])

    def release(self, client):
        with self.lock:
            left = self.open_by_client.get(client, 1) - 1
            if left > 0:
                self.open_by_client[client] = left
            else:
                self.open_by_client.pop(client, None)

    @staticmethod
    def refuse(request):
        try:
            request.settimeout(1)
            request.sendall(b'HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\nRetry-After: 1\r\n\r\n')
        except OSError:
            pass
        try:
            request.close()
        except OSError:
            pass


def lan_address():
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(('192.0.2.1', 9))  # no packet is sent; this only picks the outgoing interface
            return s.getsockname()[0]
    except OSError:
        return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description='Serves the browser version of the course.')
    parser.add_argument('--port', type=int, default=8080)
    parser.add_argument('--lan', action='store_true', help='listen on every interface, for a phone on this network')
    parser.add_argument('--isolated', action='store_true',
                        help='make the page cross-origin isolated, for the sound ring shared with its worklet')
    parser.add_argument('--site', default=os.path.join(here, '..', 'build', 'web', 'site'))
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, 'index.html')):
        sys.exit('serve-web: %s has no index.html; run scripts/build-web.sh first' % args.site)
    server = Server(('0.0.0.0' if args.lan else '127.0.0.1', args.port), handler_for(Site(args.site), args.isolated))
    print('serving the course on http://localhost:%d/' % server.server_address[1], flush=True)
    if args.lan and (address := lan_address()):
        print('on a phone or tablet on this network, open http://%s:%d/' % (address, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
