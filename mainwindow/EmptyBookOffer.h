#pragma once

class QWidget;

namespace store {
class StoreError;
}

enum class NewBookFolder {
    // The book's folder must be there already, as for corvello-db create.
    MustExist,
    // The folder is made too: the user's own book, the first time.
    Make,
};

// The book could not be opened because it does not exist (`missing` says
// which): says so and offers to make a new, empty book in its place with the
// button "Create Empty Book", as corvello-db create makes one. OK, Escape and
// the close box make nothing. Returns true when the book was made; a failure
// to make it has been told to the user.
bool offerEmptyBook(QWidget* parent, const store::StoreError& missing, NewBookFolder folder);
