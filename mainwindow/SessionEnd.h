#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

class Form1;

// Ends the program as closing its main window does when the system, not the
// user, ends it, so that the card being typed is saved:
// - SIGTERM, SIGHUP and SIGINT (shutdown, logout, a closed terminal) close
//   the window from the event loop, through its closeEvent, then quit; the
//   signal handler itself only writes to a pipe;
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
    static void saveAtExit();

    QPointer<Form1> window_;
    QSocketNotifier* notifier_ = nullptr;
    bool closing_ = false;
};
