// A program that converts an Access book as the window does at start-up,
// answering Yes to the offer, so that a test can end it with a signal while
// the converter runs. Usage: convert_and_wait BOOK
#include <QApplication>
#include <QWidget>

#include "mainwindow/LegacyConversion.h"
#include "tests/support/MessageBoxes.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) return 2;
    testsupport::MessageBoxes boxes(
        [](const testsupport::MessageBoxes::Box&) { return QMessageBox::Yes; });
    QWidget parent;
    offerLegacyConversion(&parent, argv[1]);
    return 0;
}
