#include "mainwindow/DataControl.h"

#include <QTextDocument>

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The longest line a multi-line field lays out without keeping the window
// busy for seconds: wrapping one long line costs more than linear time.
constexpr qsizetype kLongestLine = 32767;

bool fitsWhole(const QWidget* field, const QString& value) {
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) {
        return value.size() <= line->maxLength();
    }
    qsizetype lineStart = 0;
    for (qsizetype end; (end = value.indexOf('\n', lineStart)) >= 0; lineStart = end + 1) {
        if (end - lineStart > kLongestLine) return false;
    }
    return value.size() - lineStart <= kLongestLine;
}

void setReadOnly(QWidget* field, bool readOnly) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->setReadOnly(readOnly);
    } else {
        static_cast<QPlainTextEdit*>(field)->setReadOnly(readOnly);
    }
}

}  // namespace

DataControl::DataControl(QObject* parent, Report report)
    : QObject(parent), report_(std::move(report)) {}

void DataControl::bind(QWidget* field, store::Field column) {
    const std::size_t binding = bindings_.size();
    bindings_.push_back({field, column, {}});
    dirty_.push_back(false);
    // Nothing to edit until a book is open.
    setReadOnly(field, true);
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        connect(line, &QLineEdit::textEdited, this, [this, binding] { edited(binding); });
    } else {
        auto* box = static_cast<QPlainTextEdit*>(field);
        connect(box->document(), &QTextDocument::contentsChanged, this, [this, box, binding] {
            if (showing_) return;
            bindings_[binding].breaks.follow(box->document()->toRawText());
            edited(binding);
        });
    }
}

void DataControl::open(const std::filesystem::path& file, store::DataSource::Options options) {
    try {
        source_.open(file, options);
    } catch (const store::StoreError&) {
        setFieldsReadOnly(true);
        throw;
    }
    source_.Recordset().setListener(this);
    setFieldsReadOnly(source_.readOnly());
    Reposition();
}

void DataControl::edited(std::size_t binding) {
    if (showing_) return;
    dirty_[binding] = true;
    // Typing where no card is current starts a new card at once, so that the
    // record set knows there is something to save. The text stays in the
    // field when that fails.
    if (source_.Recordset().hasCurrentCard()) return;
    try {
        Validate();
    } catch (const std::exception& error) {
        report_(error);
    }
}

void DataControl::Validate() {
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        if (!dirty_[i]) continue;
        const Binding& binding = bindings_[i];
        const auto* line = qobject_cast<const QLineEdit*>(binding.field);
        std::string value = toBook(line ? line->text() : binding.breaks.value());
        // Typed into and changed back is no change: the column is not written.
        if (value != source_.Recordset().Fields()[binding.column]) {
            source_.Recordset().SetField(binding.column, std::move(value));
        }
        dirty_[i] = false;
    }
}

void DataControl::Reposition() {
    showing_ = true;
    const auto& fields = source_.Recordset().Fields();
    for (auto& [field, column, breaks] : bindings_) {
        auto* line = qobject_cast<QLineEdit*>(field);
        const QString value = fromBook(fields[column]);
        QString shown = line ? value : breaks.show(value);
        // A value too long to show whole is shown cut, and its field takes no
        // typing on this card, so that the cut text is never saved over it.
        const bool whole = fitsWhole(field, shown);
        if (!whole) shown.truncate(kLongestLine);
        if (line) {
            line->setText(shown);
            line->setCursorPosition(0);
        } else {
            auto* box = static_cast<QPlainTextEdit*>(field);
            box->setPlainText(shown);
            breaks.follow(box->document()->toRawText());
        }
        setReadOnly(field, source_.readOnly() || !whole);
    }
    std::fill(dirty_.begin(), dirty_.end(), false);
    showing_ = false;
}

void DataControl::setFieldsReadOnly(bool readOnly) {
    for (const auto& binding : bindings_) setReadOnly(binding.field, readOnly);
}
