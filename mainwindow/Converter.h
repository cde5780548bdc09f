#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// How a run of the converter ended.
struct ConverterRun {
    enum class End { Done, Failed, Cancelled };
    End end = End::Failed;
    // Done: what the converter printed about its work. Failed: why, as a
    // message for the user.
    QString message;
};

// Runs corvello-db from the program's own folder, where both are installed,
// with `arguments`, as a program of its own: a damaged Access file can then
// neither hang nor crash this one. A progress dialog that says `label`, with
// Cancel, shows once it takes more than a moment. The converter ends with the
// program, however that ends; this returns only once it has ended.
ConverterRun runConverter(QWidget* parent, const QStringList& arguments, const QString& label);
