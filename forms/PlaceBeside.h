#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace forms {

// Where a window of `size` (its frame included) goes so that it covers no
// part of the window `owner` (its frame) on the screen area `screen`: right
// of it, else below it, else left of it, the first side where it fits whole,
// lined up with the owner's top or left edge as far as the screen allows.
// Where it fits on no side, it goes on the side with the most room, kept on
// the screen. Returns the top-left corner of its frame.
QPoint placeBeside(const QRect& owner, const QSize& size, const QRect& screen);

}  // namespace forms
