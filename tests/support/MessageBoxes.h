#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace testsupport {

// Answers the application's modal message boxes while it lives: each box that
// becomes the active modal widget is recorded and closed with the button that
// `choose` picks for it. Without a choice it presses OK, or Cancel when there
// is no OK, so that an unexpected box never blocks a test.
class MessageBoxes : public QObject {
public:
    struct Box {
        QMessageBox::Icon icon;
        // The text and the informative text, one after the other.
        QString text;
        QMessageBox::StandardButtons buttons;
    };
    using Choice = std::function<QMessageBox::StandardButton(const Box&)>;

    explicit MessageBoxes(Choice choose = {});

    void answer(Choice choose) {
        choose_ = std::move(choose);
        buttonText_.clear();
    }
    void answer(QMessageBox::StandardButton button) {
        choose_ = [button](const Box&) { return button; };
        buttonText_.clear();
    }
    // Presses the button with this text, for buttons of the program's own
    // that are no standard button.
    void answerWithButton(const QString& text) { buttonText_ = text; }

    const QList<Box>& seen() const { return seen_; }
    // The texts of the boxes seen so far, for failure messages.
    QString texts() const;

private:
    void poll();

    Choice choose_;
    QString buttonText_;
    QList<Box> seen_;
    QTimer timer_;
};

}  // namespace testsupport
