#pragma once

#include <QRect>

// Window geometry is laid out in twips (1/1440 inch). Qt's device-independent
// pixel is 1/96 inch, so 15 twips make one pixel; high-DPI scaling is Qt's job.
namespace resources {

inline constexpr int kTwipsPerPixel = 15;

constexpr int twips(int value) { return (value + kTwipsPerPixel / 2) / kTwipsPerPixel; }

constexpr QRect twipsRect(int left, int top, int width, int height) {
    return {twips(left), twips(top), twips(width), twips(height)};
}

}  // namespace resources
