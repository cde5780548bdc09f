#include "legacy/LegacyBook.h"

#include <cstring>
#include <system_error>

#include "legacy/ChildProcess.h"
#include "legacy/JetFile.h"
#include "legacy/JetReader.h"
#include "legacy/RowStream.h"

namespace legacy {
namespace {

namespace fs = std::filesystem;
using Kind = LegacyError::Kind;

constexpr auto kBaseLimit = std::chrono::seconds(10);
constexpr auto kLimitPerMegabyte = std::chrono::milliseconds(500);

const std::string kDamaged = "this file is damaged or not a readable Access database";

std::string seconds(std::chrono::milliseconds limit) {
    const auto tenths = (limit.count() + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
}

// The reading child's end: whatever it reads or fails to read goes to the pipe.
void readInChild(int output, const fs::path& file, std::string_view table,
                 const std::vector<std::string>& columns) {
    RowWriter writer(output);
    try {
        writer.complete(readJetTable(file, table, columns, writer));
    } catch (const LegacyError& error) {
        writer.failure(error.kind(), error.reason());
    }
}

std::vector<Row> collect(const ChildOutcome& child, const fs::path& file,
                         std::chrono::milliseconds limit, std::size_t columns) {
    switch (child.end) {
        case ChildOutcome::End::TimedOut:
            throw LegacyError(
                Kind::Unreadable, file,
                kDamaged + " (reading it did not finish within " + seconds(limit) + " seconds)");
        case ChildOutcome::End::Killed:
            throw LegacyError(Kind::Unreadable, file,
                              kDamaged + " (reading it crashed: " + strsignal(child.status) + ")");
        case ChildOutcome::End::Exited:
            break;
    }
    auto report = decodeReport(child.output, columns);
    if (!report) {
        throw LegacyError(
            Kind::Unreadable, file,
            kDamaged + " (reading it stopped with status " + std::to_string(child.status) + ")");
    }
    if (report->failure) throw LegacyError(report->failure->first, file, report->failure->second);
    if (report->rows.size() < *report->counted) {
        throw LegacyError(Kind::RowsMissing, file,
                          "the table counts " + std::to_string(*report->counted) +
                              " rows, but only " + std::to_string(report->rows.size()) +
                              " could be read");
    }
    return std::move(report->rows);
}

}  // namespace

std::chrono::milliseconds readTimeLimit(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    const auto megabytes = error ? 0 : static_cast<std::int64_t>(size >> 20);
    return kBaseLimit + megabytes * kLimitPerMegabyte;
}

std::vector<Row> readLegacyTable(const fs::path& file, std::string_view table,
                                 const std::vector<std::string>& columns,
                                 std::chrono::milliseconds limit) {
    std::error_code error;
    const auto type = fs::status(file, error).type();
    if (type == fs::file_type::not_found) {
        throw LegacyError(Kind::FileMissing, file, "the file does not exist");
    }
    if (type != fs::file_type::regular && type != fs::file_type::directory &&
        type != fs::file_type::unknown && type != fs::file_type::none) {
        throw LegacyError(Kind::NotJet, file,
                          type == fs::file_type::fifo
                              ? "this is a named pipe (FIFO), not a regular file"
                              : "this is a special file, not a regular file");
    }
    if (!isJetFile(file)) {
        throw LegacyError(Kind::NotJet, file,
                          "this is not an Access database: its first bytes are not those of the "
                          "Jet format");
    }
    try {
        const auto child =
            runInChild([&](int output) { readInChild(output, file, table, columns); }, limit);
        return collect(child, file, limit, columns.size());
    } catch (const std::system_error& failure) {
        throw LegacyError(Kind::Failed, file,
                          std::string("the reader could not run (") + failure.what() + ")");
    }
}

std::vector<LegacyCard> readLegacyBook(const fs::path& file, std::chrono::milliseconds limit) {
    const std::vector<std::string> columns(store::kColumnNames.begin(), store::kColumnNames.end());
    std::vector<LegacyCard> cards;
    for (Row& row : readLegacyTable(file, store::kTableName, columns, limit)) {
        LegacyCard& card = cards.emplace_back();
        std::move(row.begin(), row.end(), card.begin());
    }
    return cards;
}

}  // namespace legacy
