#include "tests/support/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>

namespace testsupport {

MessageBoxes::MessageBoxes(Choice choose) : choose_(std::move(choose)) {
    // A modal box runs its own event loop, so the timer keeps firing in it.
    connect(&timer_, &QTimer::timeout, this, &MessageBoxes::poll);
    timer_.start(10);
}

QString MessageBoxes::texts() const {
    QStringList texts;
    for (const Box& box : seen_) texts.append(box.text);
    return texts.join("\n---\n");
}

void MessageBoxes::poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    const Box seen{box->icon(), box->text() + '\n' + box->informativeText(),
                   box->standardButtons()};
    seen_.append(seen);
    QAbstractButton* button = nullptr;
    if (!buttonText_.isEmpty()) {
        for (QAbstractButton* candidate : box->buttons()) {
            if (candidate->text() == buttonText_) button = candidate;
        }
    } else if (choose_) {
        button = box->button(choose_(seen));
    } else {
        button = box->button(seen.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok
                                                                    : QMessageBox::Cancel);
    }
    QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    if (button) {
        button->click();
    } else {
        box->done(QMessageBox::NoButton);
    }
    // Give the activation back to the box's window, as a window manager
    // does; the offscreen platform leaves no window active.
    if (owner && owner->isVisible()) owner->activateWindow();
}

}  // namespace testsupport
