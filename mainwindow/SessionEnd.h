#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

class Form1;

// Ends the program as closing its main window does when the system, not the
// user, ends it, so that the card being typed is saved:
// - SIGTERM, SIGHUP and SIGINT (shutdown, logout, a closed terminal) close
//   the window from the event loop, through its closeEvent, then quit; the
//   signal handler itself only writes to a pipe. Whatever is open, the
//   program ends within a second or two: while a message waits for an
//   answer (or closing asks one), the card is saved without asking and the
//   program exits with status 128 + the signal's number, the message left
//   unanswered;
// - the session manager's request to save saves the current card;
// - when the display connection is lost, Qt ends the program with exit():
//   the card is saved then, without asking, as nothing can be shown.
// One at a time; it puts the signals back to their defaults when it goes.
class SessionEnd : public QObject {
public:
    explicit SessionEnd(Form1* window);
    ~SessionEnd() override;
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

private:
    void signalled();
    void closeWindow();
    [[noreturn]] void endWithoutAsking();
    static void saveAtExit();

    static constexpr int kAnswerTime = 1000;  // ms
    static constexpr int kSignalledStatus = 128;

    QPointer<Form1> window_;
    QSocketNotifier* notifier_ = nullptr;
    bool closing_ = false;
    int signal_ = 0;
};
