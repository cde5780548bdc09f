/*
 * Tells the user that a book is missing and, in a loop, offers to make an empty one, to import
 * one, or to make nothing; it returns whether a book now exists at that path. The message box is
 * built anew each round, so when importContacts returns false the same offer comes back. makeBook
 * makes the book's folder first only for NewBookFolder::Make, then hands the path to
 * book::makeAddressBook.
 */
#include "mainwindow/EmptyBookOffer.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <filesystem>
#include <system_error>

#include "book/BookError.h"
#include "book/MakeAddressBook.h"
#include "mainwindow/ImportContacts.h"
#include "store/StoreError.h"

namespace {

namespace fs = std::filesystem;

QString tr(const char* text) { return QCoreApplication::translate("EmptyBookOffer", text); }

// create_directories reports through the error_code rather than throwing, and its value becomes a
// BookError naming both the book and the folder. With MustExist no folder is made, so a missing
// folder is left for makeAddressBook to fail on.
void makeBook(const fs::path& book, NewBookFolder folder) {
    if (folder == NewBookFolder::Make) {
        std::error_code error;
        fs::create_directories(book.parent_path(), error);
        if (error) {
            throw book::BookError::fromErrno(
                book, "making its folder \"" + book.parent_path().string() + "\"", error.value());
        }
    }
    book::makeAddressBook(book, 0);
}

}  // namespace

bool offerEmptyBook(QWidget* parent, const store::StoreError& missing, NewBookFolder folder) {
    const QString book = QString::fromStdString(missing.file());
    // Someone who starts the program for their own book wants one; a book
    // named on the command line may just be misspelt.
    const bool usersOwn = folder == NewBookFolder::Make;
    for (;;) {
        QMessageBox box(QMessageBox::Warning, parent->windowTitle(),
                        tr("Cannot open the address book \"%1\": %2.")
                            .arg(book, QString::fromStdString(missing.reason())),
                        QMessageBox::NoButton, parent);
        box.setInformativeText(
            tr("Choose Create Empty Book to make a new, empty address book there now, or Import "
               "Contacts\u2026 to make it from a vCard, CSV or Access file. Or choose OK, put "
               "your address book at that place and start the program again."));
        auto* create = box.addButton(tr("Create Empty Book"), QMessageBox::AcceptRole);
        auto* import = box.addButton(tr("Import Contacts\u2026"), QMessageBox::AcceptRole);
        auto* ok = box.addButton(QMessageBox::Ok);
        // Escape is mapped to OK, so Escape and the close box end the offer without making
        // anything, whatever the default button is.
        box.setDefaultButton(usersOwn ? create : ok);
        box.setEscapeButton(ok);
        box.exec();
        if (box.clickedButton() == import) {
            // A true result from importContacts means the book was made; anything else falls
            // through to showing the offer again.
            if (importContacts(parent, fs::path(missing.file()), usersOwn)) return true;
            continue;
        }
        // OK and Escape both land here and return false; nothing is made and nothing more is said.
        if (box.clickedButton() != create) return false;
        try {
            makeBook(fs::path(missing.file()), folder);
            return true;
        } catch (const std::exception& error) {
            // The failure's what() text is shown as the whole message, and the offer ends instead
            // of asking again.
            QMessageBox::warning(parent, parent->windowTitle(), QString::fromUtf8(error.what()));
            return false;
        }
    }
}
