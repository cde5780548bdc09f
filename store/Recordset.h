#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/AddressRecord.h"
#include "store/AddressTable.h"
#include "store/StoreError.h"

namespace store {

// Whoever shows the current card: the record set asks it for pending edits
// before it saves (Validate) and tells it when the current card has changed
// (Reposition).
class RecordsetListener {
public:
    virtual ~RecordsetListener() = default;
    virtual void Validate() = 0;
    virtual void Reposition() = 0;
};

// A cursor over the rows of "Address" in rowid order, with the edit buffer of
// the current card. The card's changes are saved before every move, before
// AddNew, before a Refresh and when the data source closes; a failed save
// throws StoreError and leaves the position and the edits as they were.
class Recordset {
public:
    enum class Position { Empty, BeforeFirst, OnRow, AfterLast, NewRow, Deleted };

    // Why the book takes no changes: it is read-only, or it could not be opened.
    struct WriteBlock {
        StoreError::Kind kind;
        std::string reason;
    };

    // Without a table the record set stays empty and takes no changes.
    Recordset(AddressTable* table, std::string file, std::optional<WriteBlock> writeBlock);

    // Puts the record set on another table, or on none, with no card being
    // edited. On a table it stands on the first row and tells the listener,
    // which it keeps.
    void attach(AddressTable* table, std::string file, std::optional<WriteBlock> writeBlock);

    void setListener(RecordsetListener* listener) { listener_ = listener; }

    // Before the first row, or no rows at all. ("EOF" is a standard macro,
    // hence the trailing underscore of its twin.)
    bool BOF() const { return position_ == Position::Empty || position_ == Position::BeforeFirst; }
    bool EOF_() const { return position_ == Position::Empty || position_ == Position::AfterLast; }

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // The stored card now current, for coming back to it; 0 when none is.
    std::int64_t Bookmark() const { return position_ == Position::OnRow ? rowid_ : 0; }
    // Makes the stored card `bookmark` current. When another program has
    // deleted it meanwhile, the cursor stands in its place as after Delete:
    // no card is current, and MoveNext or MovePrevious reaches its neighbours.
    void MoveToBookmark(std::int64_t bookmark);
    void AddNew();
    void Delete();
    // Brings back the card deleted last that the book keeps (see
    // store/DeletedCards.h), with its values and its UID, and makes it
    // current, after saving the card being left. Throws StoreError
    // (Kind::NothingKept) when the book keeps no card that can come back,
    // saying why.
    void BringBackDeleted();
    // Reads the table again and stands on its first row.
    void Requery();

    Position position() const { return position_; }
    bool readOnly() const { return writeBlock_.has_value(); }
    std::string writeBlockReason() const { return writeBlock_ ? writeBlock_->reason : ""; }
    // A stored row or a pending new one is current.
    bool hasCurrentCard() const {
        return position_ == Position::OnRow || position_ == Position::NewRow;
    }
    // The current card as shown, with the user's edits.
    const AddressRecord& Fields() const { return fields_; }
    ChangedFields changed() const { return changed_; }

    // Records the user's edit of one field. Typing while no card is current
    // starts a new card, so that the text is kept.
    void SetField(Field field, std::string value);
    // Writes the current card's changes now.
    void Update();
    // After another program deleted the current card: makes its text, as
    // shown, a pending new card, so that the next save inserts it.
    void KeepAsNewCard();

    // After a save was refused because another program saved other text in
    // a field the user changed (StoreError::Kind::Conflict): the fields
    // concerned and the other program's text in them.
    ChangedFields conflicts() const { return conflicts_; }
    const AddressRecord& otherProgramsCard() const { return theirs_; }
    enum class Keep { Typed, Other };
    // Settles the conflict for the next save. Typed: the typed text is saved,
    // and each of the other program's values goes to a line of Other that
    // says where it came from. Other: the field takes the other program's
    // text instead of the typed one.
    void ResolveConflict(Keep keep);

private:
    void save();
    [[noreturn]] void throwNotWritten(StoreError::Operation operation, const Written& written);
    void leaveCard();
    void landOn(const std::optional<StoredRow>& row, Position otherwise);
    void clearFields();
    void notify();
    void requireWritable(StoreError::Operation operation) const;
    template <typename Action>
    auto guarded(StoreError::Operation operation, Action&& action);

    AddressTable* table_;
    std::string file_;
    std::optional<WriteBlock> writeBlock_;
    RecordsetListener* listener_ = nullptr;

    Position position_ = Position::Empty;
    std::int64_t rowid_ = 0;
    AddressRecord fields_;
    // The current card's UID and values as read from the table, by which a
    // save finds it again and tells the user's changes from another
    // program's.
    std::string uid_;
    AddressRecord shown_;
    ChangedFields changed_;
    ChangedFields conflicts_;
    AddressRecord theirs_;
    // Where an untouched new card returns to when it is dropped.
    Position positionBeforeAddNew_ = Position::Empty;
    std::int64_t rowidBeforeAddNew_ = 0;
};

}  // namespace store
