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

}  // namespace

bool unload(QWidget* window) {
    window->hide();
    if (!window->close()) return false;
    if (QApplication::quitOnLastWindowClosed() && !anotherWindowShown(window)) {
        QCoreApplication::quit();
    }
    return true;
}

}  // namespace forms
