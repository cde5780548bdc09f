#include "mainwindow/Converter.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QWidget>

namespace {

// How long converting may run before the progress dialog shows.
constexpr int kMomentMs = 500;
// How long the converter has to end once asked, before it is killed.
constexpr int kEndMs = 5000;

QString tr(const char* text) { return QCoreApplication::translate("Converter", text); }

// It runs as a program of its own, not as a fork of this one: a fork of a
// program with threads may run only async-signal-safe code, and corvello-db
// has no threads of its own while it forks its reader.
QString converter() { return QCoreApplication::applicationDirPath() + "/corvello-db"; }

// corvello-db's message without its own name in front.
QString toolMessage(QProcess& process) {
    QString message = QString::fromUtf8(process.readAllStandardError()).trimmed();
    const QString prefix = QStringLiteral("corvello-db: ");
    if (message.startsWith(prefix)) message.remove(0, prefix.size());
    return message;
}

}  // namespace

ConverterRun runConverter(QWidget* parent, const QStringList& arguments, const QString& label) {
    const QString tool = converter();
    if (!QFileInfo(tool).isExecutable()) {
        return {ConverterRun::End::Failed,
                tr("The converter \"%1\" is missing; it belongs beside the program.").arg(tool)};
    }
    QProcess process;
    // The converter ends when this program does, however it ends.
    const pid_t self = ::getpid();
    process.setChildProcessModifier([self] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != self) ::_exit(1);
    });
    process.start(tool, arguments);
    if (!process.waitForStarted()) {
        return {ConverterRun::End::Failed,
                tr("The converter \"%1\" could not start: %2.").arg(tool, process.errorString())};
    }

    QProgressDialog progress(label, tr("Cancel"), 0, 0, parent);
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
    // Never gone before the converter, so that whatever it writes into is
    // removed only once it has ended.
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(kEndMs)) {
        process.kill();
        process.waitForFinished(-1);
    }
    if (cancelled) return {ConverterRun::End::Cancelled, {}};
    if (process.exitStatus() != QProcess::NormalExit) {
        return {ConverterRun::End::Failed, tr("The converter stopped unexpectedly.")};
    }
    if (process.exitCode() != 0) return {ConverterRun::End::Failed, toolMessage(process)};
    return {ConverterRun::End::Done, QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}
