#include "sync/Merge.h"

#include <string>

#include "exchange/CardFile.h"

namespace cardsync {

Step decide(bool known, Side book, Side file) {
    const bool inBook = book != Side::Absent;
    const bool inFolder = file != Side::Absent;
    if (!known) {
        if (inBook && inFolder) return Step::Merge;
        if (inBook) return Step::CopyToFolder;
        return inFolder ? Step::CopyToBook : Step::Nothing;
    }
    if (!inBook && !inFolder) return Step::Forget;
    if (!inBook) return file == Side::Unchanged ? Step::DeleteFile : Step::CopyToBook;
    if (!inFolder) return book == Side::Unchanged ? Step::DeleteFromBook : Step::CopyToFolder;
    if (book == Side::Unchanged && file == Side::Unchanged) return Step::Nothing;
    return Step::Merge;
}

namespace {

void appendLine(std::string& other, std::string_view line) {
    if (!other.empty()) other += "\r\n";
    other += line;
}

}  // namespace

Merged mergeFields(const std::optional<FieldHashes>& base, const store::AddressRecord& book,
                   const store::AddressRecord& file, std::string_view day) {
    Merged merged{book, {}};
    for (std::size_t i = 0; i < store::kFieldCount; ++i) {
        const std::string& ours = book.values[i];
        const std::string& theirs = file.values[i];
        if (exchange::writtenAs(ours, theirs)) continue;
        const bool oursChanged = base ? hashField(ours) != (*base)[i] : !ours.empty();
        const bool theirsChanged = base ? hashField(theirs) != (*base)[i] : !theirs.empty();
        if (!theirsChanged) continue;
        if (!oursChanged) {
            merged.values.values[i] = theirs;
        } else {
            merged.conflicts.push_back(static_cast<store::Field>(i));
        }
    }
    // Conflict lines go after every field is settled, so that a conflict in
    // Other itself keeps the book's Other and adds the folder's below it, on
    // lines of their own: its labelled lines stay as they were and so keep
    // standing for their properties in the file.
    for (const auto field : merged.conflicts) {
        std::string line(store::kColumnNames[store::index(field)]);
        line += " on the phone's copy, ";
        line += day;
        line += field == store::Field::Other ? ":\r\n" : ": ";
        line += file[field];
        appendLine(merged.values[store::Field::Other], line);
    }
    return merged;
}

}  // namespace cardsync
