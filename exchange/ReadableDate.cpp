/*
 * Converts vCard dates to "day Month year" text and back, using the English month names in
 * kMonths. readableDate accepts only a full eight-digit date or a four-digit date without a year,
 * and otherwise returns its input untouched. vcardDate accepts only the exact shape readableDate
 * writes, so a date survives the round trip. Apple's year 1604 is the one exception: it comes back
 * without a year.
 */
#include "exchange/ReadableDate.h"

#include <array>
#include <charconv>

#include "exchange/Text.h"

namespace exchange {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Apple writes this year for a date without one.
constexpr int kNoYearMarker = 1604;

// The whole of `digits` must be a number; empty text or any trailing character gives none.
std::optional<int> number(std::string_view digits) {
    int value = 0;
    if (digits.empty()) return std::nullopt;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string readableDate(std::string_view date) {
    std::string_view day = text::trim(date);
    day = day.substr(0, day.find('T'));
    std::string digits;
    bool noYear = false;
    if (day.starts_with("--")) {
        noYear = true;
        day.remove_prefix(2);
    }
    for (const char c : day)
        if (c != '-') digits += c;
    // Dashes are dropped wherever they stand, so "1980-01-15" and "19800115" both give the digits
    // "19800115". These read as year 1980, month 01, day 15: "15 January 1980". Any other length
    // returns the untrimmed input.
    if (!allDigits(digits) || digits.size() != (noYear ? 4u : 8u)) return std::string(date);
    const int year = noYear ? 0 : *number(std::string_view(digits).substr(0, 4));
    const int month = *number(std::string_view(digits).substr(noYear ? 0 : 4, 2));
    const int dayOfMonth = *number(std::string_view(digits).substr(noYear ? 2 : 6, 2));
    if (month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > 31) return std::string(date);
    std::string out = std::to_string(dayOfMonth) + " " + std::string(kMonths[month - 1]);
    if (!noYear && year != kNoYearMarker) out += " " + std::to_string(year);
    return out;
}

std::optional<std::string> vcardDate(std::string_view readable) {
    readable = text::trim(readable);
    const std::size_t first = readable.find(' ');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = readable.find(' ', first + 1);
    const auto day = number(readable.substr(0, first));
    // Month names must match exactly, case included. A double space leaves an empty month name, so
    // "3  February" gives none.
    const std::string_view monthName =
        readable.substr(first + 1, second == std::string_view::npos ? second : second - first - 1);
    std::optional<int> year;
    if (second != std::string_view::npos) {
        const std::string_view yearText = readable.substr(second + 1);
        if (yearText.size() != 4 || !allDigits(yearText)) return std::nullopt;
        year = number(yearText);
    }
    int month = 0;
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (kMonths[i] == monthName) month = static_cast<int>(i) + 1;
    if (!day || *day < 1 || *day > 31 || month == 0) return std::nullopt;
    // Pads to two digits: month 2 and day 3 without a year give "--02-03".
    const auto two = [](int value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    if (!year) return "--" + two(month) + "-" + two(*day);
    return std::to_string(*year) + "-" + two(month) + "-" + two(*day);
}

}  // namespace exchange
