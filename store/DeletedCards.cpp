/*
 * Reads and restores the cards a book keeps after they are deleted, from the table
 * "Address_deleted". keepingOf() checks the cards' UIDs, then name clashes with other programs'
 * objects, then whether the objects are present, and returns the first reason that applies.
 * keepDeletedCards() creates only the missing objects and does nothing at all on a clash.
 * DeletedCards prepares its three statements once. Each query steps one of them, copies the row
 * into a KeptCard and resets the statement whether or not it throws, so the next call starts
 * afresh.
 */
#include "store/DeletedCards.h"

#include "store/BookObjects.h"
#include "store/CardIdentity.h"
#include "store/Schema.h"

namespace store {
namespace {

constexpr std::string_view kWhenWritten =
    "; it gets them the next time corvello-db writes to it (import, sync, restore or merge)";

// This order fixes the columns fetch() reads: entry at 0, deleted at 1, uid at 2, and the fields
// from 3 on.
std::string keptColumns() {
    std::string columns = "entry, deleted, uid";
    for (const auto name : kColumnNames) columns += ", " + quoted(name);
    return columns;
}

}  // namespace

Keeping keepingOf(const sqlite::Connection& connection, const TableLayout& layout) {
    // UIDs are checked first, so a book lacking them gets that reason even when the other checks
    // would also fail.
    if (!hasCardIdentity(connection, layout)) {
        return {false, "its cards have no UIDs of their own, which keeping them needs" +
                           std::string(kWhenWritten)};
    }
    const auto objects = deletedObjects(layout);
    if (const auto* foreign = firstForeign(connection, objects)) {
        return {false, "another program's " + foreign->type + " " + quoted(foreign->name) +
                           " holds the name that keeping them needs"};
    }
    if (!allPresent(connection, objects)) {
        return {false, "the book has no table for them yet" + std::string(kWhenWritten)};
    }
    return {true, {}};
}

void keepDeletedCards(const sqlite::Connection& connection, const TableLayout& layout) {
    const auto objects = deletedObjects(layout);
    // A single clash skips every object, so the book never gets only part of them from here.
    if (firstForeign(connection, objects)) return;
    for (const auto& object : objects) {
        // Objects that are already present are left as they are.
        if (presence(connection, object) == Presence::Missing) connection.execute(object.sql);
    }
}

// comeBack_ takes kept copies that have no UID or whose UID no card of the book has now, newest
// entry first; withUid_ takes only the newest copy of one UID.
DeletedCards::DeletedCards(const sqlite::Connection& connection, const TableLayout& layout)
    : comeBack_(connection, "SELECT " + keptColumns() +
                                " FROM \"Address_deleted\" AS k WHERE k.uid IS NULL OR NOT EXISTS "
                                "(SELECT 1 FROM " +
                                tableName(layout) + " WHERE " + quoted(layout.uidColumn) +
                                " = k.uid) ORDER BY entry DESC"),
      withUid_(connection, "SELECT " + keptColumns() +
                               " FROM \"Address_deleted\" WHERE uid = ?1 ORDER BY entry DESC "
                               "LIMIT 1"),
      forget_(connection, "DELETE FROM \"Address_deleted\" WHERE entry = ?1") {}

std::optional<KeptCard> DeletedCards::fetch(sqlite::Statement& statement) {
    if (!statement.step()) return std::nullopt;
    KeptCard card;
    card.entry = statement.integer(0);
    card.deleted = statement.integer(1);
    card.uid = statement.text(2);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        card.record.values[i] = statement.text(static_cast<int>(i) + 3);
    }
    return card;
}

// The callback must not call each() or last(), which share comeBack_ and would reset it in the
// middle of the scan.
void DeletedCards::each(const std::function<void(const KeptCard&)>& card) {
    try {
        while (auto kept = fetch(comeBack_)) card(*kept);
    } catch (...) {
        // The statement is reset on any exception, including one from the callback, so that it can
        // be stepped again.
        comeBack_.reset();
        throw;
    }
    comeBack_.reset();
}

std::optional<KeptCard> DeletedCards::last() {
    try {
        // Only the first row, the latest deletion, is taken; the reset drops the rest.
        auto card = fetch(comeBack_);
        comeBack_.reset();
        return card;
    } catch (...) {
        comeBack_.reset();
        throw;
    }
}

std::optional<KeptCard> DeletedCards::withUid(std::string_view uid) {
    // A UID with no kept copy gives nullopt.
    withUid_.bind(1, uid);
    try {
        auto card = fetch(withUid_);
        withUid_.reset();
        return card;
    } catch (...) {
        withUid_.reset();
        throw;
    }
}

Written DeletedCards::restore(AddressTable& cards, const KeptCard& card) {
    Written written = cards.insert(card.record, card.uid);
    // When the insert is refused or fails, the kept copy stays in place.
    if (written.outcome != Written::Outcome::Done) return written;
    forget_.bind(1, card.entry);
    // The kept copy is deleted in the same transaction as the insert.
    forget_.execute();
    // The returned card carries the values as they were restored.
    written.card.record = card.record;
    return written;
}

}  // namespace store
