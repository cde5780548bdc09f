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
// which): says so and offers to make a book in its place, new and empty with
// the button "Create Empty Book", as corvello-db create makes one, or from a
// contacts file with "Import Contacts…", as corvello-db import makes one.
// For the user's own book (`folder` Make) Create Empty Book is the default
// button, for any other OK. OK, Escape and the close box make nothing; an
// import that is cancelled or fails comes back to the offer. Returns true
// when the book was made; a failure to make it has been told to the user.
bool offerEmptyBook(QWidget* parent, const store::StoreError& missing, NewBookFolder folder);
