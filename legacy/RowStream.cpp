/*
 * Encodes and decodes the messages a reading child sends its parent. RowWriter gathers rows in
 * pending_ and writes them once 64 KiB has built up. It always flushes after the closing failure
 * or complete message, so the parent gets every row before the end marker. decodeReport walks the
 * bytes with Cursor, which reads little-endian numbers and length-prefixed text and yields nullopt
 * once bytes run out. It accepts a report only if it ends exactly with one 'F' or 'C' message.
 */
#include "legacy/RowStream.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace legacy {
namespace {

constexpr char kRow = 'R';
constexpr char kFailure = 'F';
constexpr char kComplete = 'C';
constexpr std::size_t kFlushAt = 64 * 1024;
// Failed must stay the last enumerator: kind bytes above it are refused as malformed.
constexpr auto kLastKind = static_cast<unsigned char>(LegacyError::Kind::Failed);

void appendNumber(std::string& out, std::uint64_t value, int bytes) {
    // Least significant byte first: 300 in 4 bytes is 2C 01 00 00.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

void appendText(std::string& out, std::string_view text) {
    appendNumber(out, text.size(), 4);
    out += text;
}

// Reads fields off the front of a report; every read fails once it runs out.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

    bool atEnd() const { return bytes_.empty(); }
    std::optional<std::uint64_t> number(int bytes) {
        // Too few bytes leave the cursor untouched and yield nullopt.
        if (bytes_.size() < static_cast<std::size_t>(bytes)) return std::nullopt;
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value |= std::uint64_t{static_cast<unsigned char>(bytes_[i])} << (8 * i);
        }
        bytes_.remove_prefix(bytes);
        return value;
    }
    std::optional<std::string> text() {
        const auto size = number(4);
        // A stated length beyond the bytes left means the report was cut inside the text.
        if (!size || bytes_.size() < *size) return std::nullopt;
        std::string value(bytes_.substr(0, *size));
        bytes_.remove_prefix(*size);
        return value;
    }

private:
    std::string_view bytes_;
};

std::optional<Row> decodeRow(Cursor& in, std::size_t columns) {
    Row row;
    row.reserve(columns);
    for (std::size_t i = 0; i < columns; ++i) {
        const auto present = in.number(1);
        // The presence byte must be 0 (NULL) or 1 (text follows); any other value makes the report
        // malformed.
        if (!present || *present > 1) return std::nullopt;
        if (*present == 0) {
            row.emplace_back();
            continue;
        }
        auto value = in.text();
        if (!value) return std::nullopt;
        row.push_back(std::move(value));
    }
    return row;
}

}  // namespace

void RowWriter::row(const Row& values) {
    pending_ += kRow;
    for (const Value& value : values) {
        pending_ += static_cast<char>(value ? 1 : 0);
        if (value) appendText(pending_, *value);
    }
    // The threshold is checked after a whole row, so the buffer may pass 64 KiB by up to one row.
    if (pending_.size() >= kFlushAt) flush();
}

void RowWriter::failure(LegacyError::Kind kind, std::string_view reason) {
    pending_ += kFailure;
    pending_ += static_cast<char>(kind);
    appendText(pending_, reason);
    // Flushed at once: the parent only reads what reaches the pipe before the child ends.
    flush();
}

void RowWriter::complete(std::uint64_t counted) {
    pending_ += kComplete;
    appendNumber(pending_, counted, 8);
    flush();
}

void RowWriter::flush() {
    std::string_view left = pending_;
    // write may take only part of the buffer or be interrupted; the loop resumes at the rest.
    // pending_ is cleared only after all of it is written.
    while (!left.empty()) {
        const ssize_t written = ::write(descriptor_, left.data(), left.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) throw std::system_error(errno, std::generic_category(), "write");
        left.remove_prefix(static_cast<std::size_t>(written));
    }
    pending_.clear();
}

std::optional<Report> decodeReport(std::string_view bytes, std::size_t columns) {
    Report report;
    Cursor in(bytes);
    while (!in.atEnd()) {
        const auto tag = in.number(1);
        if (tag == static_cast<unsigned char>(kRow)) {
            auto row = decodeRow(in, columns);
            if (!row) return std::nullopt;
            report.rows.push_back(std::move(*row));
        } else if (tag == static_cast<unsigned char>(kFailure)) {
            const auto kind = in.number(1);
            auto reason = in.text();
            // A failure must be the last message: any byte after it makes the whole report
            // malformed.
            if (!kind || *kind > kLastKind || !reason || !in.atEnd()) return std::nullopt;
            report.failure.emplace(static_cast<LegacyError::Kind>(*kind), std::move(*reason));
            return report;
        } else if (tag == static_cast<unsigned char>(kComplete)) {
            report.counted = in.number(8);
            if (!report.counted || !in.atEnd()) return std::nullopt;
            return report;
        } else {
            return std::nullopt;
        }
    }
    // Reached when the bytes end without 'F' or 'C': empty output, or a child that stopped in
    // mid-stream.
    return std::nullopt;
}

}  // namespace legacy
