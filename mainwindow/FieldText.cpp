/*
 * Converts between a book's UTF-8 bytes and field text, and keeps track of the exact line breaks
 * of a multi-line field. show() turns every break into "\n" and records the original characters in
 * order; follow() compares each new raw document text with the previous one and keeps that list
 * lined up with the document's paragraph separators; value() puts the recorded breaks back. The
 * order of calls matters: show, then follow with the text as shown, then follow after every
 * change.
 */
#include "mainwindow/FieldText.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

constexpr QChar kParagraph = QChar::ParagraphSeparator;
const QString kTypedBreak = QStringLiteral("\r\n");

// The length of the line break at `at`, or 0: the characters that
// QTextCursor::insertText makes a paragraph break of, CR LF as one.
qsizetype breakAt(const QString& text, qsizetype at) {
    // CR directly followed by LF is one break of length 2, and a lone CR one of length 1; for
    // "a\r\nb", at 1 gives 2, so one break "\r\n" is recorded and "b" follows.
    switch (text[at].unicode()) {
        case u'\r':
            return at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
        case u'\n':
        case QChar::ParagraphSeparator:
        case 0xFDD0:  // QTextBeginningOfFrame
        case 0xFDD1:  // QTextEndOfFrame
            return 1;
        default:
            return 0;
    }
}

}  // namespace

QString fromBook(std::string_view value) {
    // ConvertInitialBom keeps a leading byte order mark as a character instead of dropping it, so
    // it goes back to the book.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(QByteArrayView(value.data(), static_cast<qsizetype>(value.size())));
}

std::string toBook(const QString& text) { return text.toStdString(); }

QString LineBreaks::show(const QString& value) {
    breaks_.clear();
    following_ = false;
    QString shown;
    shown.reserve(value.size());
    for (qsizetype at = 0; at < value.size();) {
        if (const qsizetype length = breakAt(value, at)) {
            breaks_.push_back(value.mid(at, length));
            shown.append(u'\n');
            at += length;
        } else {
            shown.append(value[at++]);
        }
    }
    return shown;
}

void LineBreaks::follow(const QString& raw) {
    if (!following_) {
        raw_ = raw;
        following_ = true;
        return;
    }
    // The one stretch that differs: the document reports its changes one
    // at a time, and each is one stretch.
    const auto prefix = std::mismatch(raw_.cbegin(), raw_.cend(), raw.cbegin(), raw.cend());
    const qsizetype start = prefix.first - raw_.cbegin();
    qsizetype endOld = raw_.size();
    qsizetype endNew = raw.size();
    while (endOld > start && endNew > start && raw_[endOld - 1] == raw[endNew - 1]) {
        --endOld;
        --endNew;
    }
    const auto breaksIn = [](QStringView text) {
        return static_cast<std::size_t>(text.count(kParagraph));
    };
    // Clamping to breaks_.size() keeps the erase inside the list even if it has fewer entries than
    // separators.
    const std::size_t before = std::min(breaksIn(QStringView(raw_).first(start)), breaks_.size());
    const std::size_t removed = std::min(breaksIn(QStringView(raw_).sliced(start, endOld - start)),
                                         breaks_.size() - before);
    const std::size_t added = breaksIn(QStringView(raw).sliced(start, endNew - start));
    const auto first = breaks_.begin() + static_cast<std::ptrdiff_t>(before);
    // erase returns the position of the removed breaks, and each new separator there gets a typed
    // CR LF; pasting two lines into the middle adds one "\r\n" at that place.
    breaks_.insert(breaks_.erase(first, first + static_cast<std::ptrdiff_t>(removed)), added,
                   kTypedBreak);
    raw_ = raw;
}

QString LineBreaks::value() const {
    QString value;
    value.reserve(raw_.size() + static_cast<qsizetype>(breaks_.size()));
    std::size_t next = 0;
    for (const QChar c : raw_) {
        if (c == kParagraph) {
            // A separator past the recorded breaks is written as a typed CR LF.
            value.append(next < breaks_.size() ? breaks_[next++] : kTypedBreak);
        } else {
            value.append(c);
        }
    }
    return value;
}
