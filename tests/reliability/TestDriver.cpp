// The program's main window in a process of its own, worked from outside for
// tests of two programs on one book and of the program ended by the system.
// Usage: corvello_test_driver FIELD TEXT. Opens Form1 on "Address.mdb" in the
// current folder and ends with signals and the session as the program does,
// types TEXT over the text of the field named FIELD, prints "typed", and
// waits for a line on standard input; then leaves through the Exit button, as
// the user would. Message boxes are answered with OK (or Cancel) and printed
// as "box: TEXT".
#include <QApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <iostream>

#include "mainwindow/Form1.h"
#include "mainwindow/SessionEnd.h"
#include "tests/support/MessageBoxes.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: corvello_test_driver FIELD TEXT\n";
        return 2;
    }
    const QString field = QString::fromLocal8Bit(argv[1]);
    const QString text = QString::fromLocal8Bit(argv[2]);
    testsupport::MessageBoxes boxes;
    auto* form = new Form1;  // deletes itself when closed
    form->openBook();
    SessionEnd sessionEnd(form);
    form->show();

    QSocketNotifier input(0, QSocketNotifier::Read);
    input.setEnabled(false);
    QObject::connect(&input, &QSocketNotifier::activated, form, [&] {
        input.setEnabled(false);
        form->cmdExit_Click();
    });
    QTimer::singleShot(0, form, [&] {
        auto* control = form->findChild<QWidget*>(field);
        if (!control) qFatal("no control named %s", qPrintable(field));
        control->setFocus();
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(control, text);
        std::cout << "typed" << std::endl;
        input.setEnabled(true);
    });
    const int code = QApplication::exec();
    for (const auto& box : boxes.seen()) std::cout << "box: " << box.text.toStdString() << "\n";
    return code;
}
