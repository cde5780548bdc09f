// The programs' command lines, run as real processes with no display: help
// and version print and exit 0, a wrong command line says why with the
// usage and exits 2, and none of them touches a file. A book named on the
// command line, after Qt's own options, is the one the program opens.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The environment of a session without a display.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All three are removed so that the child finds no display and is not told a platform through
    // the environment; only a -platform argument can give it one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(name);
    }
    return environment;
}

// The files a process holds open, as their paths.
QStringList openFiles(qint64 pid) {
    QStringList files;
    // Linux only: each entry under /proc/<pid>/fd is a symbolic link to what that descriptor holds
    // open.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // System adds entries that Files leaves out, such as links to sockets and pipes.
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System)) {
        files.append(fd.symLinkTarget());
    }
    return files;
}

}  // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void init();

    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void opensTheBookNamedAfterQtOptions();
    void noDisplaySaysHowToRunIt_data();
    void noDisplaySaysHowToRunIt();

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

void TestCommandLine::init() {
    // Each test gets a new temporary folder, so the emptiness checks see only what that test's
    // process made; replacing the pointer removes the previous folder.
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
}

void TestCommandLine::answersWithoutADisplay_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // The programs to start and the expected version come from macros not defined in this file.
    const QString corvello = CORVELLO;
    const QString db = CORVELLO_DB;
    const QString version = CORVELLO_VERSION;
    QTest::newRow("help") << corvello << QStringList{"--help"} << 0 << "Usage: corvello [BOOK]"
                          << "";
    // -h shows the same help; this row only checks that it mentions --user-book.
    QTest::newRow("-h") << corvello << QStringList{"-h"} << 0 << "--user-book"
                        << "";
    QTest::newRow("version") << corvello << QStringList{"--version"} << 0
                             << "corvello " + version + "\n"
                             << "";
    // Qt's own options, with their values, are passed over before --version is seen.
    QTest::newRow("version after a Qt option")
        << corvello << QStringList{"-style", "Fusion", "--version"} << 0
        << "corvello " + version + "\n"
        << "";
    QTest::newRow("unknown option")
        << corvello << QStringList{"--frobnicate"} << 2 << ""
        << "corvello: unknown option \"--frobnicate\".\nUsage: corvello [BOOK]";
    QTest::newRow("unknown single-dash option") << corvello << QStringList{"-x"} << 2 << ""
                                                << "unknown option \"-x\"";
    QTest::newRow("two books") << corvello << QStringList{"One.mdb", "Two.mdb"} << 2 << ""
                               << "both \"One.mdb\" and \"Two.mdb\" are given";
    // -platform takes offscreen as its value, so only the two books count as books.
    QTest::newRow("two books around a Qt option")
        << corvello << QStringList{"One.mdb", "-platform", "offscreen", "Two.mdb"} << 2 << ""
        << "both \"One.mdb\" and \"Two.mdb\"";
    QTest::newRow("a book beside --user-book")
        << corvello << QStringList{"--user-book", "One.mdb"} << 2 << ""
        << "\"One.mdb\"";
    // A Qt option at the end with nothing after it is a usage error, exit 2.
    QTest::newRow("Qt option without its value") << corvello << QStringList{"-platform"} << 2 << ""
                                                 << "\"-platform\" needs a value";
    QTest::newRow("corvello-db version")
        << db << QStringList{"--version"} << 0 << "corvello-db " + version + "\n"
        << "";
}

void TestCommandLine::answersWithoutADisplay() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.setWorkingDirectory(folder_->path());

    process.start(program, arguments);

    // Ten seconds; a program that waits for a display fails here instead of hanging the run.
    QVERIFY(process.waitForFinished(10000));
    const QString stdOut = QString::fromUtf8(process.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(process.readAllStandardError());
    // A crash would give CrashExit, so the exit code alone is not relied on.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    // An empty expectation means the stream must be empty; otherwise the text only has to appear
    // in it.
    if (out.isEmpty()) {
        QCOMPARE(stdOut, QString());
    } else {
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
    }
    if (err.isEmpty()) {
        QCOMPARE(stdErr, QString());
    } else {
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
        // Every error row must also print the usage.
        QVERIFY2(stdErr.contains("Usage:"), qPrintable(stdErr));
    }
    // The working folder is still empty: no book such as One.mdb was made and no other file was
    // written.
    QCOMPARE(QDir(folder_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void TestCommandLine::opensTheBookNamedAfterQtOptions() {
    QDir(folder_->path()).mkdir("sub");
    // A subfolder and a space in the name check that the relative argument is resolved against the
    // working folder as a single word.
    const QString book = folder_->filePath("sub/My Book.mdb");
    QProcess create;
    create.start(CORVELLO_DB, {"create", book});
    QVERIFY(create.waitForFinished(10000));
    QCOMPARE(create.exitCode(), 0);
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.setWorkingDirectory(folder_->path());

    // The book comes after two Qt options with values, and -platform offscreen lets the window
    // start without a display.
    process.start(CORVELLO, {"-platform", "offscreen", "-style", "Fusion", "sub/My Book.mdb"});

    QVERIFY(process.waitForStarted());
    // The book is opened after start-up, so the open-file list is polled for up to ten seconds;
    // the failure message shows what was open.
    QTRY_VERIFY2_WITH_TIMEOUT(openFiles(process.processId()).contains(book),
                              qPrintable(openFiles(process.processId()).join(", ")), 10000);
    // The window would otherwise keep running; terminate ends it after the check.
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
}

void TestCommandLine::noDisplaySaysHowToRunIt_data() {
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("a book") << QStringList{"Address.mdb"};
    QTest::newRow("the user's book") << QStringList{"--user-book"};
    // -style gives no platform, so this row still has no display.
    QTest::newRow("a Qt option other than -platform") << QStringList{"-style", "Fusion"};
}

// Without a display, and without -platform, the window cannot be shown: the
// program says what is missing and how to run it anyway, and ends normally
// with status 1, before it has made or opened anything.
void TestCommandLine::noDisplaySaysHowToRunIt() {
    QFETCH(QStringList, arguments);
    QProcessEnvironment environment = withoutDisplay();
    // With XDG_DATA_HOME pointed into the temporary folder, a user's book made by mistake would
    // show up in the emptiness check below.
    environment.insert("XDG_DATA_HOME", folder_->filePath("data"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder_->path());

    process.start(CORVELLO, arguments);

    QVERIFY(process.waitForFinished(10000));
    const QString stdErr = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    // Each phrase must appear: what is missing, both variables, and the xvfb-run way to start
    // without a display; advice to reinstall must not.
    for (const char* says : {"corvello: there is no graphical session", "DISPLAY",
                             "WAYLAND_DISPLAY", "xvfb-run -a corvello"}) {
        QVERIFY2(stdErr.contains(says), qPrintable(stdErr));
    }
    QVERIFY2(!stdErr.contains("reinstall"), qPrintable(stdErr));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

// A GUI-less test main: the test itself needs no display, only the programs it starts.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
