#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, compiled into the binary from the PNG files in this
// folder (draw_pictures.py draws them).
namespace resources {

enum class ButtonPicture { First, Last, Previous, Next, Exit, Add, Delete };

// The 32 x 32 smiling face that all three windows carry.
QIcon windowIcon();

// The 594 x 495 logo, shown stretched into a box by the main window and the
// About dialog.
QPixmap logoPicture();

// The face of one of the seven record buttons: 41 x 24 pixels, 40 x 24 for First.
QPixmap buttonPicture(ButtonPicture which);

}  // namespace resources
