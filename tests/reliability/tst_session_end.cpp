// The program ended by the system rather than the user, as a real process:
// a signal (shutdown, logout, a closed terminal) or the loss of the display.
// The name typed and not yet saved reaches the book all the same.
#include <signal.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include "tests/mainwindow/BookFolder.h"
#include "tests/support/Cards.h"

using namespace mwtest;
using namespace testsupport;

namespace {

// An X server of its own, on a display number no other holds.
class VirtualDisplay {
public:
    VirtualDisplay() {
        for (int number = 71; number < 100; ++number) {
            if (QFileInfo::exists(QString("/tmp/.X%1-lock").arg(number))) continue;
            name_ = QString(":%1").arg(number);
            server_.start("Xvfb", {name_, "-nolisten", "tcp", "-screen", "0", "640x480x24"});
            if (!server_.waitForStarted()) return;
            const QString socket = QString("/tmp/.X11-unix/X%1").arg(number);
            for (int wait = 0; wait < 100 && !QFileInfo::exists(socket); ++wait) QTest::qWait(50);
            if (QFileInfo::exists(socket) && server_.state() == QProcess::Running) return;
            server_.kill();
            server_.waitForFinished();
        }
        name_.clear();
    }
    ~VirtualDisplay() { stop(); }

    // The DISPLAY value, or empty when no server could start.
    QString name() const { return server_.state() == QProcess::Running ? name_ : QString(); }
    void stop() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.kill();
        server_.waitForFinished();
    }

private:
    QString name_;
    QProcess server_;
};

}  // namespace

class TestSessionEnd : public QObject {
    Q_OBJECT

private slots:
    void init() { folder_ = std::make_unique<BookFolder>(); }
    void cleanup() { folder_.reset(); }

    void signalSavesAndEnds_data();
    void signalSavesAndEnds();
    void lostDisplaySaves();
    void signalEndsWhileAMessageWaits_data();
    void signalEndsWhileAMessageWaits();

private:
    // Starts the program's window typing a new name over card 1's.
    void startTyping(QProcess& program, const QProcessEnvironment& environment);

    std::unique_ptr<BookFolder> folder_;
};

void TestSessionEnd::startTyping(QProcess& program, const QProcessEnvironment& environment) {
    makeBook(folder_->book(), 3);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QDir::currentPath());
    program.start(CORVELLO_TEST_DRIVER, {"txtName", "Typed before the end"});
    QVERIFY(program.waitForStarted());
    while (!program.canReadLine()) QVERIFY(program.waitForReadyRead(20000));
    QCOMPARE(program.readLine().trimmed(), "typed");
    QCOMPARE(readNames(folder_->book()), QStringList({"Card 1", "Card 2", "Card 3"}));
}

void TestSessionEnd::signalSavesAndEnds_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

// The window closes as if the user had closed it: the card is saved and the
// program ends normally, having asked nothing.
void TestSessionEnd::signalSavesAndEnds() {
    QFETCH(int, signal);
    QProcess program;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    startTyping(program, environment);
    if (QTest::currentTestFailed()) return;

    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signal), 0);

    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QCOMPARE(readNames(folder_->book()), QStringList({"Typed before the end", "Card 2", "Card 3"}));
}

// The X server goes away under the program: Qt ends it at once, and the card
// is saved on the way out.
void TestSessionEnd::lostDisplaySaves() {
    VirtualDisplay display;
    if (display.name().isEmpty()) QSKIP("no Xvfb to run a display of our own");
    QProcess program;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", display.name());
    environment.remove("WAYLAND_DISPLAY");
    startTyping(program, environment);
    if (QTest::currentTestFailed()) return;

    display.stop();

    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(readNames(folder_->book()), QStringList({"Typed before the end", "Card 2", "Card 3"}));
}

void TestSessionEnd::signalEndsWhileAMessageWaits_data() { signalSavesAndEnds_data(); }

// The message about a missing book waits for an answer; the signal ends the
// program all the same, at once, and the message's offer is not taken.
void TestSessionEnd::signalEndsWhileAMessageWaits() {
    QFETCH(int, signal);
    QProcess program;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QDir::currentPath());
    program.start(CORVELLO, {"missing.mdb"});
    QVERIFY(program.waitForStarted());
    QTest::qWait(3000);
    QCOMPARE(program.state(), QProcess::Running);

    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signal), 0);

    const bool ended = program.waitForFinished(4000);
    if (!ended) program.kill();
    QVERIFY2(ended, "the program still ran 4 s after the signal");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + signal);
    QVERIFY(!QFileInfo::exists("missing.mdb"));
}

QTEST_MAIN(TestSessionEnd)
#include "tst_session_end.moc"
