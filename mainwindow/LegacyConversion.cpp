#include "mainwindow/LegacyConversion.h"

#include <optional>
#include <stdexcept>

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

#include "files/Failure.h"
#include "files/Identity.h"
#include "files/ResolvedPath.h"
#include "files/TemporaryFile.h"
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
    const fs::path book = files::resolvedPath(file, error);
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

    // Made here, empty, under a hidden name beside the book, and gone with
    // this program however it ends, should the book not have taken its place.
    std::optional<files::TemporaryFile> unfinished;
    try {
        unfinished.emplace(book);
    } catch (const files::Failure& failure) {
        reportFailure(parent, book, QString::fromStdString(failure.what()));
        return LegacyConversion::Kept;
    }
    const fs::path converted = unfinished->path();
    // The converter writes into `converted`, which this program made and
    // names or removes: it names no file of its own, so none is left when it
    // ends.
    const ConverterRun run = runConverter(
        parent,
        {QStringLiteral("import"), shown(book), shown(converted), QStringLiteral("--into-empty")},
        tr("Converting the address book..."));
    if (run.end != ConverterRun::End::Cancelled && files::identityOf(book) != access) {
        return convertedMeanwhile(parent, book);
    }
    switch (run.end) {
        case ConverterRun::End::Cancelled:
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
            return convertedMeanwhile(parent, book);
        }
        QMessageBox::information(
            parent, parent->windowTitle(),
            tr("The address book \"%1\" has been converted.\nThe Access file is kept, unchanged, "
               "as \"%2\".")
                .arg(shown(book), shown(*kept)));
        return LegacyConversion::Converted;
    } catch (const fs::filesystem_error& failure) {
        reportFailure(parent, book, QString::fromLocal8Bit(failure.what()));
        return LegacyConversion::Kept;
    }
}
