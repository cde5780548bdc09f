#include "store/Recordset.h"

namespace store {

using Operation = StoreError::Operation;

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
        position_ =
            positionBeforeAddNew_ == Position::OnRow ? Position::Deleted : positionBeforeAddNew_;
    } else if (position_ == Position::OnRow) {
        requireWritable(Operation::Delete);
        guarded(Operation::Delete, [&] { table_->remove(rowid_, shown_); });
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

void Recordset::Requery() {
    if (!table_) return;
    leaveCard();
    landOn(guarded(Operation::Read, [&] { return table_->first(); }), Position::Empty);
}

void Recordset::SetField(Field field, std::string value) {
    requireWritable(Operation::Save);
    if (!hasCurrentCard()) {
        positionBeforeAddNew_ = position_;
        rowidBeforeAddNew_ = rowid_;
        position_ = Position::NewRow;
        clearFields();
    }
    fields_[field] = std::move(value);
    changed_.set(index(field));
}

void Recordset::Update() {
    if (listener_) listener_->Validate();
    save();
}

void Recordset::KeepAsNewCard() {
    if (position_ != Position::OnRow) return;
    requireWritable(Operation::Add);
    positionBeforeAddNew_ = Position::Deleted;
    rowidBeforeAddNew_ = rowid_;
    position_ = Position::NewRow;
    changed_.set();
}

void Recordset::save() {
    if (changed_.none()) return;
    if (position_ == Position::NewRow) {
        const auto rowid = guarded(Operation::Save, [&] { return table_->insert(fields_); });
        if (!rowid) throwDropped();
        rowid_ = *rowid;
        position_ = Position::OnRow;
    } else {
        switch (guarded(Operation::Save,
                        [&] { return table_->update(rowid_, shown_, fields_, changed_); })) {
            case AddressTable::Write::Done:
                break;
            case AddressTable::Write::RowGone:
                throw StoreError(Operation::Save, StoreError::Kind::CardDeleted, file_,
                                 table_->writesCheckTheShownCard()
                                     ? "another program has deleted or changed this card"
                                     : "another program has deleted this card");
            case AddressTable::Write::Dropped:
                throwDropped();
        }
    }
    if (table_->writesCheckTheShownCard()) shown_ = fields_;
    changed_.reset();
}

void Recordset::throwDropped() const {
    throw StoreError(Operation::Save, StoreError::Kind::Refused, file_,
                     "the book's table dropped the card without saving it, by a rule of its own "
                     "(a trigger, or a column that takes no repeated value)");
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
        rowid_ = row->rowid;
        fields_ = row->record;
        if (table_->writesCheckTheShownCard()) shown_ = row->record;
    } else {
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
