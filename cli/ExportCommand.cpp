/*
 * Implements "export". parseExport collects the book and output operands and the format, taken
 * from --format or else from the output's name through book::formatOf. run passes these to
 * book::exportCards, with standard output as the stream to use for "-". It then reports the number
 * of cards, on standard error when the cards themselves went to standard output.
 */
#include "cli/ExportCommand.h"

#include <iostream>
#include <optional>

#include "cli/Progress.h"
#include "files/Message.h"

namespace cli {
namespace {

using files::inQuotes;

int run(const Arguments& arguments) {
    const ExportArguments command = parseExport(arguments);
    try {
        Progress progress("Exporting " + inQuotes(command.book.string()), 0);
        const auto exported = book::exportCards(command.book, command.out, command.format,
                                                std::cout, progress.callback());
        progress.finish();
        // With the cards on standard output, the report goes to standard error.
        std::ostream& report = command.out == "-" ? std::cerr : std::cout;
        report << "Exported " << exported.cards << (exported.cards == 1 ? " card" : " cards")
               << " from " << inQuotes(command.book.string())
               << (command.out == "-" ? "" : " to " + inQuotes(command.out.string())) << ".\n";
        // Printed when exportCards reports that the UIDs were derived rather than stored in the
        // book.
        if (exported.derivedUids) {
            report << "The book has no card UIDs and cannot be written, so the UIDs were derived "
                      "from its file name and its cards' row numbers; they stay the same while "
                      "the book stays where it is. Make the book writable and export again to "
                      "give its cards lasting UIDs.\n";
        }
        return kSucceeded;
    } catch (const std::exception& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    }
    return kFailed;
}

}  // namespace

ExportArguments parseExport(const Arguments& arguments) {
    Arguments files;
    std::optional<book::ExportFormat> format;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // optionValue moves i past a separate value; continue keeps the option out of the
        // operands.
        if (const auto value = optionValue("--format", arguments, i)) {
            if (format) throw UsageError("--format is given twice");
            if (*value == "vcard") {
                format = book::ExportFormat::VCard4;
            } else if (*value == "vcard3") {
                format = book::ExportFormat::VCard3;
            } else if (*value == "csv") {
                format = book::ExportFormat::Csv;
            } else {
                throw UsageError("--format takes vcard, vcard3 or csv, not " + inQuotes(*value));
            }
            continue;
        }
        // A lone "-" is an operand, meaning standard output, and not an option.
        if (argument.starts_with("-") && argument != "-") {
            throw UsageError("unknown option " + inQuotes(argument));
        }
        if (argument.empty()) throw UsageError("a file name is empty");
        files.push_back(argument);
    }
    // Exactly two operands: the book and the output.
    checkCount(files, {2, 2, "export needs the address book and the file to write",
                       "export takes the address book and one file to write;"});
    ExportArguments command{files[0], files[1]};
    // An explicit --format wins over the name, so "out.txt --format csv" writes CSV. Without
    // --format, a name formatOf cannot classify is refused.
    if (!format) format = book::formatOf(command.out);
    if (!format) {
        throw UsageError("the format cannot be told from the name " + inQuotes(files[1]) +
                         "; end it in .vcf or .csv, or give --format vcard, vcard3 or csv");
    }
    command.format = *format;
    return command;
}

const Command kExport{
    "export",
    "export BOOK OUT [--format vcard|vcard3|csv]",
    R"(  export BOOK OUT
                 Write every card of BOOK, in book order, to the new file OUT
                 (never over an existing file; written under a temporary name
                 and put in place when complete), or to standard output when OUT
                 is "-". The format follows OUT's name: .vcf vCard 4.0, .csv CSV
                 (UTF-8 with a byte-order mark); standard output gets vCard 4.0.
)",
    R"(  --format F     For export: vcard (vCard 4.0), vcard3 (vCard 3.0, for older
                 programs) or csv.
)",
    run,
};

}  // namespace cli
