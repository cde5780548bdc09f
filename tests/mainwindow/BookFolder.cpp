#include "tests/mainwindow/BookFolder.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <cstring>

namespace mwtest {

BookFolder::BookFolder() : previous_(QDir::currentPath()) {
    // The store names the book by its real path; so does the test.
    folder_ = QDir(root_.path()).canonicalPath() + "/book";
    QDir().mkpath(folder_);
    QDir::setCurrent(folder_);
}

BookFolder::~BookFolder() {
    QDir::setCurrent(previous_);
    if (!readOnlyView_.isEmpty()) umount2(readOnlyView_.toLocal8Bit().constData(), MNT_DETACH);
    // Give the owner back the right to clean up after the permission bits.
    chmod(folder_.toLocal8Bit().constData(), 0700);
}

QString BookFolder::book() const { return QDir::current().absoluteFilePath("Address.mdb"); }

QString BookFolder::makeReadOnly() {
    if (geteuid() != 0) {
        const bool done =
            chmod(QDir(folder_).absoluteFilePath("Address.mdb").toLocal8Bit().constData(), 0444) ==
                0 &&
            chmod(folder_.toLocal8Bit().constData(), 0555) == 0;
        return done ? QString() : QString("chmod: ") + std::strerror(errno);
    }
    // Permission bits do not stop root; a read-only mount does.
    const QString view = QDir(root_.path()).canonicalPath() + "/read-only";
    QDir().mkpath(view);
    const QByteArray source = folder_.toLocal8Bit();
    const QByteArray target = view.toLocal8Bit();
    if (mount(source.constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0) {
        return QString("bind mount: ") + std::strerror(errno);
    }
    readOnlyView_ = view;
    if (mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
        0) {
        return QString("read-only remount: ") + std::strerror(errno);
    }
    QDir::setCurrent(view);
    return {};
}

}  // namespace mwtest
