/*
 * Checks that a path names a regular Jet file, then reads one table in a child process, so that
 * libmdb meeting a damaged file can neither hang nor crash the caller. The child hands each row,
 * then a closing count or failure, to a RowWriter on a pipe. The parent decodes that report and
 * turns every way the child can end into a LegacyError. The time limit grows with the bytes the
 * file really holds on disk. readLegacyBook reads the fixed address table and moves each row into
 * a fixed-size card.
 */
#include "legacy/LegacyBook.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "files/FileType.h"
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
// The largest Jet file: Jet 4 addresses 2 GiB (Jet 3 half that).
constexpr std::uint64_t kLargestJetFile = std::uint64_t{2} << 30;

const std::string kDamaged = "this file is damaged or not a readable Access database";

// Rounds to the nearest tenth and shows the tenth only when it is not zero: 11500 ms gives 115
// tenths, "11.5"; 10040 ms gives 100 tenths, "10".
std::string seconds(std::chrono::milliseconds limit) {
    const auto tenths = (limit.count() + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
}

// The reading child's end: whatever it reads or fails to read goes to the pipe.
void readInChild(int output, const fs::path& file, std::string_view table,
                 const std::vector<std::string>& columns) {
    RowWriter writer(output);
    try {
        // complete is written only after readJetTable returns, so a report ending in 'C' means the
        // whole table was walked. A LegacyError instead becomes an 'F' message with its kind and
        // reason.
        writer.complete(readJetTable(file, table, columns, writer));
    } catch (const LegacyError& error) {
        writer.failure(error.kind(), error.reason());
    }
}

std::vector<Row> collect(const ChildOutcome& child, const fs::path& file,
                         std::chrono::milliseconds limit, std::size_t columns) {
    // How the child ended is checked before its output, since a killed or timed-out child's output
    // is only a prefix.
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
    // decodeReport also returns nullopt when the child exited without writing a final 'C' or 'F';
    // then the exit status is all there is to report.
    if (!report) {
        throw LegacyError(
            Kind::Unreadable, file,
            kDamaged + " (reading it stopped with status " + std::to_string(child.status) + ")");
    }
    // The child's kind and reason are rebuilt into a LegacyError against the parent's path.
    // decodeReport returns a report only with failure or counted set, so counted is set from here
    // on.
    if (report->failure) throw LegacyError(report->failure->first, file, report->failure->second);
    if (report->rows.size() < *report->counted) {
        throw LegacyError(Kind::RowsMissing, file,
                          "the table counts " + std::to_string(*report->counted) +
                              " rows, but only " + std::to_string(report->rows.size()) +
                              " could be read");
    }
    // Rows the table does not count came from slots that hold no rows.
    if (report->rows.size() > *report->counted) {
        throw LegacyError(Kind::Unreadable, file,
                          kDamaged + " (the table counts " + std::to_string(*report->counted) +
                              " rows, but " + std::to_string(report->rows.size()) + " were found)");
    }
    return std::move(report->rows);
}

}  // namespace

// A sparse file's apparent size can be anything; reading takes time for the
// bytes it holds on the disk, and no Jet file holds more than the format's
// largest.
std::chrono::milliseconds readTimeLimit(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return kBaseLimit;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // st_blocks counts 512-byte units, so this is the space the file takes on disk.
    const auto stored = static_cast<std::uint64_t>(status.st_blocks) * 512;
    const auto bytes = std::min({size, stored, kLargestJetFile});
    // Example: a 5 GiB sparse file holding 3 MiB gets 10 s + 3 × 500 ms = 11.5 s. The 2 GiB cap
    // bounds any limit at 10 s + 2048 × 500 ms = 1034 s.
    return kBaseLimit + static_cast<std::int64_t>(bytes >> 20) * kLimitPerMegabyte;
}

std::vector<Row> readLegacyTable(const fs::path& file, std::string_view table,
                                 const std::vector<std::string>& columns,
                                 std::chrono::milliseconds limit) {
    std::error_code error;
    // With the error_code form a failed status does not throw. Types none and unknown are let
    // through below, so the Jet check decides for them.
    const fs::file_type type = fs::status(file, error).type();
    if (type == fs::file_type::not_found) {
        throw LegacyError(Kind::FileMissing, file, "the file does not exist");
    }
    // Checked before anything opens it: opening a named pipe or a device
    // could wait for ever.
    if (type != fs::file_type::regular && type != fs::file_type::none &&
        type != fs::file_type::unknown) {
        throw LegacyError(Kind::NotAFile, file,
                          "this is not a file but " + files::typeInWords(type));
    }
    if (!isJetFile(file)) {
        throw LegacyError(Kind::NotJet, file,
                          "this is not an Access database: its first bytes are not those of the "
                          "Jet format");
    }
    try {
        // The lambda runs in the child and writes to the pipe end runInChild passes it. Everything
        // it captures by reference is the parent's data as copied at the fork.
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
        // decodeReport reads exactly one value per column asked for, so each row holds one value
        // per name in kColumnNames, in that order.
        std::move(row.begin(), row.end(), card.begin());
    }
    return cards;
}

}  // namespace legacy
