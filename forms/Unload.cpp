#include "forms/Unload.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

namespace forms {
namespace {

bool anotherWindowShown(const QWidget* closing) {
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [closing](const QWidget* window) {
        const auto type = window->windowType();
        return window != closing && window->isVisible() &&
               (type == Qt::Window || type == Qt::Dialog) &&
               window->testAttribute(Qt::WA_QuitOnClose);
    });
}

// The dialogs a window owns (made with it as their parent, such as the Find
// dialog) go with it; windows of their own, such as the About dialogs, stay.
bool owns(const QWidget* owner, const QWidget* window) {
    for (const QWidget* above = window->parentWidget(); above; above = above->parentWidget())
        if (above == owner) return true;
    return false;
}

void closeOwnedWindows(const QWidget* owner) {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible() || !owns(owner, window)) continue;
        window->hide();
        window->close();
    }
}

}  // namespace

bool unload(QWidget* window) {
    window->hide();
    if (!window->close()) return false;
    closeOwnedWindows(window);
    if (QApplication::quitOnLastWindowClosed() && !anotherWindowShown(window)) {
        QCoreApplication::quit();
    }
    return true;
}

}  // namespace forms
