#pragma once

#include <filesystem>

class QWidget;

// Asks for a contacts file (a vCard file, a CSV file or an old Access address
// book) and makes the new address book `target` from it, as
// "corvello-db import FILE BOOK" does, with the book's folder too when
// `makeFolder` says so. The import runs beside the window, with a progress
// dialog and its Cancel once it takes more than a moment. All or nothing:
// a cancelled or refused import leaves no book. Tells the user what was
// imported, or why nothing was (the file and its line). Returns true when
// the book was made, false when the user cancelled or the import failed.
bool importContacts(QWidget* parent, const std::filesystem::path& target, bool makeFolder);
