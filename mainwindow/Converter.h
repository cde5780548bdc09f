#pragma once

#include <QString>
#include <filesystem>

class QWidget;

// How a run of the converter ended.
struct ConverterRun {
    enum class End { Done, Failed, Cancelled };
    End end = End::Failed;
    // Done: what the converter printed about its work. Failed: why, as a
    // message for the user.
    QString message;
};

// Runs "corvello-db import SOURCE BOOK" from the program's own folder, where
// both are installed, as a program of its own: a damaged Access file can then
// neither hang nor crash this one. A progress dialog that says `label`, with
// Cancel, shows once it takes more than a moment. The converter ends with the
// program, however that ends, and removes its unfinished book itself.
ConverterRun runConverter(QWidget* parent, const std::filesystem::path& source,
                          const std::filesystem::path& book, const QString& label);
