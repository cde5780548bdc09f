#pragma once

#include <filesystem>

#include "book/ExportCards.h"
#include "cli/Command.h"

namespace cli {

// export BOOK OUT [--format F]
struct ExportArguments {
    std::filesystem::path book;
    std::filesystem::path out;  // "-" for standard output
    book::ExportFormat format = book::ExportFormat::VCard4;
};

// Throws UsageError.
ExportArguments parseExport(const Arguments& arguments);

extern const Command kExport;

}  // namespace cli
