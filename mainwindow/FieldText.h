#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

// The text of a field and the value the book holds, converted without loss:
// what the user did not touch goes back to the book byte for byte.

// UTF-8 from the book, a leading byte order mark included.
QString fromBook(std::string_view value);
std::string toBook(const QString& text);

// The line breaks of a multi-line field. Its document makes one paragraph
// break of every kind of line break a book may hold ("\r\n", "\n", "\r",
// U+2029, and the frame marks U+FDD0 and U+FDD1); this remembers which each
// was, so that the value comes back as stored, and a break the user types
// is stored as CR LF. Every other character is shown and kept as it is.
class LineBreaks {
public:
    // The text for QPlainTextEdit::setPlainText: `value` with each of its
    // breaks as one "\n".
    QString show(const QString& value);
    // Follows the field's document: `raw` is its whole text now, paragraph
    // breaks as U+2029 (QTextDocument::toRawText). The first call after
    // show() takes it as shown; every later one records what changed.
    void follow(const QString& raw);
    // The field's text as the book holds it.
    QString value() const;

private:
    QString raw_;
    bool following_ = false;
    // One per paragraph break of raw_, in order.
    std::vector<QString> breaks_;
};
