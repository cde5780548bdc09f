"""corvello-db sync end to end: books synced through vdirs with a real
CardDAV server (Radicale) by the real sync engine (vdirsyncer).

Run: test_end_to_end.py PATH-TO-corvello-db
"""

import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest

import carddav

CORVELLO_DB = None
FIELDS = ["Name", "Address", "Work", "Home", "Fax", "Email", "Website", "Other"]

PHONE_PHOTO = (
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5E"
    "rkJggg=="
)


def phone_card(uid, name, mobile):
    """A vCard 3.0 as a phone uploads it: folded PHOTO, a mobile number, ORG, BDAY."""
    photo = "PHOTO;ENCODING=b;TYPE=PNG:" + PHONE_PHOTO
    folded = photo[:75] + "\r\n " + photo[75:]
    return (
        "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts 1.0//EN\r\n"
        f"UID:{uid}\r\nN:;{name};;;\r\nFN:{name}\r\n"
        f"TEL;TYPE=CELL:{mobile}\r\nORG:Example Ltd.\r\nBDAY:1990-04-01\r\n"
        f"{folded}\r\nEND:VCARD\r\n"
    ).encode()


class Book:
    """An address book made by corvello-db, read and written as another
    program (or the window) would: through SQLite."""

    def __init__(self, path):
        self.path = path
        run_corvello("create", path)

    def _connect(self):
        return sqlite3.connect(self.path, timeout=5)

    def add(self, **values):
        names = list(values)
        with self._connect() as db:
            db.execute(
                f'INSERT INTO Address ({", ".join(names)}) VALUES ({", ".join("?" * len(names))})',
                [values[n] for n in names],
            )

    def edit(self, name, **values):
        with self._connect() as db:
            for field, value in values.items():
                db.execute(f"UPDATE Address SET {field} = ? WHERE Name = ?", (value, name))

    def delete(self, name):
        with self._connect() as db:
            db.execute("DELETE FROM Address WHERE Name = ?", (name,))

    def cards(self):
        """Every card's eight values (NULL as empty), sorted."""
        columns = ", ".join(f"coalesce({f}, '')" for f in FIELDS)
        with self._connect() as db:
            return sorted(tuple(row) for row in db.execute(f"SELECT {columns} FROM Address"))

    def card(self, name):
        matching = [c for c in self.cards() if c[0] == name]
        if len(matching) != 1:
            raise AssertionError(f"{len(matching)} cards named {name!r} in {self.path}")
        return dict(zip(FIELDS, matching[0]))


def run_corvello(*arguments, environment=None, expect=0):
    result = subprocess.run(
        [CORVELLO_DB, *arguments],
        capture_output=True,
        text=True,
        timeout=120,
        env=dict(os.environ, **(environment or {})),
    )
    if expect is not None and result.returncode != expect:
        raise AssertionError(
            f"corvello-db {' '.join(arguments)} exited {result.returncode}, not {expect}:\n"
            f"{result.stdout}{result.stderr}"
        )
    return result


class Computer:
    """One computer: a book, its vdir, and vdirsyncer syncing the vdir with
    the server's address book."""

    def __init__(self, folder, name, server, book_path):
        self.vdir = os.path.join(folder, f"vdir-{name}")
        self.book = Book(os.path.join(folder, f"{name}.mdb"))
        self.vdirsyncer = carddav.Vdirsyncer(folder, name, server, book_path, self.vdir)

    def sync(self):
        """The order the README gives: vdirsyncer, corvello-db, vdirsyncer."""
        self.vdirsyncer.sync()
        result = run_corvello("sync", self.book.path, self.vdir)
        self.vdirsyncer.sync()
        return result.stdout

    # The halves of sync(), for steps where the other half has nothing to do:
    # vdirsyncer is slow to start.
    def push(self):
        result = run_corvello("sync", self.book.path, self.vdir)
        self.vdirsyncer.sync()
        return result.stdout

    def pull(self):
        self.vdirsyncer.sync()
        return run_corvello("sync", self.book.path, self.vdir).stdout

    def files(self):
        return sorted(os.listdir(self.vdir))


class EndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="corvello-sync-")
        cls.server = carddav.Radicale(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        self.work = os.path.join(self.folder, self._testMethodName)
        os.makedirs(self.work)
        self.book_path = self.server.make_address_book(self._testMethodName)

    def computer(self, name):
        return Computer(self.work, name, self.server, self.book_path)

    def test_added_edited_and_deleted_cards_travel_between_two_books(self):
        one, two = self.computer("one"), self.computer("two")
        values = {
            "Name": "Ann Example",
            "Address": "1 High Street\r\nLondon",
            "Work": "+44 20 7946 0001",
            "Email": "ann@example.org",
            "Other": "met at, the; fair \\ 🙂",
        }
        one.book.add(**values)
        # vdirsyncer refuses to empty a whole side; one card stays throughout.
        one.book.add(Name="Stays")
        one.push()
        two.pull()
        self.assertEqual(two.book.cards(), one.book.cards())
        self.assertEqual(two.book.card("Ann Example")["Address"], values["Address"])

        two.book.edit("Ann Example", Work="+44 20 7946 0002", Website="https://example.org")
        two.push()
        one.pull()
        self.assertEqual(one.book.card("Ann Example")["Work"], "+44 20 7946 0002")
        self.assertEqual(one.book.cards(), two.book.cards())

        one.book.delete("Ann Example")
        one.sync()
        two.pull()
        self.assertEqual([c[0] for c in two.book.cards()], ["Stays"])
        self.assertEqual(len(self.server.card_names(self.book_path)), 1)
        self.assertEqual(len(two.files()), 1)

    def test_phone_card_shows_its_mobile_and_keeps_its_photo_after_an_edit(self):
        self.server.put_card(
            self.book_path, "phone-1.vcf", phone_card("phone-1", "Bob Mobile", "+44 7700 900123")
        )
        one = self.computer("one")
        one.pull()
        card = one.book.card("Bob Mobile")
        self.assertEqual(card["Home"], "+44 7700 900123")
        # ORG and BDAY show as labelled lines in Other, as an import shows them;
        # they go back to their own properties, never into NOTE.
        # (in the order the server keeps the properties).
        self.assertEqual(
            sorted(card["Other"].split("\r\n")),
            ["Birthday: 1 April 1990", "Organization: Example Ltd."],
        )

        one.book.edit("Bob Mobile", Name="Robert Mobile")
        one.push()
        served = self.server.get_card(self.book_path, "phone-1.vcf").decode()
        unfolded = served.replace("\r\n ", "")
        self.assertIn(PHONE_PHOTO, unfolded)
        self.assertIn("FN:Robert Mobile", unfolded)
        self.assertIn("TEL;TYPE=CELL:+44 7700 900123", unfolded)
        self.assertIn("ORG:Example Ltd.", unfolded)
        self.assertIn("BDAY:1990-04-01", unfolded)
        self.assertNotIn("NOTE", unfolded)
        self.assertEqual(unfolded.count("TEL"), 1)

        # Nothing changed since: nothing is written on either side.
        output = run_corvello("sync", one.book.path, one.vdir).stdout
        self.assertEqual(output.count("0 added, 0 changed, 0 deleted"), 2, output)

    def test_conflicting_edits_on_two_books_lose_nothing(self):
        one, two = self.computer("one"), self.computer("two")
        one.book.add(Name="Cat Conflict", Work="100")
        one.push()
        two.pull()
        one.book.edit("Cat Conflict", Work="111")
        two.book.edit("Cat Conflict", Work="222", Email="cat@example.org")
        one.push()
        output = two.sync()
        self.assertIn("conflicts:           1", output)
        one.pull()
        for book in (one.book, two.book):
            card = book.card("Cat Conflict")
            self.assertEqual(card["Work"], "222")
            self.assertEqual(card["Email"], "cat@example.org")
            # The side in words, never a path: Other travels to every device.
            self.assertRegex(card["Other"], r"^Work on the phone's copy, \d{4}-\d{2}-\d{2}: 111$")
        self.assertEqual(one.book.cards(), two.book.cards())

    def test_a_sync_killed_halfway_converges_on_the_next_run(self):
        one, two = self.computer("one"), self.computer("two")
        os.remove(one.book.path)
        run_corvello("create", one.book.path, "--sample", "40")
        one.vdirsyncer.sync()
        killed = run_corvello(
            "sync",
            one.book.path,
            one.vdir,
            environment={"CORVELLO_SYNC_KILL_AFTER_FILES": "15"},
            expect=None,
        )
        self.assertEqual(killed.returncode, -9, killed.stdout + killed.stderr)
        # vdirsyncer may run on the half-synced folder: it never sees half a file.
        one.vdirsyncer.sync()
        run_corvello("sync", one.book.path, one.vdir)
        self.assertEqual(len([f for f in one.files() if f.endswith(".vcf")]), 40)
        self.assertEqual([f for f in one.files() if f.startswith(".")], [])
        again = run_corvello("sync", one.book.path, one.vdir).stdout
        self.assertEqual(again.count("0 added, 0 changed, 0 deleted"), 2, again)
        one.vdirsyncer.sync()
        two.pull()
        self.assertEqual(len(two.book.cards()), 40)
        self.assertEqual(two.book.cards(), one.book.cards())

    def test_bad_files_are_named_and_skipped_and_other_files_left_alone(self):
        one = self.computer("one")
        one.book.add(Name="Dee Fine")
        broken = os.path.join(one.vdir, "broken.vcf")
        with open(broken, "w", encoding="utf-8") as out:
            out.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:No End\r\n")
        others = {".hidden.vcf": "not a card", "notes.txt": "my notes"}
        for name, text in others.items():
            with open(os.path.join(one.vdir, name), "w", encoding="utf-8") as out:
                out.write(text)
        result = run_corvello("sync", one.book.path, one.vdir, expect=1)
        self.assertIn(broken, result.stderr)
        self.assertEqual([c[0] for c in one.book.cards()], ["Dee Fine"])
        for name, text in others.items():
            with open(os.path.join(one.vdir, name), encoding="utf-8") as kept:
                self.assertEqual(kept.read(), text)
        self.assertEqual(len(one.files()), 4)

    def test_a_missing_folder_is_reported(self):
        book = Book(os.path.join(self.work, "book.mdb"))
        missing = os.path.join(self.work, "no-such-folder")
        result = run_corvello("sync", book.path, missing, expect=1)
        self.assertIn(f'"{missing}" does not exist', result.stderr)
        result = run_corvello("sync", book.path, book.path, expect=1)
        self.assertIn("is not a folder", result.stderr)


if __name__ == "__main__":
    CORVELLO_DB = os.path.abspath(sys.argv.pop(1))
    unittest.main()
