#pragma once

#include <QString>
#include <QTemporaryDir>

namespace mwtest {

// A fresh temporary folder made the current folder, where the main window
// looks for its book. The previous current folder comes back, and the folder
// goes away, with the object.
class BookFolder {
public:
    BookFolder();
    ~BookFolder();
    BookFolder(const BookFolder&) = delete;
    BookFolder& operator=(const BookFolder&) = delete;

    // The book's full path, "Address.mdb" in the current folder.
    QString book() const;

    // Makes the folder and its book unwritable and the current folder, in a
    // way that holds for root too: as root through a read-only bind mount of
    // the folder, otherwise through permission bits. Returns why that failed,
    // or an empty text.
    QString makeReadOnly();

private:
    QString previous_;
    QTemporaryDir root_;
    QString folder_;
    QString readOnlyView_;
};

}  // namespace mwtest
