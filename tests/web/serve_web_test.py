"""The serving script's answers to what a browser, a careless link or a hostile client sends.

  python3 -m unittest tests/web/serve_web_test.py      (run by CTest and scripts/test-web.sh)
"""
import gzip
import http.client
import os
import runpy
import socket
import tempfile
import threading
import time
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
serve_web = types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, '..', '..', 'scripts', 'serve-web.py')))


class Served(unittest.TestCase):
    """A small site beside a folder it must not reach, served on a free port."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        top = cls.tmp.name
        site = os.path.join(top, 'site')
        os.makedirs(os.path.join(site, 'course', '.git'))
        cls.write(site, 'index.html', b'<p>course</p>')
        cls.write(site, 'page.js', b'page' * 100)
        cls.write(site, 'page.js.gz', gzip.compress(b'page' * 100))
        cls.write(site, '.env', b'secret')
        cls.write(site, 'course/.git/config', b'secret')
        cls.write(top, 'outside.txt', b'secret')
        cls.write(top, 'outside.txt.gz', gzip.compress(b'secret'))
        cls.write(site, 'plain.txt', b'plain')
        os.symlink(os.path.join(top, 'outside.txt.gz'), os.path.join(site, 'plain.txt.gz'))
        os.symlink(os.path.join(top, 'outside.txt'), os.path.join(site, 'link.txt'))
        handler = serve_web.handler_for(serve_web.Site(site))
        handler.timeout = 0.5
        cls.server = serve_web.Server(('127.0.0.1', 0), handler, per_client=8, total=64)
        cls.port = cls.server.server_address[1]
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        cls.tmp.cleanup()

    @staticmethod
    def write(folder, name, data):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)

    def get(self, path, encoding=None):
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=5)
        connection.putrequest('GET', path, skip_accept_encoding=True)
        if encoding is not None:
            connection.putheader('Accept-Encoding', encoding)
        connection.endheaders()
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response, body

    def raw(self, request, source='127.0.0.1'):
        with socket.create_connection(('127.0.0.1', self.port), timeout=5, source_address=(source, 0)) as s:
            s.sendall(request)
            return s.recv(200)

    def test_only_the_sites_own_files_are_found(self):
        for path in ['/.env', '/course/.git/config', '/course/%2Egit/config', '/page.js.gz', '/../outside.txt',
                     '/%2e%2e/outside.txt', '/link.txt', '/nothing']:
            with self.subTest(path=path):
                response, body = self.get(path)
                self.assertEqual(response.status, 404)
                self.assertNotIn(b'secret', body)

    def test_a_gz_that_is_a_link_out_of_the_site_is_never_sent(self):
        response, body = self.get('/plain.txt', 'gzip')
        self.assertEqual((response.status, response.getheader('Content-Encoding'), body), (200, None, b'plain'))

    def test_compression_follows_the_clients_accept_encoding(self):
        for header, compressed in [('gzip', True), ('gzip;q=0', False), ('deflate, gzip;q=0.5', True),
                                   ('GZIP; Q=1.0', True), ('*', True), ('*;q=0', False), ('gzip;q=0, *', False),
                                   ('identity', False), ('', False), (None, False), ('gzip;q=bad', False)]:
            with self.subTest(header=header):
                response, body = self.get('/page.js', header)
                self.assertEqual(response.getheader('Content-Encoding') == 'gzip', compressed)
                self.assertEqual(gzip.decompress(body) if compressed else body, b'page' * 100)

    def test_a_path_that_cannot_name_a_file_is_a_bad_request(self):
        for path in [b'/a\x00b', b'/a%00b', b'/a\\..\\b', b'/%ff', b'index.html']:
            with self.subTest(path=path):
                self.assertTrue(self.raw(b'GET ' + path + b' HTTP/1.1\r\nHost: x\r\n\r\n').startswith(b'HTTP/1.1 400'))

    def test_a_silent_connection_is_closed(self):
        with socket.create_connection(('127.0.0.1', self.port), timeout=5) as s:
            s.sendall(b'GET /index.html HTTP/1.1\r\n')  # and never the rest
            started = time.monotonic()
            self.assertEqual(s.recv(100), b'')
            self.assertLess(time.monotonic() - started, 4)

    def test_idle_connections_of_one_client_leave_the_others_served(self):
        idle = [socket.create_connection(('127.0.0.1', self.port), timeout=5, source_address=('127.0.0.2', 0))
                for _ in range(30)]
        try:
            # Past its share the client is turned away at once...
            self.assertTrue(self.raw(b'GET / HTTP/1.1\r\nHost: x\r\n\r\n', source='127.0.0.2').startswith(b'HTTP/1.1 503'))
            # ...and another is served while its connections hang.
            response, body = self.get('/index.html')
            self.assertEqual((response.status, body), (200, b'<p>course</p>'))
        finally:
            for s in idle:
                s.close()


class AcceptEncoding(unittest.TestCase):
    def test_q_values(self):
        cases = {'gzip;q=0.001': True, 'gzip;q=0.000': False, 'x-gzip': True, 'br, deflate': False,
                 ' gzip , br': True, ',,': False}
        for header, wanted in cases.items():
            with self.subTest(header=header):
                self.assertEqual(serve_web.accepts_gzip(header), wanted)


if __name__ == '__main__':
    unittest.main()
