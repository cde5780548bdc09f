#pragma once

#include <functional>
#include <string>
#include <vector>

#include "store/AddressRecord.h"
#include "store/DataSource.h"

namespace storetest {

// An operation that saves the current card's edits before it acts.
struct SavePoint {
    std::string name;
    std::function<void(store::DataSource&)> leave;
};

// Every move, AddNew, Refresh and Close.
const std::vector<SavePoint>& savePoints();

// The card whose edits are saved: card 2 of a five-card book, or a new card
// added while standing on it.
enum class EditedCard { Stored, New };
std::string name(EditedCard card);

// On a freshly opened book of cards(5): goes to card 2, adds a new card when
// asked, and types a name and a two-line note into the card.
void editCard(store::Recordset& recordset, EditedCard card);
// The rows of that book once the edit has been saved.
std::vector<store::AddressRecord> rowsAfterSave(EditedCard card);

}  // namespace storetest
