#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace store {

// The address book is the table "Address" in the file "Address.mdb".
inline constexpr std::string_view kFileName = "Address.mdb";
inline constexpr std::string_view kTableName = "Address";

// The eight text columns of a card, in their order on the card.
enum class Field : std::size_t { Name, Address, Work, Home, Fax, Email, Website, Other };
inline constexpr std::size_t kFieldCount = 8;
inline constexpr std::array<std::string_view, kFieldCount> kColumnNames = {
    "Name", "Address", "Work", "Home", "Fax", "Email", "Website", "Other"};

// The extra column that holds each card's lasting identity, its UID, as
// vCards carry it (see store/BookObjects.h).
inline constexpr std::string_view kUidColumn = "UID";

constexpr std::size_t index(Field field) { return static_cast<std::size_t>(field); }

// One row of "Address": eight UTF-8 texts in column order. A line break
// inside a value is the two characters CR LF.
struct AddressRecord {
    std::array<std::string, kFieldCount> values;

    std::string& operator[](Field field) { return values[index(field)]; }
    const std::string& operator[](Field field) const { return values[index(field)]; }
    bool operator==(const AddressRecord&) const = default;
};

}  // namespace store
