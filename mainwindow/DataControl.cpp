#include "mainwindow/DataControl.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

QString toScreen(const std::string& value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

std::string toBook(QString text) {
    return text.replace(QChar('\n'), QStringLiteral("\r\n")).toStdString();
}

QString text(const QWidget* field) {
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) return line->text();
    return static_cast<const QPlainTextEdit*>(field)->toPlainText();
}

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
    bindings_.push_back({field, column});
    dirty_.push_back(false);
    // Nothing to edit until a book is open.
    setReadOnly(field, true);
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        connect(line, &QLineEdit::textEdited, this, [this, binding] { edited(binding); });
    } else {
        auto* box = static_cast<QPlainTextEdit*>(field);
        connect(box, &QPlainTextEdit::textChanged, this, [this, binding] { edited(binding); });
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
        source_.Recordset().SetField(bindings_[i].column, toBook(text(bindings_[i].field)));
        dirty_[i] = false;
    }
}

void DataControl::Reposition() {
    showing_ = true;
    const auto& fields = source_.Recordset().Fields();
    for (const auto& [field, column] : bindings_) {
        QString value = toScreen(fields[column]);
        // A value too long to show whole is shown cut, and its field takes no
        // typing on this card, so that the cut text is never saved over it.
        const bool whole = fitsWhole(field, value);
        if (!whole) value.truncate(kLongestLine);
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            line->setText(value);
            line->setCursorPosition(0);
        } else {
            static_cast<QPlainTextEdit*>(field)->setPlainText(value);
        }
        setReadOnly(field, source_.readOnly() || !whole);
    }
    std::fill(dirty_.begin(), dirty_.end(), false);
    showing_ = false;
}

void DataControl::setFieldsReadOnly(bool readOnly) {
    for (const auto& binding : bindings_) setReadOnly(binding.field, readOnly);
}
