#!/usr/bin/env python3
"""Serves the browser version (build/web/site) on this machine.

  scripts/serve-web.py [--port 8080] [--lan] [--site DIR]

Files with a .gz beside them are sent compressed to browsers that accept it, with their decoded
size in X-Decoded-Length (the page's progress bar counts decoded bytes). Every answer carries
an ETag (the file's size and time) and asks the browser to revalidate, so an unchanged course
loads from the browser's cache after one small request a file. --lan listens on every interface so a
phone on the same network can open the printed address.
"""
import argparse
import http.server
import os
import socket
import sys

TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.wasm': 'application/wasm',
    '.png': 'image/png', '.ogg': 'audio/ogg', '.wav': 'audio/wav', '.ttf': 'font/ttf',
    '.svg': 'image/svg+xml',
}


class Site:
    def __init__(self, root):
        self.root = os.path.realpath(root)

    def resolve(self, url_path):
        """The file for a request path, or None when it is missing or lies outside the site."""
        path = url_path.split('?', 1)[0].split('#', 1)[0]
        if path.endswith('/'):
            path += 'index.html'
        full = os.path.realpath(os.path.join(self.root, path.lstrip('/')))
        if not full.startswith(self.root + os.sep) or not os.path.isfile(full) or full.endswith('.gz'):
            return None
        return full

    @staticmethod
    def etag(full):
        # Size and modification time, as common servers do: cheap, and changed by every build
        # that changes the file.
        stat = os.stat(full)
        return '"%x-%x"' % (stat.st_size, stat.st_mtime_ns)


def handler_for(site):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = 'HTTP/1.1'
        # Headers and body go out as separate writes; without this, each answer on a kept-alive
        # connection waits for the browser's delayed acknowledgement.
        disable_nagle_algorithm = True

        def do_HEAD(self):
            self.answer(send_body=False)

        def do_GET(self):
            self.answer(send_body=True)

        def answer(self, send_body):
            full = site.resolve(self.path)
            if full is None:
                self.send_error(404, 'no such file')
                return
            tag = site.etag(full)
            compressed = full + '.gz'
            use_gzip = ('gzip' in self.headers.get('Accept-Encoding', '') and os.path.isfile(compressed)
                        and os.path.getmtime(compressed) >= os.path.getmtime(full))
            body_path = compressed if use_gzip else full
            if self.headers.get('If-None-Match') == tag:
                self.send_response(304)
                self.send_header('ETag', tag)
                self.send_header('Cache-Control', 'no-cache')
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
            if use_gzip:
                self.send_header('Content-Encoding', 'gzip')
            self.end_headers()
            if send_body:
                with open(body_path, 'rb') as f:
                    while block := f.read(1 << 16):
                        self.wfile.write(block)

        def send_isolation_headers(self):
            # A cross-origin isolated page may share memory with its audio worklet: the sound
            # goes through a shared ring with no copy posted per tick (web/sound-output.js).
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')

        def log_message(self, fmt, *args):
            if os.environ.get('COURSE_SERVE_LOG'):
                sys.stderr.write('%s %s\n' % (self.address_string(), fmt % args))

    return Handler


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
    parser.add_argument('--site', default=os.path.join(here, '..', 'build', 'web', 'site'))
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, 'index.html')):
        sys.exit('serve-web: %s has no index.html; run scripts/build-web.sh first' % args.site)
    server = http.server.ThreadingHTTPServer(('0.0.0.0' if args.lan else '127.0.0.1', args.port), handler_for(Site(args.site)))
    print('serving the course on http://localhost:%d/' % server.server_address[1], flush=True)
    if args.lan and (address := lan_address()):
        print('on a phone or tablet on this network, open http://%s:%d/' % (address, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
