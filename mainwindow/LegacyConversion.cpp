#include "mainwindow/LegacyConversion.h"

#include <optional>
#include <stdexcept>

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

#include "files/HiddenName.h"
#include "files/Identity.h"
#include "files/RemoveOnSignal.h"
#include "legacy/JetFile.h"
#include "mainwindow/Converter.h"
#include "mainwindow/ReplaceAccessBook.h"

namespace {

namespace fs = std::filesystem;

QString tr(const char* text) { return QCoreApplication::translate("LegacyConversion", text); }

QString shown(const fs::path& path) { return QString::fromStdString(path.string()); }

// Another window or program converted the book while this one was asked or
// was converting: the converted book is there to open.
LegacyConversion convertedMeanwhile(QWidget* parent, const fs::path& book) {
    QMessageBox::information(
        parent, parent->windowTitle(),
        tr("The address book \"%1\" has been converted meanwhile, by another window or program; "
           "it is opened as it is now.")
            .arg(shown(book)));
    return LegacyConversion::Converted;
}

void reportFailure(QWidget* parent, const fs::path& book, const QString& why) {
    QMessageBox::warning(parent, parent->windowTitle(),
                         tr("The address book \"%1\" could not be converted.\n%2\n"
                            "The Access file has not been changed.")
                             .arg(shown(book), why));
}

}  // namespace

LegacyConversion offerLegacyConversion(QWidget* parent, const fs::path& file) {
    std::error_code error;
    const fs::path book = fs::absolute(file, error).lexically_normal();
    if (error) return LegacyConversion::NotLegacy;
    // Which file is the Access book: only that one may be kept as such.
    const auto access = files::identityOf(book);
    if (!access || !legacy::isJetFile(book)) return LegacyConversion::NotLegacy;

    QMessageBox ask(QMessageBox::Question, parent->windowTitle(),
                    tr("The address book \"%1\" is in the older Access format, which this "
                       "program does not open directly.")
                        .arg(shown(book)),
                    QMessageBox::Yes | QMessageBox::No, parent);
    ask.setInformativeText(
        tr("Convert it now? The Access file is kept, unchanged, under a new name beside it, "
           "and the converted address book takes its place."));
    ask.setDefaultButton(QMessageBox::Yes);
    if (ask.exec() != QMessageBox::Yes) return LegacyConversion::Kept;
    if (files::identityOf(book) != access) return convertedMeanwhile(parent, book);

    const fs::path converted = files::hiddenName(book.parent_path(), "converted");
    // Gone with the program, should a signal end it between the converter's
    // end and the book's replacement.
    std::optional<files::RemoveOnSignal> unfinished;
    try {
        unfinished.emplace(converted);
    } catch (const std::length_error&) {
        // Too long a name to guard; the converting goes on unguarded.
    }
    const ConverterRun run =
        runConverter(parent, book, converted, tr("Converting the address book..."));
    if (run.end != ConverterRun::End::Cancelled && files::identityOf(book) != access) {
        fs::remove(converted, error);
        return convertedMeanwhile(parent, book);
    }
    switch (run.end) {
        case ConverterRun::End::Cancelled:
            fs::remove(converted, error);
            return LegacyConversion::Kept;
        case ConverterRun::End::Failed:
            reportFailure(parent, book, run.message);
            return LegacyConversion::Kept;
        case ConverterRun::End::Done:
            break;
    }
    try {
        const auto kept = replaceAccessBook(book, converted, *access);
        if (!kept) {
            fs::remove(converted, error);
            return convertedMeanwhile(parent, book);
        }
        QMessageBox::information(
            parent, parent->windowTitle(),
            tr("The address book \"%1\" has been converted.\nThe Access file is kept, unchanged, "
               "as \"%2\".")
                .arg(shown(book), shown(*kept)));
        return LegacyConversion::Converted;
    } catch (const fs::filesystem_error& failure) {
        fs::remove(converted, error);
        reportFailure(parent, book, QString::fromLocal8Bit(failure.what()));
        return LegacyConversion::Kept;
    }
}
