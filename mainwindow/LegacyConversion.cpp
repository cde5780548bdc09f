#include "mainwindow/LegacyConversion.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QWidget>

#include "files/Failure.h"
#include "files/Identity.h"
#include "files/ResolvedPath.h"
#include "files/TemporaryFile.h"
#include "legacy/JetFile.h"
#include "mainwindow/ReplaceAccessBook.h"

namespace {

namespace fs = std::filesystem;

// How long converting may run before the progress dialog shows.
constexpr int kMomentMs = 500;
// How long the converter has to end once asked, before it is killed.
constexpr int kEndMs = 5000;

QString tr(const char* text) { return QCoreApplication::translate("LegacyConversion", text); }

QString shown(const fs::path& path) { return QString::fromStdString(path.string()); }

struct ImportRun {
    enum class End { Done, Failed, Cancelled };
    End end;
    QString message;
};

// The converter is corvello-db from the program's own folder, where both are
// installed. It runs as a program of its own, not as a fork of this one: a
// fork of a program with threads may run only async-signal-safe code, and
// corvello-db has no threads of its own, so it can fork its reader safely.
QString converter() { return QCoreApplication::applicationDirPath() + "/corvello-db"; }

// corvello-db's message without its own name in front.
QString toolMessage(QProcess& process) {
    QString message = QString::fromUtf8(process.readAllStandardError()).trimmed();
    const QString prefix = QStringLiteral("corvello-db: ");
    if (message.startsWith(prefix)) message.remove(0, prefix.size());
    return message;
}

ImportRun runImport(QWidget* parent, const fs::path& book, const fs::path& converted) {
    const QString tool = converter();
    if (!QFileInfo(tool).isExecutable()) {
        return {ImportRun::End::Failed,
                tr("The converter \"%1\" is missing; it belongs beside the program.").arg(tool)};
    }
    QProcess process;
    // The converter ends when this program does, however it ends. It writes
    // into `converted`, which this program made and names or removes: the
    // converter names no file of its own, so none is left when it ends.
    const pid_t self = ::getpid();
    process.setChildProcessModifier([self] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != self) ::_exit(1);
    });
    process.start(tool, {QStringLiteral("import"), shown(book), shown(converted),
                         QStringLiteral("--into-empty")});
    if (!process.waitForStarted()) {
        return {ImportRun::End::Failed,
                tr("The converter \"%1\" could not start: %2.").arg(tool, process.errorString())};
    }

    QProgressDialog progress(tr("Converting the address book..."), tr("Cancel"), 0, 0, parent);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(kMomentMs);
    progress.setValue(0);
    bool cancelled = false;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, &process, [&] {
        cancelled = true;
        process.terminate();
    });
    loop.exec();

    // The loop also ends when the application is quitting.
    if (process.state() != QProcess::NotRunning) {
        cancelled = true;
        process.terminate();
    }
    // Never gone before the converter: its book is removed only once it has
    // ended, so that it writes no more into a file that nothing removes.
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(kEndMs)) {
        process.kill();
        process.waitForFinished(-1);
    }
    if (cancelled) return {ImportRun::End::Cancelled, {}};
    if (process.exitStatus() != QProcess::NormalExit) {
        return {ImportRun::End::Failed, tr("The converter stopped unexpectedly.")};
    }
    if (process.exitCode() != 0) return {ImportRun::End::Failed, toolMessage(process)};
    return {ImportRun::End::Done, {}};
}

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
    const ImportRun run = runImport(parent, book, converted);
    if (run.end != ImportRun::End::Cancelled && files::identityOf(book) != access) {
        return convertedMeanwhile(parent, book);
    }
    switch (run.end) {
        case ImportRun::End::Cancelled:
            return LegacyConversion::Kept;
        case ImportRun::End::Failed:
            reportFailure(parent, book, run.message);
            return LegacyConversion::Kept;
        case ImportRun::End::Done:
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
