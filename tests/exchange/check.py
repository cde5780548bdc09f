"""Independent readers and writers for the exchange tests.

  check.py vcard-read FILE EXPECTED.json   parse FILE with vobject, compare
  check.py csv-read FILE EXPECTED.json     parse FILE with the csv module, compare
  check.py vcard-write SPEC.json FILE      write the cards of SPEC with vobject

EXPECTED.json of vcard-read: {"version": "4.0", "cards": [{"Name": ..., ...,
"uid": ...}]} with the eight fields of each card (line breaks as CR LF).
EXPECTED.json of csv-read: {"rows": [[cell, ...], ...]}, header row included.
Prints what differs and exits with status 1 when something does.
"""

import csv
import io
import json
import sys

import vobject

FIELDS = ["Name", "Address", "Work", "Home", "Fax", "Email", "Website", "Other"]


def lf(text):
    return text.replace("\r\n", "\n")


def caret_decoded(value):
    """RFC 6868 parameter escapes, and the doubled backslash of LABEL."""
    out, i = [], 0
    while i < len(value):
        pair = value[i:i + 2]
        if pair in ("^n", "^N"):
            out.append("\n")
        elif pair == "^'":
            out.append('"')
        elif pair == "^^":
            out.append("^")
        elif pair == "\\\\":
            out.append("\\")
        else:
            out.append(value[i])
            i += 1
            continue
        i += 2
    return "".join(out)


def children(card, name):
    return card.contents.get(name.lower(), [])


def one_value(card, name):
    found = children(card, name)
    return [c.value for c in found]


def types_of(line):
    return sorted(t.lower() for t in line.params.get("TYPE", []))


def vcard_read(path, expected_path):
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    with open(path, "rb") as f:
        data = f.read()
    problems = []
    cards = list(vobject.readComponents(data.decode("utf-8")))
    if len(cards) != len(expected["cards"]):
        problems.append(f"{len(cards)} cards, expected {len(expected['cards'])}")
    for number, (card, want) in enumerate(zip(cards, expected["cards"]), 1):
        def check(what, got, wanted):
            if got != wanted:
                problems.append(f"card {number} {what}: got {got!r:.200}, expected {wanted!r:.200}")

        check("VERSION", one_value(card, "version"), [expected["version"]])
        check("FN", one_value(card, "fn"), [lf(want["Name"])])
        tels = {}
        for tel in children(card, "tel"):
            tels.setdefault(tuple(types_of(tel)), []).append(tel.value)
        wanted_tels = {}
        for field, types in (("Work", ("voice", "work")), ("Home", ("home", "voice")), ("Fax", ("fax",))):
            if want[field]:
                wanted_tels.setdefault(types, []).append(lf(want[field]))
        check("TEL", tels, wanted_tels)
        for field, name in (("Email", "email"), ("Website", "url"), ("Other", "note")):
            check(name.upper(), one_value(card, name), [lf(want[field])] if want[field] else [])
        adrs = children(card, "adr")
        if want["Address"]:
            if len(adrs) != 1:
                problems.append(f"card {number}: {len(adrs)} ADR, expected 1")
            else:
                check("ADR street", adrs[0].value.street, lf(want["Address"]))
                if expected["version"] == "4.0":
                    labels = adrs[0].params.get("LABEL", [])
                    check("ADR LABEL", [caret_decoded(",".join(labels))], [lf(want["Address"])])
                else:
                    check("LABEL", one_value(card, "label"), [lf(want["Address"])])
        else:
            check("ADR", len(adrs), 0)
        check("UID", one_value(card, "uid"), [want["uid"]] if want.get("uid") else [])
    return problems


def csv_read(path, expected_path):
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    with open(path, "rb") as f:
        data = f.read()
    problems = []
    if not data.startswith(b"\xef\xbb\xbf"):
        problems.append("no UTF-8 byte-order mark")
    rows = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline=""), strict=True))
    if rows != expected["rows"]:
        problems.append(f"rows differ:\n got      {rows!r:.2000}\n expected {expected['rows']!r:.2000}")
    return problems


def vcard_write(spec_path, path):
    """SPEC: {"cards": [{"fn", "n": [family, given], "tel": [[types, value]],
    "email": [[types, value]], "adr": [[types, street, city, region, code, country]],
    "note", "url", "uid", "org": [...], "bday", "photo": kilobytes of binary}]}"""
    with open(spec_path, encoding="utf-8") as f:
        spec = json.load(f)
    out = []
    for c in spec["cards"]:
        card = vobject.vCard()
        card.add("fn").value = c["fn"]
        family, given = c.get("n", [c["fn"], ""])
        card.add("n").value = vobject.vcard.Name(family=family, given=given)
        for types, value in c.get("tel", []):
            line = card.add("tel")
            line.value = value
            line.type_paramlist = types
        for types, value in c.get("email", []):
            line = card.add("email")
            line.value = value
            line.type_paramlist = types
        for types, street, city, region, code, country in c.get("adr", []):
            line = card.add("adr")
            line.value = vobject.vcard.Address(street=street, city=city, region=region,
                                               code=code, country=country)
            line.type_paramlist = types
        for name in ("note", "url", "uid", "bday", "title"):
            if name in c:
                card.add(name).value = c[name]
        if "org" in c:
            card.add("org").value = c["org"]
        if "photo" in c:
            photo = card.add("photo")
            photo.value = bytes(range(256)) * c["photo"]
            photo.encoding_param = "b"
            photo.type_param = "JPEG"
        out.append(card.serialize())
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("".join(out))
    return []


def main():
    command, first, second = sys.argv[1:4]
    problems = {"vcard-read": vcard_read, "csv-read": csv_read, "vcard-write": vcard_write}[command](first, second)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
