#include "mainwindow/SessionEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSessionManager>
#include <QTimer>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "mainwindow/Form1.h"

namespace {

constexpr std::array kSignals = {SIGTERM, SIGHUP, SIGINT};

// The pipe from the signal handler to the event loop, and the one live
// SessionEnd, for the exit() hook.
int signalPipe[2] = {-1, -1};
SessionEnd* current = nullptr;

void onSignal(int number) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals) sigaction(number, &action, nullptr);
}

}  // namespace

SessionEnd::SessionEnd(Form1* window) : window_(window) {
    if (current) qFatal("SessionEnd: only one at a time");
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) qFatal("SessionEnd: no pipe");
    current = this;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionEnd::signalled);
    setHandler(onSignal);

    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        // Asking first lets the window report a failed save.
        manager.allowsInteraction();
        if (window_) window_->commitData();
        manager.release();
    });

    static const bool hooked = std::atexit(&SessionEnd::saveAtExit) == 0;
    if (!hooked) qWarning("SessionEnd: cannot save when the display goes");
}

SessionEnd::~SessionEnd() {
    setHandler(SIG_DFL);
    current = nullptr;
    delete notifier_;
    for (int& end : signalPipe) {
        ::close(end);
        end = -1;
    }
}

void SessionEnd::signalled() {
    char bytes[16];
    for (ssize_t got; (got = ::read(signalPipe[0], bytes, sizeof bytes)) > 0;)
        signal_ = static_cast<unsigned char>(bytes[got - 1]);
    closeWindow();
}

// A question waiting for an answer (a message at start-up, a failed save
// while closing, ...) is left unanswered: nobody may be there to answer it.
// The card is saved without asking, as when the display goes, and the
// program ends at once.
void SessionEnd::closeWindow() {
    if (closing_ || QApplication::activeModalWidget()) endWithoutAsking();
    closing_ = true;
    // Closing saves; when that fails, the window asks, and the question is
    // left unanswered after a moment.
    auto* unanswered = new QTimer(this);
    unanswered->setSingleShot(true);
    connect(unanswered, &QTimer::timeout, this, &SessionEnd::endWithoutAsking);
    unanswered->start(kAnswerTime);
    const bool closed = !window_ || window_->close();
    if (!closed) endWithoutAsking();
    QCoreApplication::quit();
}

void SessionEnd::endWithoutAsking() {
    // exit() runs saveAtExit().
    std::exit(kSignalledStatus + signal_);
}

void SessionEnd::saveAtExit() {
    if (current && current->window_) current->window_->saveWithoutAsking();
}
