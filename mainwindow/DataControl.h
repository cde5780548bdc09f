#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <filesystem>
#include <functional>
#include <vector>

#include "mainwindow/FieldText.h"
#include "store/DataSource.h"

class QWidget;

// The main window's data source: the address book's record set and the text
// fields bound to its columns. Fields show the current card whenever the
// record set repositions; what the user changed is handed to the record set
// before it saves, every character the user did not touch as it was. Line
// breaks the user types are stored as CR LF.
class DataControl : public QObject, private store::RecordsetListener {
public:
    // `report` tells the user of a failure while handing typed text over.
    using Report = std::function<void(const std::exception&)>;
    DataControl(QObject* parent, Report report);

    // Binds a QLineEdit or QPlainTextEdit to a column; it is read-only until
    // a book is open.
    void bind(QWidget* field, store::Field column);
    // Opens the book; throws store::StoreError and then stays closed, its
    // fields read-only and empty.
    void open(const std::filesystem::path& file, store::DataSource::Options options);

    store::Recordset& Recordset() { return source_.Recordset(); }
    void Refresh() { source_.Refresh(); }

    // Saves the current card (or drops its changes) and closes the book.
    // Throws store::StoreError when the save fails; the book stays open.
    void close(store::DataSource::Unsaved unsaved) { source_.Close(unsaved); }

    const store::DataSource& source() const { return source_; }

private:
    struct Binding {
        QWidget* field;
        store::Field column;
        // For a multi-line field: its line breaks as the book holds them.
        LineBreaks breaks;
    };

    void Validate() override;
    void Reposition() override;
    void edited(std::size_t binding);
    void setFieldsReadOnly(bool readOnly);

    Report report_;
    store::DataSource source_;
    std::vector<Binding> bindings_;
    // Fields typed into since the card was shown, not yet handed over.
    std::vector<bool> dirty_;
    bool showing_ = false;
};
