#include "mainwindow/EmptyBookOffer.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <filesystem>
#include <system_error>

#include "book/BookError.h"
#include "book/MakeAddressBook.h"
#include "store/StoreError.h"

namespace {

namespace fs = std::filesystem;

QString tr(const char* text) { return QCoreApplication::translate("EmptyBookOffer", text); }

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
    QMessageBox box(QMessageBox::Warning, parent->windowTitle(),
                    tr("Cannot open the address book \"%1\": %2.")
                        .arg(book, QString::fromStdString(missing.reason())),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(
        tr("Choose Create Empty Book to make a new, empty address book there now. Or choose OK, "
           "put your address book at that place and start the program again."));
    auto* create = box.addButton(tr("Create Empty Book"), QMessageBox::AcceptRole);
    auto* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    if (box.clickedButton() != create) return false;
    try {
        makeBook(fs::path(missing.file()), folder);
        return true;
    } catch (const std::exception& error) {
        QMessageBox::warning(parent, parent->windowTitle(), QString::fromUtf8(error.what()));
        return false;
    }
}
