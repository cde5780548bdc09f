/*
 * Loads each picture from the Qt resource system by its path under :/corvello/, building a new
 * QIcon or QPixmap on every call. buttonPicture maps each of the seven enum values to its own
 * file.
 */
#include "resources/Pictures.h"

namespace resources {

QIcon windowIcon() { return QIcon(QStringLiteral(":/corvello/icon.png")); }

QPixmap logoPicture() { return QPixmap(QStringLiteral(":/corvello/logo.png")); }

QPixmap buttonPicture(ButtonPicture which) {
    switch (which) {
        case ButtonPicture::First:
            return QPixmap(QStringLiteral(":/corvello/first.png"));
        case ButtonPicture::Last:
            return QPixmap(QStringLiteral(":/corvello/last.png"));
        case ButtonPicture::Previous:
            return QPixmap(QStringLiteral(":/corvello/previous.png"));
        case ButtonPicture::Next:
            return QPixmap(QStringLiteral(":/corvello/next.png"));
        case ButtonPicture::Exit:
            return QPixmap(QStringLiteral(":/corvello/exit.png"));
        case ButtonPicture::Add:
            return QPixmap(QStringLiteral(":/corvello/add.png"));
        case ButtonPicture::Delete:
            return QPixmap(QStringLiteral(":/corvello/delete.png"));
    }
    // Reached only for a value outside the enumeration, such as one cast from an integer; it gives
    // a null pixmap.
    return {};
}

}  // namespace resources
