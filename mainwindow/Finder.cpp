/*
 * Runs store::CardSearch on a std::thread, one search at a time, and delivers its outcome as
 * signals. start keeps the open CardSearch while the file stays the same; a failure to open one is
 * emitted at once from start itself. The worker posts its result back as a queued call that first
 * joins the thread and then emits, so running() stays true until that call.
 */
#include "mainwindow/Finder.h"

#include <sqlite3.h>

#include <QMetaObject>
#include <exception>
#include <optional>

#include "store/StoreError.h"

namespace {

// Wraps the SQLite failure in a StoreError for a read, to word it as other store failures are
// worded.
QString messageFor(const sqlite::Failure& failure, const std::string& file) {
    return QString::fromUtf8(store::StoreError::fromSqlite(store::StoreError::Operation::Read,
                                                           failure.code, file, failure.message)
                                 .what());
}

}  // namespace

Finder::Finder(QObject* parent) : QObject(parent) {}

// The worker uses search_ and this, so a running search is stopped and joined before those members
// are destroyed.
Finder::~Finder() {
    if (!running()) return;
    search_->stop();
    worker_.join();
}

void Finder::start(const std::string& file, const QString& text, std::int64_t from,
                   store::CardSearch::Direction direction) {
    if (running()) return;
    if (!search_ || file_ != file) {
        search_.reset();
        try {
            search_ = std::make_unique<store::CardSearch>(file);
            file_ = file;
        } catch (const sqlite::Failure& failure) {
            emit failed(messageFor(failure, file));
            return;
        }
    }
    search_->arm();
    worker_ = std::thread([this, needle = text.toStdString(), from, direction] {
        std::optional<store::CardSearch::Result> result;
        std::optional<sqlite::Failure> failure;
        try {
            result = search_->find(needle, from, direction);
        } catch (const sqlite::Failure& caught) {
            failure = caught;
        } catch (const std::exception& caught) {
            // Out of memory, say: no exception may end the worker thread.
            failure = sqlite::Failure{SQLITE_ERROR, caught.what()};
        }
        // Back on the finder's thread; dropped if the finder is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, result, failure] {
                // Joining first makes running() false before any listener reacts, so a slot may
                // start the next search.
                done();
                if (result) {
                    emit finished(*result);
                } else {
                    // The connection may be what failed: the next search opens a new one.
                    search_.reset();
                    emit failed(messageFor(*failure, file_));
                }
            },
            Qt::QueuedConnection);
    });
}

void Finder::stop() {
    // Without a running search nothing happens.
    if (running()) search_->stop();
}

void Finder::done() { worker_.join(); }
