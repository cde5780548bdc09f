// Reading vCard files as real producers write them: 2.1 with quoted-printable
// and CHARSET, 3.0 with grouped properties and labels, 4.0 with PREF and
// LABEL, folds, LF-only files, a byte-order mark, lower case; and files that
// are broken somewhere in the middle.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "exchange/ReadError.h"
#include "exchange/VCardLexer.h"
#include "exchange/VCardReader.h"

namespace {

using exchange::Card;
using exchange::ReadError;
using exchange::VCardReader;
using store::AddressRecord;

// Every LF becomes CR LF, so the producer files can be written with plain \n. A CR already in the
// text is left alone, so input holding "\r\n" would come out as "\r\r\n".
std::string crlf(std::string_view text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// One Card object is passed to next on every call and a copy is stored. Anything a card kept from
// the one before would therefore show up in the field comparison. A ReadError from next passes
// straight out of readAll.
std::vector<Card> readAll(const std::string& file) {
    std::istringstream in(file);
    VCardReader reader(in);
    std::vector<Card> cards;
    Card card;
    while (reader.next(card)) cards.push_back(card);
    return cards;
}

// The defaulted arguments let most cases give only the record. The outlook case gives {record, "",
// 1} because of its one PHOTO.
struct Expected {
    Expected(AddressRecord record, std::string uid = {}, int binaryValuesLeftOut = 0,
             int damagedValues = 0)
        : record(std::move(record)),
          uid(std::move(uid)),
          binaryValuesLeftOut(binaryValuesLeftOut),
          damagedValues(damagedValues) {}

    AddressRecord record;  // with the extras in Other, as an import stores it
    // Empty when the card has no UID line.
    std::string uid;
    // The number of binary values, such as a PHOTO, that the reader does not import. Each case
    // that has one photo expects 1.
    int binaryValuesLeftOut;
    // The number of values in which octets that did not decode were replaced by U+FFFD. The
    // charset case expects 2: one from the =FF in FN and one from the =FF in NOTE.
    int damagedValues;
};

// cards lists one Expected per card, in file order. name is the gtest parameter name.
struct Producer {
    const char* name;
    std::string file;
    std::vector<Expected> cards;
};

// Folds `line` every `width` octets, even inside a UTF-8 sequence, as some
// producers do, alternating space and tab.
std::string foldEvery(std::string_view line, std::size_t width) {
    // Example: a 10-octet line at width 7 becomes "abcdefg\r\n hij\r\n". The first fold uses a
    // space, because n is 1 there; the second fold uses a tab, and so on in turn.
    std::string out;
    for (std::size_t pos = 0, n = 0; pos < line.size(); pos += width, ++n) {
        if (pos > 0) out += n % 2 ? "\r\n " : "\r\n\t";
        out += line.substr(pos, width);
    }
    return out + "\r\n";
}

// This value is folded at 7 and at 5 octets, so its non-ASCII octets get split mid-sequence by the
// folds.
const std::string kJapanese =
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\xA1\xE3\x83\xA2 "
    "\xF0\x9F\x98\x80 Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m \xCE\xA9";

// Each record gives the eight values in the order Name, Address, Work, Home, Fax, Email, Website,
// Other. Values that find no field become "Label: value" lines after the note in Other. A cell
// number fills Home when the card has no home number; otherwise it becomes "Mobile:". A PREF email
// wins the Email field over earlier ones. Addresses are laid out in their country's order, for
// example "80331 München" but "Cupertino, CA 95014". When Name has no FN, it is built from N:
// prefix, given, additional, family, suffix.
std::vector<Producer> producers() {
    return {
        {"phone_2_1_quoted_printable_utf8",
         crlf("BEGIN:VCARD\n"
              "VERSION:2.1\n"
              "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\n"
              "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller\n"
              "TEL;CELL:+49 170 1234567\n"
              "TEL;WORK;VOICE:+49 30 1234567\n"
              "TEL;HOME;FAX:+49 30 7654321\n"
              "EMAIL;INTERNET;PREF:juergen@example.de\n"
              "EMAIL;INTERNET:j.mueller@example.com\n"
              "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=C3=9Fe 5;M=C3=BC=\n"
              "nchen;Bayern;80331;Deutschland\n"
              "NOTE;ENCODING=QUOTED-PRINTABLE:Erste Zeile=0D=0A=\n"
              "Zweite Zeile\n"
              "END:VCARD\n"),
         {{{{"J\xC3\xBCrgen M\xC3\xBCller",
             "Hauptstra\xC3\x9F"
             "e 5\r\n80331 M\xC3\xBCnchen, Bayern\r\nDeutschland",
             "+49 30 1234567", "+49 170 1234567", "+49 30 7654321", "juergen@example.de", "",
             "Erste Zeile\r\nZweite Zeile\r\nEmail: j.mueller@example.com"}}}}},
        {"outlook_2_1_windows_1252_with_photo",
         crlf("BEGIN:VCARD\n"
              "VERSION:2.1\n"
              "N;LANGUAGE=de;CHARSET=Windows-1252:Gr\xF6\xDF"
              "er;Ren\xE9\n"
              "FN;CHARSET=Windows-1252:Ren\xE9 Gr\xF6\xDF"
              "er\n"
              "ORG:Beispiel GmbH;Vertrieb\n"
              "TITLE:Leiter\n"
              "TEL;WORK;VOICE:(030) 555-0100\n"
              "ADR;WORK;PREF:;;Am Markt 1;Berlin;;10117;Germany\n"
              "LABEL;WORK;PREF;ENCODING=QUOTED-PRINTABLE:Am Markt 1=0D=0A10117 Berlin\n"
              "URL;WORK:http://www.example.de\n"
              "PHOTO;TYPE=JPEG;ENCODING=BASE64:\n"
              " /9j/4AAQSkZJRgABAQEAYABgAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHRof\n"
              " Hh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/wAALCAABAAEBAREA/8QAFAAB\n"
              "\n"
              "EMAIL;PREF;INTERNET:rene@example.de\n"
              "REV:20240102T030405Z\n"
              "END:VCARD\n"),
         {{{{"Ren\xC3\xA9 Gr\xC3\xB6\xC3\x9F"
             "er",
             "Am Markt 1\r\n10117 Berlin", "(030) 555-0100", "", "", "rene@example.de",
             "http://www.example.de", "Organization: Beispiel GmbH, Vertrieb\r\nTitle: Leiter"}},
           "",
           1}}},
        {"iphone_3_0_grouped_labels",
         crlf("BEGIN:VCARD\n"
              "VERSION:3.0\n"
              "PRODID:-//Apple Inc.//iPhone OS 17.0//EN\n"
              "N:Appleseed;Johnny;;;\n"
              "FN:Johnny Appleseed\n"
              "ORG:Apple Inc.;\n"
              "item1.TEL;type=pref:+1 (408) 555-0101\n"
              "item1.X-ABLabel:_$!<Mobile>!$_\n"
              "TEL;type=CELL;type=VOICE:+1 (408) 555-0102\n"
              "TEL;type=WORK;type=VOICE:+1 (408) 555-0103\n"
              "item2.EMAIL;type=INTERNET;type=pref:johnny@example.com\n"
              "item2.X-ABLabel:_$!<Home>!$_\n"
              "item3.ADR;type=HOME;type=pref:;;1 Infinite Loop;Cupertino;CA;95014;United States\n"
              "item3.X-ABADR:us\n"
              "item4.URL;type=pref:https://example.com/johnny\n"
              "item4.X-ABLabel:_$!<HomePage>!$_\n"
              "item5.TEL:+1 (408) 555-0104\n"
              "item5.X-ABLabel:Boat\n"
              "BDAY;value=date:1976-04-01\n"
              "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQ\n"
              "END:VCARD\n"),
         {{{{"Johnny Appleseed", "1 Infinite Loop\r\nCupertino, CA 95014\r\nUnited States",
             "+1 (408) 555-0103", "+1 (408) 555-0101", "", "johnny@example.com",
             "https://example.com/johnny",
             "Organization: Apple Inc.\r\nBirthday: 1 April 1976\r\nMobile: +1 (408) "
             "555-0102\r\nBoat: +1 (408) 555-0104"}},
           "",
           1}}},
        {"server_4_0_pref_label_tel_uri",
         crlf("BEGIN:VCARD\n"
              "VERSION:4.0\n"
              "PRODID:-//Sabre//Sabre VObject 4.5.0//EN\n"
              "UID:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1\n"
              "FN:Simon Perreault\n"
              "N:Perreault;Simon;;;ing. jr,M.Sc.\n"
              "EMAIL;TYPE=work:simon.perreault@viagenie.ca\n"
              "EMAIL;PREF=1;TYPE=home:simon@example.org\n"
              "TEL;VALUE=uri;TYPE=\"work,voice\";PREF=1:tel:+1-418-656-9254;ext=102\n"
              "TEL;VALUE=uri;TYPE=\"work,cell,voice,video,text\":tel:+1-418-262-6501\n"
              "ADR;TYPE=work;LABEL=\"Simon Perreault^n2875 boul. Laurier, suite D2-630^nQuebec, "
              "QC^nCanada G1V 2M2\":;;2875 boul. Laurier\\, suite D2-630;Quebec;QC;G1V 2M2;Canada\n"
              "URL;TYPE=home:http://nomis80.org\n"
              "NOTE:Met at the IETF\\, 2011.\n"
              "GENDER:M\n"
              "LANG;PREF=1:fr\n"
              "END:VCARD\n"),
         {{{{"Simon Perreault",
             "Simon Perreault\r\n2875 boul. Laurier, suite D2-630\r\nQuebec, QC\r\nCanada G1V 2M2",
             "+1-418-656-9254;ext=102", "+1-418-262-6501", "", "simon@example.org",
             "http://nomis80.org",
             "Met at the IETF, 2011.\r\nEmail (work): simon.perreault@viagenie.ca\r\nGender: "
             "M\r\nLanguage: fr"}},
           "urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1"}}},
        {"folded_inside_utf8_sequences",
         "BEGIN:VCARD\r\nVERSION:4.0\r\n" + foldEvery("FN:" + kJapanese, 7) +
             foldEvery("NOTE:" + kJapanese + "\\n" + kJapanese, 5) + "END:VCARD\r\n",
         {{{{kJapanese, "", "", "", "", "", "", kJapanese + "\r\n" + kJapanese}}}}},
        {"lf_only_lower_case_bom_tab_fold",
         "\xEF\xBB\xBF"
         "begin:vcard\nversion:3.0\nfn:Ana Lima\ntel;type=home:+55 11 5555-0000\n"
         "Email:ana@example.com.br\nnote:first part,\n\t second part\nend:vcard\n",
         {{{{"Ana Lima", "", "", "+55 11 5555-0000", "", "ana@example.com.br", "",
             "first part, second part"}}}}},
        {"name_from_n_and_every_kind_of_number",
         crlf("BEGIN:VCARD\nVERSION:2.1\nN:Doe;John;Q.;Dr.;Jr.\nTEL;PAGER:555-0199\n"
              "TEL;HOME:555-0100\nTEL;WORK:555-0111\nTEL:555-0122\nEND:VCARD\n"),
         {{{{"Dr. John Q. Doe Jr.", "", "555-0111", "555-0100", "", "", "",
             "Pager: 555-0199\r\nPhone: 555-0122"}}}}},
        {"two_cards_from_a_web_mail_export",
         crlf("BEGIN:VCARD\nVERSION:3.0\nFN:Grace Hopper\nN:Hopper;Grace;;;\n"
              "EMAIL;TYPE=INTERNET;TYPE=WORK:grace@navy.example\nTEL;TYPE=CELL:+1 555 0199\n"
              "ADR;TYPE=WORK:;;1 Main St;Arlington;VA;22201;USA\nCATEGORIES:myContacts,Navy\n"
              "END:VCARD\n"
              "BEGIN:VCARD\nVERSION:3.0\nFN:Ada Lovelace\nN:Lovelace;Ada;;;\n"
              "item1.EMAIL;TYPE=INTERNET:ada@example.org\nitem1.X-ABLabel:Analytical\n"
              "TEL;TYPE=HOME:+44 20 7946 0000\nTEL;TYPE=WORK:+44 20 7946 0001\n"
              "TEL;TYPE=CELL:+44 7700 900000\nEND:VCARD\n"),
         {{{{"Grace Hopper", "1 Main St\r\nArlington, VA 22201\r\nUSA", "", "+1 555 0199", "",
             "grace@navy.example", "", "Groups: myContacts, Navy"}}},
          {{{"Ada Lovelace", "", "+44 20 7946 0001", "+44 20 7946 0000", "", "ada@example.org", "",
             "Mobile: +44 7700 900000"}}}}},
        {"google_escapes_every_colon",
         crlf("BEGIN:VCARD\nVERSION:3.0\nFN:Kate\nURL:http\\://example.org/a\\:b\n"
              "NOTE:ratio 3\\:1\\, done\\\\ ok\\\nEND:VCARD\n"),
         {{{{"Kate", "", "", "", "", "", "http://example.org/a:b", "ratio 3:1, done\\ ok\\"}}}}},
        {"declared_charsets_kept_with_bad_octets_replaced",
         crlf("BEGIN:VCARD\nVERSION:2.1\n"
              "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Caf=C3=A9 =FF Zo=C3=AB\n"
              "NOTE;CHARSET=EUC-JP;ENCODING=QUOTED-PRINTABLE:=A4=A2=FF\n"
              "TEL;CHARSET=UTF-8:12=34\nEND:VCARD\n"),
         {{{{"Caf\xC3\xA9 \xEF\xBF\xBD Zo\xC3\xAB", "", "", "12=34", "", "", "",
             "\xE3\x81\x82\xEF\xBF\xBD"}},
           "",
           0,
           2}}},
        {"machine_text_as_readable_lines",
         crlf("BEGIN:VCARD\nVERSION:2.1\nFN:Zo\xC3\xAB\n"
              "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Zo;1;;;;;;;;;;;;;\n"
              "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;2010-06-01;1;;;;;;;;;;;;;\n"
              "TEL;HOME:1\nTEL;WORK:2\nTEL;X-Hytte:+47 55 00 00 00\n"
              "TEL;X-CUSTOM(CHARSET=UTF-8,ENCODING=QUOTED-PRINTABLE,Boot):+47 55 00 00 01\n"
              "EMAIL;HOME:zoe@home.example\nEMAIL;WORK:zoe@work.example\n"
              "END:VCARD\n"
              "BEGIN:VCARD\nVERSION:3.0\nFN:Kate\n"
              "BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-09\n"
              "X-SOCIALPROFILE;type=instagram;x-user=kate.b:x-apple:kate.b\n"
              "X-SOCIALPROFILE;type=twitter:https://twitter.com/kateb\n"
              "IMPP;X-SERVICE-TYPE=Skype;type=pref:skype:kate.b\nIMPP:xmpp:kate@example.org\n"
              "X-JABBER:kate@jabber.example\n"
              "item1.X-ABDATE:2010-06-01\nitem1.X-ABLabel:_$!<Anniversary>!$_\n"
              "CATEGORIES:Family,Book club\\, Tuesdays\nEND:VCARD\n"
              "BEGIN:VCARD\nVERSION:4.0\nFN:Ann\nBDAY:--0203\nANNIVERSARY:19800115T120000Z\n"
              "BDAY:tomorrow\nEND:VCARD\n"),
         {{{{"Zo\xC3\xAB", "", "2", "1", "", "zoe@home.example", "",
             "Nickname: Zo\r\nAnniversary: 1 June 2010\r\nEmail (work): zoe@work.example\r\n"
             "Hytte: +47 55 00 00 00\r\nBoot: +47 55 00 00 01"}}},
          {{{"Kate", "", "", "", "", "", "",
             "Birthday: 9 March\r\nInstagram: kate.b\r\nTwitter: https://twitter.com/kateb\r\n"
             "Skype: kate.b\r\nJabber: kate@example.org\r\nJabber: kate@jabber.example\r\n"
             "Anniversary: 1 June 2010\r\nGroups: Family, Book club, Tuesdays"}}},
          {{{"Ann", "", "", "", "", "", "",
             "Birthday: 3 February\r\nAnniversary: 15 January 1980\r\nBirthday: tomorrow"}}}}},
        {"addresses_in_their_countrys_order",
         crlf("BEGIN:VCARD\nVERSION:3.0\nFN:UK\n"
              "ADR;TYPE=HOME:;;10 Downing Street;London;;SW1A 2AA;United Kingdom\n"
              "ADR;TYPE=WORK:;Flat 2;1 High St;Leeds;West Yorkshire;LS1 1AA;gb\nEND:VCARD\n"
              "BEGIN:VCARD\nVERSION:3.0\nFN:CA\nitem1.ADR:;;1 Rue Sainte;Montr\xC3\xA9"
              "al;QC;H2X 1Y4;\nitem1.X-ABADR:ca\nEND:VCARD\n"
              "BEGIN:VCARD\nVERSION:3.0\nFN:US\nADR:;;1 Main St;Hillsborough;CA;94010;U.S.A.\n"
              "END:VCARD\n"
              "BEGIN:VCARD\nVERSION:3.0\nFN:DE\nADR:;;Markt 1;Berlin;;10117;Deutschland\n"
              "END:VCARD\n"),
         {{{{"UK", "10 Downing Street\r\nLondon\r\nSW1A 2AA\r\nUnited Kingdom", "", "", "", "", "",
             "Address (work): Flat 2, 1 High St, Leeds, West Yorkshire, LS1 1AA, gb"}}},
          {{{"CA",
             "1 Rue Sainte\r\nMontr\xC3\xA9"
             "al, QC H2X 1Y4",
             "", "", "", "", "", ""}}},
          {{{"US", "1 Main St\r\nHillsborough, CA 94010\r\nU.S.A.", "", "", "", "", "", ""}}},
          {{{"DE", "Markt 1\r\n10117 Berlin\r\nDeutschland", "", "", "", "", "", ""}}}}},
        {"quoted_printable_soft_break_before_the_end",
         crlf("BEGIN:VCARD\nVERSION:2.1\nFN:Ann\nNOTE;ENCODING=QUOTED-PRINTABLE:caf=C3=A9=\n"
              "END:VCARD\n"),
         {{{{"Ann", "", "", "", "", "", "", "caf\xC3\xA9"}}}}},
        {"agent_card_inside_a_2_1_card",
         crlf("BEGIN:VCARD\nVERSION:2.1\nFN:Ann Boss\nAGENT:\nBEGIN:VCARD\nVERSION:2.1\n"
              "N:Friday;Fred\nTEL;WORK:555-0100\nEND:VCARD\nTEL;HOME:555-0200\nEND:VCARD\n"
              "BEGIN:VCARD\nVERSION:2.1\nFN:Next\nEND:VCARD\n"),
         {{{{"Ann Boss", "", "", "555-0200", "", "", "", "Agent: Fred Friday"}}},
          {{{"Next", "", "", "", "", "", "", ""}}}}},
    };
}

// The parameter is one whole file from one producer, together with the cards it must give.
class VCardProducerTest : public testing::TestWithParam<Producer> {};

// All cards must come out of the file without a ReadError. Any throw fails the test.
TEST_P(VCardProducerTest, GivesTheEightValues) {
    const Producer& producer = GetParam();
    const std::vector<Card> cards = readAll(producer.file);
    // This is an ASSERT so that the indexed loop below never reads past either vector.
    ASSERT_EQ(cards.size(), producer.cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // Cards are counted from 1 in failure messages.
        SCOPED_TRACE("card " + std::to_string(i + 1));
        // recordWithExtras appends the extras to Other, which is the form an import stores and the
        // form the expected records are written in.
        const AddressRecord got = cards[i].recordWithExtras();
        for (std::size_t f = 0; f < store::kFieldCount; ++f)
            EXPECT_EQ(got.values[f], producer.cards[i].record.values[f]) << store::kColumnNames[f];
        EXPECT_EQ(cards[i].uid, producer.cards[i].uid);
        EXPECT_EQ(cards[i].binaryValuesLeftOut, producer.cards[i].binaryValuesLeftOut);
        EXPECT_EQ(cards[i].damagedValues, producer.cards[i].damagedValues);
    }
}

// producers() runs once, when the suite is instantiated, and each Producer is copied into its own
// test.
INSTANTIATE_TEST_SUITE_P(VCardRead, VCardProducerTest, testing::ValuesIn(producers()),
                         [](const auto& info) { return std::string(info.param.name); });

// The extras stay apart from the note, and each field says where it came
// from, for callers that write the file back.
TEST(VCardRead, ExtrasStayApartAndFieldsNameTheirLines) {
    // The content lines are BEGIN 0, VERSION 1, FN 2, TEL 3, ORG 4, NOTE 5 and END 6.
    std::istringstream in(crlf(
        "BEGIN:VCARD\nVERSION:3.0\nFN:Ann\nTEL;TYPE=CELL:111\nORG:Acme\nNOTE:hi\nEND:VCARD\n"));
    VCardReader reader(in);
    std::vector<exchange::ContentLine> lines;
    // nextLines gives the raw content lines of one card, without mapping them. mapCard does the
    // mapping and fills sources as it goes.
    ASSERT_TRUE(reader.nextLines(lines));
    exchange::FieldSources sources;
    const Card card = exchange::mapCard(lines, &sources);
    // Only the NOTE goes into Other. ORG stays in extras and is joined to Other by
    // recordWithExtras alone.
    EXPECT_EQ(card.fields[store::Field::Other], "hi");
    EXPECT_EQ(card.extras, std::vector<std::string>{"Organization: Acme"});
    // The sources equal the positions of FN, TEL and NOTE in lines as counted above, with BEGIN at
    // 0.
    EXPECT_EQ(sources[store::index(store::Field::Name)], 2u);
    EXPECT_EQ(sources[store::index(store::Field::Home)], 3u);
    EXPECT_EQ(sources[store::index(store::Field::Other)], 5u);
    // The only TEL is a cell, which went to Home, so Work has no source at all rather than a
    // default one.
    EXPECT_FALSE(sources[store::index(store::Field::Work)].has_value());
}

// Each content line keeps its bytes as written, folds, soft line breaks and
// line ends included, so that a writer can copy what it does not change.
TEST(VCardLexer, KeepsEachLinesRawBytesAndNumbers) {
    const std::string file =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=3Db=\r\nc\r\n"
        "item1.X-CUSTOM;x-param=\"q:u;o,te\":long\r\n  folded\r\n\t again\nEND:VCARD";
    std::istringstream in(file);
    exchange::VCardLexer lexer(in);
    std::vector<exchange::ContentLine> lines;
    for (exchange::ContentLine line; lexer.next(line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u);
    std::string joined;
    for (const auto& line : lines) joined += line.raw;
    // Joining raw gives back every octet of the file, including the bare LF and the missing last
    // line end.
    EXPECT_EQ(joined, file);
    // In "a=3Db=" + "c", =3D decodes to "=" and the trailing "=" joins the next physical line,
    // giving "a=bc".
    EXPECT_EQ(lines[2].value, "a=bc");
    EXPECT_EQ(lines[3].group, "item1");
    EXPECT_EQ(lines[3].name, "X-CUSTOM");
    // The parameter is looked up in upper case although it was written in lower case. The quoted
    // value keeps its ':', ';' and ',' as plain text.
    ASSERT_NE(lines[3].parameter("X-PARAM"), nullptr);
    EXPECT_EQ(lines[3].parameter("X-PARAM")->values, std::vector<std::string>{"q:u;o,te"});
    // Unfolding drops one space or tab at the start of each continuation line: "long" + " folded"
    // + " again".
    EXPECT_EQ(lines[3].value, "long folded again");
    EXPECT_EQ(lines[3].lineNumber, 5u);
    EXPECT_EQ(lines[4].lineNumber, 8u);
}

// line is the 1-based physical line the error names. card is the 1-based card number, or 0 outside
// any card. says is a substring the message must contain. cardsReadBefore counts the cards next
// returned before throwing.
struct Broken {
    const char* name;
    std::string file;
    std::size_t line;
    std::size_t card;
    std::string says;
    std::size_t cardsReadBefore;
};

// It is four lines long, so each copy placed in front moves the later line numbers down by four.
const std::string kGoodCard = "BEGIN:VCARD\nVERSION:3.0\nFN:Good\nEND:VCARD\n";

class VCardBrokenTest : public testing::TestWithParam<Broken> {};

TEST_P(VCardBrokenTest, NamesTheLineAndTheCard) {
    const Broken& broken = GetParam();
    std::istringstream in(broken.file);
    VCardReader reader(in);
    Card card;
    std::size_t read = 0;
    // The loop must end in a ReadError. A normal end falls through to FAIL.
    try {
        while (reader.next(card)) ++read;
        FAIL() << "no error";
    } catch (const ReadError& error) {
        EXPECT_EQ(error.line(), broken.line) << error.what();
        EXPECT_EQ(error.card(), broken.card) << error.what();
        EXPECT_NE(std::string(error.what()).find(broken.says), std::string::npos) << error.what();
        const std::string where =
            "line " + std::to_string(broken.line) +
            (broken.card ? " (card " + std::to_string(broken.card) + ")" : "");
        // The message must begin with "line N (card C): ", or with "line N: " when card is 0.
        // rfind with position 0 tests only the start of the message.
        EXPECT_EQ(std::string(error.what()).rfind(where + ": ", 0), 0u) << error.what();
    }
    // This check runs whether or not the error came, so the cards read before the broken spot are
    // checked in both cases.
    EXPECT_EQ(read, broken.cardsReadBefore);
}

INSTANTIATE_TEST_SUITE_P(
    VCardRead, VCardBrokenTest,
    testing::Values(
        Broken{"no_colon", kGoodCard + "BEGIN:VCARD\nFN:Two\nTEL;TYPE=HOME +44 20\nEND:VCARD\n", 7,
               2, "no colon", 1},
        Broken{"not_a_property", kGoodCard + kGoodCard + "BEGIN:VCARD\nthis is not vCard\n", 10, 3,
               "is not a vCard property", 2},
        Broken{"no_end", kGoodCard + "BEGIN:VCARD\nFN:Cut\n", 5, 2, "no END:VCARD", 1},
        Broken{"begin_inside_a_card", "BEGIN:VCARD\nFN:One\n" + kGoodCard, 3, 1,
               "END:VCARD missing", 0},
        Broken{"text_outside_a_card", kGoodCard + "FN:Stray\n" + kGoodCard, 5, 0, "outside a card",
               1},
        Broken{"unknown_charset", kGoodCard + "BEGIN:VCARD\nNOTE;CHARSET=X-NOPE:abc\nEND:VCARD\n",
               6, 2, "X-NOPE", 1},
        Broken{"two_files_joined", "\xEF\xBB\xBF" + kGoodCard + "\xEF\xBB\xBF" + kGoodCard, 5, 0,
               "byte-order mark", 1},
        Broken{"agent_card_without_end", "BEGIN:VCARD\nFN:A\nAGENT:\nBEGIN:VCARD\nFN:B\n", 4, 1,
               "agent's card", 0},
        Broken{"unclosed_quote", "BEGIN:VCARD\nADR;LABEL=\"abc:;;x\nEND:VCARD\n", 2, 1,
               "not closed", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
