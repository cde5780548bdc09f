#include "forms/PlaceBeside.h"

#include <algorithm>
#include <array>

namespace forms {
namespace {

// `start` moved so that `length` from it stays within [low, high], as far as
// it can.
int keepWithin(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length + 1));
}

enum class Side { Right, Below, Left };

QPoint onSide(Side side, const QRect& owner, const QSize& size, const QRect& screen) {
    const int y = keepWithin(owner.top(), size.height(), screen.top(), screen.bottom());
    const int x = keepWithin(owner.left(), size.width(), screen.left(), screen.right());
    switch (side) {
        case Side::Right:
            return {owner.right() + 1, y};
        case Side::Below:
            return {x, owner.bottom() + 1};
        case Side::Left:
            return {owner.left() - size.width(), y};
    }
    return {};
}

// How much room the screen leaves on that side of the owner, across the
// direction in which the window would stick out.
int room(Side side, const QRect& owner, const QRect& screen) {
    switch (side) {
        case Side::Right:
            return screen.right() - owner.right();
        case Side::Below:
            return screen.bottom() - owner.bottom();
        case Side::Left:
            return owner.left() - screen.left();
    }
    return 0;
}

}  // namespace

QPoint placeBeside(const QRect& owner, const QSize& size, const QRect& screen) {
    constexpr std::array sides = {Side::Right, Side::Below, Side::Left};
    for (const Side side : sides) {
        const QRect placed(onSide(side, owner, size, screen), size);
        if (screen.contains(placed)) return placed.topLeft();
    }
    const Side roomiest = *std::max_element(sides.begin(), sides.end(), [&](Side a, Side b) {
        return room(a, owner, screen) < room(b, owner, screen);
    });
    const QPoint corner = onSide(roomiest, owner, size, screen);
    return {keepWithin(corner.x(), size.width(), screen.left(), screen.right()),
            keepWithin(corner.y(), size.height(), screen.top(), screen.bottom())};
}

}  // namespace forms
