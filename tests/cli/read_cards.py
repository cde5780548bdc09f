#!/usr/bin/python3
"""Reads Corvello's exports with independent readers, for the tests.

read_cards.py vcard FILE   parses FILE with vobject
read_cards.py csv FILE     parses FILE with Python's csv module
read_cards.py write FILE   writes a small vCard 3.0 file with vobject

For each card it prints nine lines, "UID" then the eight fields in the book's
order, each escaped (backslash, CR, LF and tab as \\\\, \\r, \\n, \\t); "-" ends a
card. vCard values are mapped as Corvello maps them: FN, ADR's LABEL
(parameter in 4.0, LABEL property in 3.0), TEL by type work, home, fax, EMAIL,
URL, NOTE.
"""
import csv
import sys

import vobject


def escape(text):
    return (text.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")
            .replace("\t", "\\t"))


def emit(values):
    for value in values:
        print(escape(value))
    print("-")


def types(line):
    return {t.lower() for value in line.params.get("TYPE", []) for t in value.split(",")}


def first(card, name):
    lines = card.contents.get(name, [])
    return lines[0] if lines else None


def value_of(line):
    return "" if line is None else line.value


def parameter_text(raw):
    """Decodes a parameter value: RFC 6868 carets, and the backslash escapes
    that RFC 6350's own LABEL example uses."""
    escapes = {"^n": "\n", "^'": '"', "^^": "^", "\\n": "\n", "\\N": "\n"}
    text = ""
    i = 0
    while i < len(raw):
        pair = raw[i:i + 2]
        if pair in escapes:
            text += escapes[pair]
            i += 2
        elif raw[i] == "\\" and i + 1 < len(raw):
            text += raw[i + 1]
            i += 2
        else:
            text += raw[i]
            i += 1
    return text


def address(card):
    adr = first(card, "adr")
    if adr is not None and "LABEL" in adr.params:
        return parameter_text(adr.params["LABEL"][0])
    return value_of(first(card, "label"))


def phone(card, kind):
    for line in card.contents.get("tel", []):
        if kind in types(line):
            return line.value
    return ""


def read_vcards(path):
    with open(path, encoding="utf-8", newline="") as stream:
        text = stream.read()
    if text.startswith("\ufeff"):
        sys.exit("a byte-order mark in a vCard file")
    if "\n" in text.replace("\r\n", ""):
        sys.exit("a line end that is not CR LF")
    for card in vobject.readComponents(text):
        emit([value_of(first(card, "uid")), value_of(first(card, "fn")), address(card),
              phone(card, "work"), phone(card, "home"), phone(card, "fax"),
              value_of(first(card, "email")), value_of(first(card, "url")),
              value_of(first(card, "note"))])


def read_csv(path):
    with open(path, "rb") as stream:
        if not stream.read(3) == b"\xef\xbb\xbf":
            sys.exit("no byte-order mark in a CSV file")
    with open(path, encoding="utf-8-sig", newline="") as stream:
        rows = csv.reader(stream)
        header = next(rows)
        if header != ["Name", "Address", "Work", "Home", "Fax", "Email", "Website", "Other"]:
            sys.exit("header row " + repr(header))
        for row in rows:
            emit([""] + row)


def write_vcard(path):
    card = vobject.vCard()
    card.add("n").value = vobject.vcard.Name(family="Ålund", given="Zoë")
    card.add("fn").value = "Zoë Ålund"
    card.add("uid").value = "written-by-vobject-1"
    tel = card.add("tel")
    tel.value = "+46 8 555 0100"
    tel.type_param = "WORK"
    card.add("email").value = "zoe@north.example"
    card.add("note").value = "Met in Umeå; likes \\ and , and ;\nsecond line"
    card.add("org").value = ["Nordic Widgets"]
    with open(path, "w", encoding="utf-8", newline="") as stream:
        stream.write(card.serialize())


if __name__ == "__main__":
    {"vcard": read_vcards, "csv": read_csv, "write": write_vcard}[sys.argv[1]](sys.argv[2])
