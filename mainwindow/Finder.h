#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "store/CardSearch.h"

// Runs the window's Find on a worker thread, one search at a time, through a
// read-only connection of its own to the book, so that the window keeps
// repainting and answering while a search goes through a large book. A
// running search can be stopped; destroying the finder stops it and waits.
class Finder : public QObject {
    Q_OBJECT

public:
    explicit Finder(QObject* parent);
    ~Finder() override;

    bool running() const { return worker_.joinable(); }

    // Looks for `text` from the card `from` on (see store::CardSearch::find)
    // in the book `file`; ends with finished() or failed(), back on the
    // thread that called it. Ignored while a search runs.
    void start(const std::string& file, const QString& text, std::int64_t from,
               store::CardSearch::Direction direction);
    void stop();

signals:
    void finished(store::CardSearch::Result result);
    // A complete message for the user.
    void failed(const QString& message);

private:
    void done();

    std::unique_ptr<store::CardSearch> search_;
    std::string file_;
    std::thread worker_;
};
