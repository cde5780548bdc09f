#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "exchange/Card.h"
#include "exchange/VCardLexer.h"
#include "store/AddressRecord.h"

namespace exchange {

// Maps the content lines of one card (BEGIN:VCARD to END:VCARD, both
// included) to a Card:
// - Name: FN; without FN, N's parts as "prefix given additional family suffix".
// - Address: the first or preferred ADR: its LABEL parameter, else a LABEL
//   property of the same group (or the card's only LABEL), else its parts as
//   lines in the order of its country (exchange/PostalAddress.h; the country
//   part, else Apple's X-ABADR code of its group).
// - Work, Home, Fax: TEL by type (FAX first, then WORK, then HOME; the first or
//   preferred of each type). A number of another type (mobile, pager, untyped)
//   fills Home if Home is still empty once the typed numbers have taken their
//   fields, then Work, and otherwise becomes an extra.
// - Email, Website: the first or preferred EMAIL, URL. Other: the first or
//   preferred NOTE.
// - Every other property with text (a second number or e-mail, ORG, TITLE,
//   BDAY, NICKNAME, X- properties, ...) becomes one extra, "Label: value", the
//   label taken from the group's X-ABLabel when it has one. Properties about
//   the card itself (VERSION, PRODID, REV, N beside FN, ...) are not text of
//   the contact and are skipped, and so are LABEL properties beside an ADR
//   (formatted copies of it). A further ADR is one extra, its parts joined
//   by ", ".
// - PHOTO, LOGO, SOUND, KEY and any base64 value are counted, not kept.
// - UID is kept.
// - Values that broke their declared charset are counted.
// PREF is read in all its forms (2.1 bare PREF, TYPE=pref, PREF=n).
Card mapCard(const std::vector<ContentLine>& lines, FieldSources* sources = nullptr);

// Reads the cards of a vCard stream (2.1, 3.0 or 4.0, any number of cards)
// one at a time.
class VCardReader {
public:
    explicit VCardReader(std::istream& in);

    // Reads the next card; false at the end of the stream. Throws ReadError
    // naming the line and card on a malformed line, a card without END, a
    // BEGIN inside a card, or text outside a card. A 2.1 agent's card
    // embedded after an empty AGENT is read as the property AGENT holding
    // the agent's name.
    bool next(Card& card);

    // Reads the next card's content lines (BEGIN and END included), for
    // callers that map or copy them themselves; false at the end.
    bool nextLines(std::vector<ContentLine>& lines);

    // Number of the card last read (1-based); 0 before the first.
    std::size_t cardNumber() const { return cardNumber_; }

private:
    bool readLines(std::vector<ContentLine>& lines, VCardLexer::Raw raw);
    // Reads an embedded agent's card up to its END:VCARD; gives its name.
    std::string agentName(VCardLexer::Raw raw, std::size_t beginLine);

    VCardLexer lexer_;
    std::size_t cardNumber_ = 0;
    std::vector<ContentLine> lines_;
};

}  // namespace exchange
