/*
 * Provides the sample book that the benchmarks share: it makes the book on the first run and, on
 * every call, trims it back to its sample cards.
 */
#include "bench/BenchBooks.h"

#include <iostream>
#include <string>

#include "bench/BareSqlite.h"
#include "book/MakeAddressBook.h"

namespace bench {

std::filesystem::path benchBook(std::uint64_t rows) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "corvello-bench";
    fs::create_directories(folder);
    const fs::path book = folder / ("book-" + std::to_string(rows) + ".mdb");
    if (!fs::exists(book)) {
        std::cerr << "Making " << book.string() << " (once)\n";
        book::makeAddressBook(book, rows);
    }
    // The sample cards have the rowids 1 to rows; the benchmarks' cards come after.
    BareDatabase database(book);
    // This also runs right after the book is made, when it deletes nothing. With rows = 1000, a
    // card left at rowid 1001 by an interrupted run is removed.
    BareStatement strays(database, sql::deleteAfter());
    strays.bind(1, static_cast<std::int64_t>(rows));
    strays.run();
    return book;
}

}  // namespace bench
