// Whatever bytes stand as "Address.mdb": the store opens them, or refuses
// with a StoreError, and then takes every command without crashing. Anything
// but a StoreError escaping, or a sanitizer report, is a finding.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "store/DataSource.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using store::DataSource;
using store::Field;
using store::StoreError;

// One folder for the whole run, removed at its end; each input replaces the
// book in it.
const fs::path& folder() {
    static const testsupport::TempFolder run;
    return run.path();
}

void clearFolder() {
    for (const auto& entry : fs::directory_iterator(folder())) fs::remove_all(entry.path());
}

// Runs a command; a StoreError is an answer the store may give to a bad file.
template <typename Command>
bool attempt(Command&& command) {
    try {
        command();
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

// Visits the cards one by one, stopping at the first failure or after a bound
// that a small input cannot need.
void walkForward(store::Recordset& recordset) {
    for (int moves = 0; moves < 10000 && !recordset.EOF_(); ++moves) {
        if (!attempt([&] { recordset.MoveNext(); })) return;
    }
}

void walkBackward(store::Recordset& recordset) {
    for (int moves = 0; moves < 10000 && !recordset.BOF(); ++moves) {
        if (!attempt([&] { recordset.MovePrevious(); })) return;
    }
}

void walk(DataSource& data) {
    auto& recordset = data.Recordset();
    walkForward(recordset);
    walkBackward(recordset);
    attempt([&] { recordset.MoveLast(); });
    attempt([&] { recordset.MoveFirst(); });
    // An edit and its save.
    attempt([&] { recordset.SetField(Field::Name, "Edited"); });
    attempt([&] { recordset.SetField(Field::Other, std::string("line\r\n\0line", 12)); });
    attempt([&] { recordset.MoveNext(); });
    attempt([&] { recordset.MovePrevious(); });
    // A new card and its save.
    attempt([&] { recordset.AddNew(); });
    attempt([&] { recordset.SetField(Field::Email, "new@example.com"); });
    attempt([&] { recordset.MoveFirst(); });
    // A delete, always followed by a refresh.
    if (attempt([&] { recordset.Delete(); })) attempt([&] { data.Refresh(); });
    attempt([&] { recordset.MoveLast(); });
    attempt([&] { recordset.SetField(Field::Work, "555"); });
    if (!attempt([&] { data.Close(); })) data.Close(DataSource::Unsaved::Discard);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    clearFolder();
    const fs::path book = folder() / "Address.mdb";
    {
        std::ofstream out(book, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    DataSource source;
    // Nothing else uses the file: waiting for a lock would only slow the run.
    const DataSource::Options noWait{std::chrono::milliseconds(0)};
    if (attempt([&] { source.open(book, noWait); })) {
        walk(source);
    }
    return 0;
}
