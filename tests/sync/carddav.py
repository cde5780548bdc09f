"""A CardDAV server of our own (Radicale) on 127.0.0.1 and vdirsyncer pairs
that sync its address books with vdirs, for the end-to-end sync tests.

Everything lives in one temporary folder; nothing outside it is read or
written, and the server listens on the loopback address only.
"""

import base64
import http.client
import os
import socket
import subprocess
import time

USER = "test"
PASSWORD = "unused"  # Radicale runs without authentication here.


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Radicale:
    """A Radicale server with its storage in `folder`; stop() ends it."""

    def __init__(self, folder):
        self.port = free_port()
        config = os.path.join(folder, "radicale.conf")
        with open(config, "w", encoding="utf-8") as out:
            out.write(
                f"""[server]
hosts = 127.0.0.1:{self.port}
[auth]
type = none
[rights]
type = owner_only
[storage]
filesystem_folder = {os.path.join(folder, "collections")}
[web]
type = none
[logging]
level = warning
"""
            )
        self.log = open(os.path.join(folder, "radicale.log"), "w", encoding="utf-8")
        self.process = subprocess.Popen(
            ["radicale", "--config", config],
            stdout=self.log,
            stderr=subprocess.STDOUT,
        )
        self._wait_until_listening()

    def _wait_until_listening(self):
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                self.log.close()
                with open(self.log.name, encoding="utf-8") as log:
                    raise RuntimeError(f"radicale ended at start-up:\n{log.read()}")
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("radicale did not start listening within 15 seconds")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def request(self, method, path, body=None, headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        auth = base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
        all_headers = {"Authorization": f"Basic {auth}"}
        all_headers.update(headers or {})
        connection.request(method, path, body=body, headers=all_headers)
        response = connection.getresponse()
        data = response.read()
        connection.close()
        return response.status, data

    def make_address_book(self, name):
        """Makes the address book /test/NAME/ and returns its path."""
        path = f"/{USER}/{name}/"
        body = (
            '<?xml version="1.0" encoding="utf-8"?>'
            '<mkcol xmlns="DAV:" xmlns:CR="urn:ietf:params:xml:ns:carddav">'
            "<set><prop><resourcetype><collection/><CR:addressbook/></resourcetype>"
            "</prop></set></mkcol>"
        )
        status, data = self.request("MKCOL", path, body, {"Content-Type": "application/xml"})
        if status != 201:
            raise RuntimeError(f"MKCOL {path} gave {status}: {data!r}")
        return path

    def put_card(self, book_path, name, vcard_bytes):
        status, data = self.request(
            "PUT", book_path + name, vcard_bytes, {"Content-Type": "text/vcard; charset=utf-8"}
        )
        if status not in (200, 201, 204):
            raise RuntimeError(f"PUT {name} gave {status}: {data!r}")

    def get_card(self, book_path, name):
        status, data = self.request("GET", book_path + name)
        if status != 200:
            raise RuntimeError(f"GET {name} gave {status}: {data!r}")
        return data

    def card_names(self, book_path):
        """The names of the cards in an address book, from a PROPFIND."""
        status, data = self.request(
            "PROPFIND",
            book_path,
            '<?xml version="1.0"?><propfind xmlns="DAV:"><prop><getetag/></prop></propfind>',
            {"Depth": "1", "Content-Type": "application/xml"},
        )
        if status != 207:
            raise RuntimeError(f"PROPFIND gave {status}: {data!r}")
        import xml.etree.ElementTree as ElementTree

        names = []
        for href in ElementTree.fromstring(data).iter("{DAV:}href"):
            text = href.text or ""
            if text.rstrip("/") != book_path.rstrip("/"):
                names.append(text.rsplit("/", 1)[-1])
        return sorted(names)


class Vdirsyncer:
    """One vdirsyncer configuration in `folder` syncing the server's address
    book with the vdir `vdir` (one computer's or phone's view)."""

    def __init__(self, folder, name, server, book_path, vdir):
        self.config = os.path.join(folder, f"vdirsyncer-{name}.conf")
        os.makedirs(vdir, exist_ok=True)
        status = os.path.join(folder, f"vdirsyncer-status-{name}")
        with open(self.config, "w", encoding="utf-8") as out:
            out.write(
                f"""[general]
status_path = "{status}"

[pair contacts]
a = "contacts_local"
b = "contacts_remote"
collections = null

[storage contacts_local]
type = "filesystem"
path = "{vdir}"
fileext = ".vcf"

[storage contacts_remote]
type = "carddav"
url = "{server.url(book_path)}"
username = "{USER}"
password = "{PASSWORD}"
"""
            )
        self.home = folder
        self.run("discover")

    def run(self, *arguments):
        environment = dict(os.environ, HOME=self.home)
        result = subprocess.run(
            ["vdirsyncer", "-c", self.config, *arguments],
            stdin=subprocess.DEVNULL,
            capture_output=True,
            text=True,
            env=environment,
            timeout=60,
        )
        if result.returncode != 0:
            raise RuntimeError(
                f"vdirsyncer {' '.join(arguments)} failed:\n{result.stdout}{result.stderr}"
            )
        return result.stdout + result.stderr

    def sync(self):
        return self.run("sync")
