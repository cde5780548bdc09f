/*
 * Gives a form its navigation and editing calls over the book's table, keeping one current card
 * with its edit buffer. Every move first calls leaveCard, which runs Update (the listener's
 * Validate, then save) and drops a new card that has nothing typed in it. landOn then sets the
 * position, rowid, UID and both copies of the card, and tells the listener. save hands the table
 * the card as shown, so that the user's changes can be told from another program's. A write that
 * is not Done goes through throwNotWritten, which keeps any conflict for ResolveConflict.
 */
#include "store/Recordset.h"

#include "store/DeletedCards.h"

namespace store {

using Operation = StoreError::Operation;

// Turns an sqlite::Failure thrown by the action into a StoreError that names the operation and the
// book's file; otherwise it passes back the action's own result, whatever its type.
template <typename Action>
auto Recordset::guarded(Operation operation, Action&& action) {
    try {
        return action();
    } catch (const sqlite::Failure& failure) {
        throw StoreError::fromSqlite(operation, failure.code, file_, failure.message);
    }
}

Recordset::Recordset(AddressTable* table, std::string file, std::optional<WriteBlock> writeBlock) {
    attach(table, std::move(file), std::move(writeBlock));
}

void Recordset::attach(AddressTable* table, std::string file,
                       std::optional<WriteBlock> writeBlock) {
    table_ = table;
    file_ = std::move(file);
    writeBlock_ = std::move(writeBlock);
    // The previous card goes without being saved, edits included, since they belonged to the table
    // being left.
    position_ = Position::Empty;
    rowid_ = 0;
    clearFields();
    changed_.reset();
    positionBeforeAddNew_ = Position::Empty;
    rowidBeforeAddNew_ = 0;
    if (table_) landOn(guarded(Operation::Open, [&] { return table_->first(); }), Position::Empty);
}

void Recordset::MoveFirst() {
    leaveCard();
    // This is checked after leaveCard, because saving a new card in an empty table leaves the
    // cursor OnRow. A table that was empty when last read has nothing to move to.
    if (position_ == Position::Empty) return;
    landOn(guarded(Operation::Read, [&] { return table_->first(); }), Position::Empty);
}

void Recordset::MoveLast() {
    leaveCard();
    if (position_ == Position::Empty) return;
    landOn(guarded(Operation::Read, [&] { return table_->last(); }), Position::Empty);
}

void Recordset::MoveNext() {
    leaveCard();
    switch (position_) {
        case Position::Empty:
        case Position::AfterLast:
            return;
        case Position::BeforeFirst:
            landOn(guarded(Operation::Read, [&] { return table_->first(); }), Position::Empty);
            return;
        // rowid_ names a place even when its card is gone, so table_->after finds the next stored
        // row by rowid; if there is none, the cursor stands AfterLast.
        case Position::OnRow:
        case Position::Deleted:
        case Position::NewRow:
            landOn(guarded(Operation::Read, [&] { return table_->after(rowid_); }),
                   Position::AfterLast);
            return;
    }
}

void Recordset::MovePrevious() {
    leaveCard();
    switch (position_) {
        case Position::Empty:
        case Position::BeforeFirst:
            return;
        case Position::AfterLast:
            landOn(guarded(Operation::Read, [&] { return table_->last(); }), Position::Empty);
            return;
        case Position::OnRow:
        case Position::Deleted:
        case Position::NewRow:
            landOn(guarded(Operation::Read, [&] { return table_->before(rowid_); }),
                   Position::BeforeFirst);
            return;
    }
}

void Recordset::MoveToBookmark(std::int64_t bookmark) {
    leaveCard();
    if (position_ == Position::Empty) return;
    // Reads the first row past bookmark - 1 and keeps it only if it is that very row. Example:
    // bookmark 12 with row 12 deleted finds row 15, which is dropped. The cursor then stands
    // Deleted at 12, and MoveNext reaches row 15.
    auto row = guarded(Operation::Read, [&] { return table_->after(bookmark - 1); });
    if (row && row->rowid != bookmark) row.reset();
    rowid_ = bookmark;
    landOn(row, Position::Deleted);
}

void Recordset::AddNew() {
    requireWritable(Operation::Add);
    leaveCard();
    positionBeforeAddNew_ = position_;
    rowidBeforeAddNew_ = rowid_;
    position_ = Position::NewRow;
    clearFields();
    notify();
}

void Recordset::Delete() {
    if (position_ == Position::NewRow) {
        // A pending card is not in the table yet: deleting it just drops it,
        // and the cursor stands where AddNew found it. Before the first or
        // after the last row it stays there, so the next move skips no row.
        rowid_ = rowidBeforeAddNew_;
        // A stored card left for AddNew becomes Deleted rather than OnRow, because the fields were
        // cleared and no card is loaded any more.
        position_ =
            positionBeforeAddNew_ == Position::OnRow ? Position::Deleted : positionBeforeAddNew_;
    } else if (position_ == Position::OnRow) {
        requireWritable(Operation::Delete);
        const auto written = guarded(Operation::Delete, [&] {
            return table_->erase({rowid_, uid_, shown_});
        });
        // A card another program deleted already is gone as asked.
        if (written.outcome != Written::Outcome::Done &&
            written.outcome != Written::Outcome::Gone) {
            throwNotWritten(Operation::Delete, written);
        }
        position_ = Position::Deleted;
    } else {
        return;
    }
    // The deleted card's edits go with it; they must not be saved on the
    // next move, onto whatever rowid_ now names.
    clearFields();
    changed_.reset();
    notify();
}

void Recordset::BringBackDeleted() {
    if (!table_) return;
    requireWritable(Operation::Restore);
    leaveCard();
    // Finding the last kept card and restoring it share one transaction, which is committed only
    // when the restore is Done; any throw leaves before the commit.
    const auto row = guarded(Operation::Restore, [&]() -> std::optional<StoredRow> {
        const auto keeping = keepingOf(table_->connection(), table_->layout());
        if (!keeping.kept) {
            throw StoreError(Operation::Restore, StoreError::Kind::NothingKept, file_,
                             "the book keeps no deleted cards: " + keeping.reason);
        }
        sqlite::Transaction transaction(table_->transactions());
        DeletedCards deleted(table_->connection(), table_->layout());
        const auto card = deleted.last();
        if (!card) {
            throw StoreError(Operation::Restore, StoreError::Kind::NothingKept, file_,
                             "no deleted card is kept that could come back");
        }
        const auto written = deleted.restore(*table_, *card);
        if (written.outcome != Written::Outcome::Done) {
            throwNotWritten(Operation::Restore, written);
        }
        transaction.commit();
        return table_->at(written.card.rowid);
    });
    landOn(row, Position::Deleted);
}

void Recordset::Requery() {
    if (!table_) return;
    leaveCard();
    landOn(guarded(Operation::Read, [&] { return table_->first(); }), Position::Empty);
}

void Recordset::SetField(Field field, std::string value) {
    requireWritable(Operation::Save);
    // With no card current, the edit starts a pending new card and remembers where to return, as
    // AddNew does, so that Delete can put the cursor back.
    if (!hasCurrentCard()) {
        positionBeforeAddNew_ = position_;
        rowidBeforeAddNew_ = rowid_;
        position_ = Position::NewRow;
        clearFields();
    }
    fields_[field] = std::move(value);
    // The mark is what makes the next save write anything, and save hands all the marks to the
    // table to say which fields are the user's.
    changed_.set(index(field));
}

void Recordset::Update() {
    if (listener_) listener_->Validate();
    save();
}

void Recordset::KeepAsNewCard() {
    if (position_ != Position::OnRow) return;
    requireWritable(Operation::Add);
    // Deleting this pending copy returns the cursor to Deleted at this rowid, not to the stored
    // card, which is gone.
    positionBeforeAddNew_ = Position::Deleted;
    rowidBeforeAddNew_ = rowid_;
    position_ = Position::NewRow;
    changed_.set();
}

void Recordset::save() {
    // A card that was only looked at is never written. A pending new card with no marks stays
    // pending here, and leaveCard then drops it.
    if (changed_.none()) return;
    if (position_ == Position::NewRow) {
        const auto written = guarded(Operation::Save, [&] { return table_->insert(fields_); });
        if (written.outcome != Written::Outcome::Done) throwNotWritten(Operation::Save, written);
        // The inserted card takes the rowid and UID the table gave it, and what was typed becomes
        // the card as shown.
        rowid_ = written.card.rowid;
        uid_ = written.card.uid;
        shown_ = fields_;
        position_ = Position::OnRow;
    } else {
        auto written = guarded(Operation::Save, [&] {
            return table_->save({rowid_, uid_, shown_}, fields_, changed_);
        });
        // A refused save throws before the position or the edits change, so the user can try
        // again.
        if (written.outcome != Written::Outcome::Done) throwNotWritten(Operation::Save, written);
        // The card as the book holds it now: the user's changes, and what
        // another program changed in the other fields.
        rowid_ = written.card.rowid;
        shown_ = written.card.record;
        fields_ = std::move(written.card.record);
    }
    changed_.reset();
    conflicts_.reset();
}

void Recordset::throwNotWritten(Operation operation, const Written& written) {
    using Outcome = Written::Outcome;
    switch (written.outcome) {
        case Outcome::Gone:
            throw StoreError(operation, StoreError::Kind::CardDeleted, file_,
                             "another program has deleted this card, or put another card in "
                             "its place");
        case Outcome::Conflict: {
            // The conflicting fields and the other program's text are kept for conflicts(),
            // otherProgramsCard() and ResolveConflict. The message lists each conflicting field by
            // column name, with that program's text, separated by commas.
            conflicts_ = written.conflicts;
            theirs_ = written.card.record;
            std::string fields;
            for (std::size_t i = 0; i < kFieldCount; ++i) {
                if (!conflicts_[i]) continue;
                fields += (fields.empty() ? "" : ", ") + std::string(kColumnNames[i]) + " (now \"" +
                          theirs_.values[i] + "\")";
            }
            throw StoreError(operation, StoreError::Kind::Conflict, file_,
                             "since this card was shown, another program has saved other text "
                             "in the field(s) you changed: " +
                                 fields);
        }
        case Outcome::Dropped:
            throw StoreError(operation, StoreError::Kind::Refused, file_,
                             "the book's table dropped the card without saving it, by a rule of "
                             "its own (a trigger, or a column that takes no repeated value)");
        case Outcome::RemovedAnother:
            throw StoreError(operation, StoreError::Kind::Refused, file_,
                             "saving it would have removed another card, by a rule of the "
                             "book's table (a column that takes no repeated value and replaces "
                             "the card that has it, or a trigger)");
        case Outcome::UidTaken:
        case Outcome::Refused:
            throw StoreError(operation, StoreError::Kind::Refused, file_,
                             "a rule of the book's table refused it (" + written.reason + ")");
        case Outcome::Done:
            break;
    }
    throw StoreError(operation, StoreError::Kind::Failed, file_, "it was not written");
}

void Recordset::ResolveConflict(Keep keep) {
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (!conflicts_[i]) continue;
        if (keep == Keep::Other) {
            fields_.values[i] = theirs_.values[i];
        } else {
            // Typed keeps the typed value and adds a new line to Other, made of the column's name,
            // " saved by another program: " and that program's text. Other is marked, so the next
            // save writes it.
            auto& other = fields_[Field::Other];
            if (!other.empty()) other += "\r\n";
            other +=
                std::string(kColumnNames[i]) + " saved by another program: " + theirs_.values[i];
            changed_.set(index(Field::Other));
        }
        // Neither value is news to the next save any more.
        shown_.values[i] = theirs_.values[i];
    }
    conflicts_.reset();
    notify();
}

void Recordset::leaveCard() {
    Update();
    if (position_ == Position::NewRow) {
        // Nothing was typed into the new card: drop it and move from where
        // the cursor stood before.
        position_ = positionBeforeAddNew_;
        rowid_ = rowidBeforeAddNew_;
    }
}

void Recordset::landOn(const std::optional<StoredRow>& row, Position otherwise) {
    if (row) {
        position_ = Position::OnRow;
        // The buffer and the shown copy both start as the row read, and the marks are cleared, so
        // the next save writes nothing unless the user types.
        rowid_ = row->rowid;
        uid_ = row->uid;
        fields_ = row->record;
        shown_ = row->record;
    } else {
        // Each caller chooses what "no row" means: AfterLast past the end, BeforeFirst before the
        // start, Empty for an empty table, Deleted for a bookmark that has vanished.
        position_ = otherwise;
        clearFields();
    }
    changed_.reset();
    notify();
}

void Recordset::clearFields() { fields_ = AddressRecord{}; }

void Recordset::notify() {
    if (listener_) listener_->Reposition();
}

void Recordset::requireWritable(Operation operation) const {
    if (writeBlock_) throw StoreError(operation, writeBlock_->kind, file_, writeBlock_->reason);
}

}  // namespace store
