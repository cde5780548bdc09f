#pragma once

#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include "resources/Twips.h"

namespace forms {

// Puts a window at the screen position stored with it (in twips from the
// screen's top-left corner). Where that point is not on the window's screen,
// placement is left to the window manager.
inline void moveToStoredPosition(QWidget* window, int left, int top) {
    const QPoint position(resources::twips(left), resources::twips(top));
    if (window->screen()->availableGeometry().contains(position)) {
        window->move(position);
    }
}

}  // namespace forms
