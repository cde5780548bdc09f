#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

#include "book/Progress.h"

namespace book {

enum class ExportFormat { VCard4, VCard3, Csv };

// The format that OUT's extension asks for: ".vcf" or ".vcard" vCard 4.0,
// ".csv" CSV (in any letter case), "-" (standard output) vCard 4.0; none for
// other names.
std::optional<ExportFormat> formatOf(const std::filesystem::path& out);

struct Exported {
    std::size_t cards = 0;
    // The book keeps no UIDs of its own (or its column "UID" may hold one
    // value twice): the exported UIDs were derived from its path and its
    // cards' rowids.
    bool derivedUids = false;
};

// Writes every card of `book`, in book order, as `format` to `out`, a new
// file that gets its name only when complete (an existing file is never
// overwritten), or to `standardOutput` when `out` is "-". The book is only
// read. Throws
// store::StoreError (the book) or FileError (the output file). The cards
// written so far are told to `progress`.
Exported exportCards(const std::filesystem::path& book, const std::filesystem::path& out,
                     ExportFormat format, std::ostream& standardOutput,
                     const Progress& progress = {});

}  // namespace book
