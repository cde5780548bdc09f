#include "mainwindow/ImportContacts.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include "book/ImportCards.h"
#include "exchange/Sniff.h"
#include "mainwindow/Converter.h"

namespace {

namespace fs = std::filesystem;

// How long importing may run before the progress dialog shows, and how often
// it then counts the cards read.
constexpr int kMomentMs = 500;
constexpr int kCountEveryMs = 200;

QString tr(const char* text) { return QCoreApplication::translate("ImportContacts", text); }

QString shown(const fs::path& path) { return QString::fromStdString(path.string()); }

// Thrown through the import when the user cancels it.
struct Cancelled {};

struct Outcome {
    std::optional<book::ImportedCards> imported;
    std::exception_ptr error;
    bool cancelled = false;
};

fs::path chooseFile(QWidget* parent) {
    QFileDialog chooser(parent, tr("Import Contacts"), QDir::homePath(),
                        tr("Contacts (*.vcf *.vcard *.csv *.mdb);;All files (*)"));
    chooser.setObjectName("importChooser");
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
    return fs::path(chooser.selectedFiles().first().toStdString());
}

// Runs the import of a vCard or CSV file on a thread of its own while the
// window's thread shows its progress; Cancel stops it at the next card.
Outcome importBeside(QWidget* parent, const fs::path& source, const fs::path& target) {
    std::atomic<bool> cancel{false};
    std::atomic<std::uint64_t> read{0};
    QProgressDialog progress(tr("Importing \"%1\"...").arg(shown(source)), tr("Cancel"), 0, 0,
                             parent);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(kMomentMs);
    progress.setValue(0);
    QObject::connect(&progress, &QProgressDialog::canceled, [&cancel] { cancel = true; });
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, &progress, [&] {
        progress.setLabelText(
            tr("Importing \"%1\": %2 cards read...").arg(shown(source)).arg(read.load()));
    });
    counter.start(kCountEveryMs);

    QEventLoop loop;
    Outcome outcome;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        try {
            outcome.imported =
                book::importCards(source, target, [&](std::uint64_t done, std::uint64_t) {
                    if (cancel) throw Cancelled{};
                    read = done;
                });
        } catch (const Cancelled&) {
            outcome.cancelled = true;
        } catch (...) {
            outcome.error = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The loop also ends when the application is quitting.
    if (!finished) cancel = true;
    worker.join();
    // A cancel that came after the last card: the new book goes again.
    if (cancel && outcome.imported && outcome.imported->madeBook) {
        std::error_code ignored;
        fs::remove(outcome.imported->book, ignored);
        outcome.imported.reset();
        outcome.cancelled = true;
    }
    return outcome;
}

QString summary(const fs::path& source, const book::ImportedCards& imported) {
    QString text = tr("Imported \"%1\" into the new address book \"%2\": %3 added, %4 updated, "
                      "%5 unchanged.")
                       .arg(shown(source), shown(imported.book))
                       .arg(imported.added)
                       .arg(imported.updated)
                       .arg(imported.unchanged);
    if (imported.binaryValuesLeftOut > 0) {
        text += '\n' + tr("Left out %1 picture(s), logo(s), sound(s) or key(s): a card has no "
                          "place for them.")
                           .arg(imported.binaryValuesLeftOut);
    }
    return text;
}

void refuse(QWidget* parent, const fs::path& source, const QString& why) {
    QMessageBox::warning(parent, parent->windowTitle(),
                         why.isEmpty() ? tr("Cannot import \"%1\".").arg(shown(source)) : why);
}

// Imports `source` into the new book `target`; true when it was made.
bool importFile(QWidget* parent, const fs::path& source, const fs::path& target) {
    exchange::SourceKind kind;
    try {
        kind = book::sourceKind(source);
    } catch (const std::exception& error) {
        refuse(parent, source, QString::fromUtf8(error.what()));
        return false;
    }
    if (kind == exchange::SourceKind::Access) {
        // An Access book is read by the converter, in a process of its own.
        // corvello-db names the new book only once it is complete, and
        // removes what it wrote when it is asked to end.
        const ConverterRun run =
            runConverter(parent, {QStringLiteral("import"), shown(source), shown(target)},
                         tr("Importing \"%1\"...").arg(shown(source)));
        if (run.end == ConverterRun::End::Cancelled) return false;
        if (run.end == ConverterRun::End::Failed) {
            refuse(parent, source, run.message);
            return false;
        }
        QMessageBox::information(parent, parent->windowTitle(), run.message);
        return true;
    }
    const Outcome outcome = importBeside(parent, source, target);
    if (outcome.cancelled) return false;
    if (outcome.error) {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const std::exception& error) {
            refuse(parent, source, QString::fromUtf8(error.what()));
        } catch (...) {
            refuse(parent, source, {});
        }
        return false;
    }
    QMessageBox::information(parent, parent->windowTitle(), summary(source, *outcome.imported));
    return true;
}

// The folders that making `folder` would make, innermost first.
std::vector<fs::path> missingFolders(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path at = folder; !at.empty() && !fs::exists(at, error); at = at.parent_path()) {
        missing.push_back(at);
    }
    return missing;
}

}  // namespace

bool importContacts(QWidget* parent, const fs::path& target, bool makeFolder) {
    const fs::path source = chooseFile(parent);
    if (source.empty()) return false;
    const fs::path folder = target.parent_path();
    std::error_code error;
    const std::vector<fs::path> made =
        makeFolder ? missingFolders(folder) : std::vector<fs::path>{};
    if (makeFolder) fs::create_directories(folder, error);
    if (error) {
        refuse(parent, source,
               tr("Cannot make the folder \"%1\" for the address book: %2.\nCheck that you may "
                  "write to its parent folder, then try again.")
                   .arg(shown(folder), QString::fromStdString(error.message())));
        return false;
    }
    if (importFile(parent, source, target)) return true;
    // Folders made for nothing go again, as long as they are empty.
    for (const fs::path& madeFolder : made) {
        if (!fs::remove(madeFolder, error)) break;
    }
    return false;
}
