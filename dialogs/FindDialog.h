#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The Find dialog: a text field, Find Next, Find Previous, Stop and Close,
// and a line that says how the last search ended. It only asks; the main
// window searches its book and tells the dialog what happened. Modeless; its
// Close (Escape, the close box) hides it and stops a running search, and it
// keeps its text for the next time and for F3.
class FindDialog : public QDialog {
    Q_OBJECT

public:
    enum class Direction { Next, Previous };

    explicit FindDialog(QWidget* parent);

    QString text() const;

    // While a search runs: only Stop and Close work.
    void searching();
    // `note`: anything worth saying about the card found, such as that the
    // search went on from the first card.
    void found(const QString& note);
    void notFound(const QString& text);
    void stopped();
    // The search failed; the main window has said why.
    void failed();

signals:
    void findRequested(const QString& text, FindDialog::Direction direction);
    void stopRequested();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void idle(const QString& result);
    void request(Direction direction);

    QLineEdit* txtFind;
    QPushButton* cmdFindNext;
    QPushButton* cmdFindPrevious;
    QPushButton* cmdStop;
    QPushButton* cmdClose;
    QLabel* lblResult;
    bool searching_ = false;
};
