#!/bin/sh
# Writes the fuzzer's seed corpus into tests/fuzz-corpus: small books that
# the program accepts, and the kinds of bad file it must refuse. Files found
# by the fuzzer (named crash-* and the like) are kept alongside. Needs the
# sqlite3 command-line shell.
set -eu
cd "$(dirname "$0")/.."
out=tests/fuzz-corpus
mkdir -p "$out"

columns='"Name" TEXT, "Address" TEXT, "Work" TEXT, "Home" TEXT, "Fax" TEXT, "Email" TEXT,
         "Website" TEXT, "Other" TEXT'
current="CREATE TABLE \"Address\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, $columns);"
insert='INSERT INTO "Address" ("Name", "Address", "Work", "Home", "Fax", "Email", "Website", "Other")'
cards="$insert VALUES ('Card 1', '1 High Street'||char(13,10)||'Springfield', '555-0101',
         '555-0102', '555-0103', 'card1@mail.example', 'www.card1.example', 'Note 1');
       $insert VALUES ('Card 2', '2 High Street', '', NULL, '', '', '', 'Note 2'||char(13,10)||'more');
       $insert VALUES ('Card 3', '', '', '', '', '', '', '');"

# Makes one book with the smallest page size, to keep the inputs short.
book() {
    rm -f "$out/$1"
    sqlite3 "$out/$1" "PRAGMA page_size = 512; $2" >/dev/null
}

book book-empty.mdb "$current"
book book-three-cards.mdb "$current $cards"
book book-no-id.mdb "CREATE TABLE \"Address\" ($columns); $cards"
book book-extra-columns.mdb "CREATE TABLE \"Address\" (\"Kept\" TEXT DEFAULT 'x', \"Other\" TEXT,
    \"Website\" TEXT, \"Email\" TEXT, \"Stars\" INTEGER DEFAULT 3, \"Fax\" TEXT, \"Home\" TEXT,
    \"Work\" TEXT, \"Address\" TEXT, \"Name\" TEXT); $cards"
book book-odd-values.mdb "$current $insert VALUES (NULL, 42, 3.5, -7, x'00ff10', x'c328', 'a'||char(0)||'b', '');
    $insert VALUES (x'e282', 'Zo'||char(235), '', '', '', '', '', zeroblob(20)); $cards"
book book-wal.mdb "PRAGMA journal_mode = WAL; $current $cards"
book book-trigger.mdb "$current $cards CREATE TABLE \"Log\" (\"What\" TEXT);
    CREATE TRIGGER \"Logged\" AFTER UPDATE ON \"Address\" BEGIN
      INSERT INTO \"Log\" VALUES (new.\"Name\"); END;"
book book-index.mdb "$current $cards CREATE INDEX \"ByName\" ON \"Address\" (\"Name\");"
book table-missing.mdb "CREATE TABLE \"Contacts\" ($columns);"
book column-missing.mdb "CREATE TABLE \"Address\" (\"Name\" TEXT, \"Address\" TEXT, \"Work\" TEXT,
    \"Home\" TEXT, \"Email\" TEXT, \"Website\" TEXT, \"Other\" TEXT);
    INSERT INTO \"Address\" (\"Name\") VALUES ('Card 1');"
book address-view.mdb "CREATE TABLE \"People\" ($columns); CREATE VIEW \"Address\" AS SELECT * FROM \"People\";"
book without-rowid.mdb "CREATE TABLE \"Address\" ($columns, PRIMARY KEY (\"Name\")) WITHOUT ROWID; $cards"

: >"$out/empty-file"
printf 'Name,Address,Work\r\nSomeone,Somewhere,555\r\n' >"$out/text-file"
head -c 1024 "$out/book-three-cards.mdb" >"$out/truncated.mdb"
# The second page's first bytes overwritten.
cp "$out/book-three-cards.mdb" "$out/damaged-page.mdb"
printf '\377\377\377\377\377\377\377\377' |
    dd of="$out/damaged-page.mdb" bs=1 seek=512 conv=notrunc 2>/dev/null
# A valid header followed by another book's bytes, scrambled.
{
    head -c 100 "$out/book-three-cards.mdb"
    tail -c 924 "$out/book-trigger.mdb" | tr 'A-Za-z\000-\037' 'N-ZA-Mn-za-m\340-\377'
} >"$out/header-then-noise.mdb"
ls -l "$out"
