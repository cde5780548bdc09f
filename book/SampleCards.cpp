/*
 * Generates sample address cards from fixed word lists and the seeded generator draw(). draw()
 * depends only on state_, so a given starting state always gives the same sequence of numbers.
 * next() chooses one Person and an area code, then the write and append helpers fill each field in
 * turn; the work, home and fax numbers share that area code. Every helper clears or overwrites its
 * field first, because the same record is passed in again for each card. The order of the draws is
 * part of the output: moving or adding one changes every card that follows it.
 */
#include "book/SampleCards.h"

#include <array>
#include <charconv>

namespace book {
namespace {

// A name as shown, and as written in e-mail addresses and web sites.
struct Name {
    // `shown` may carry accents, capitals, spaces or an apostrophe; `plain` is the lower-case form
    // used in e-mail and web addresses.
    std::string_view shown;
    std::string_view plain;
};

// The 66 in the type must equal the number of entries, because a shorter list would be padded with
// empty names. The same holds for every sized array below.
constexpr std::array<Name, 66> kFirstNames = {{
    {"Ada", "ada"},         {"Alan", "alan"},     {"Amara", "amara"},     {"Ana", "ana"},
    {"Anders", "anders"},   {"Aiko", "aiko"},     {"Beatriz", "beatriz"}, {"Bruno", "bruno"},
    {"Camille", "camille"}, {"Carlos", "carlos"}, {"Chen", "chen"},       {"Chloé", "chloe"},
    {"Daniel", "daniel"},   {"Dmitri", "dmitri"}, {"Elena", "elena"},     {"Emil", "emil"},
    {"Esther", "esther"},   {"Fatima", "fatima"}, {"Felix", "felix"},     {"Freya", "freya"},
    {"Grace", "grace"},     {"Hannah", "hannah"}, {"Hugo", "hugo"},       {"Inês", "ines"},
    {"Ingrid", "ingrid"},   {"Isaac", "isaac"},   {"Jamal", "jamal"},     {"Jana", "jana"},
    {"Jonas", "jonas"},     {"José", "jose"},     {"Julia", "julia"},     {"Kai", "kai"},
    {"Keiko", "keiko"},     {"Lars", "lars"},     {"Laura", "laura"},     {"Leila", "leila"},
    {"Liam", "liam"},       {"Lucía", "lucia"},   {"Malik", "malik"},     {"Margaret", "margaret"},
    {"Marta", "marta"},     {"Mateo", "mateo"},   {"Mei", "mei"},         {"Miguel", "miguel"},
    {"Nadia", "nadia"},     {"Nils", "nils"},     {"Noah", "noah"},       {"Olga", "olga"},
    {"Omar", "omar"},       {"Oskar", "oskar"},   {"Paula", "paula"},     {"Priya", "priya"},
    {"Rafael", "rafael"},   {"Rosa", "rosa"},     {"Ruth", "ruth"},       {"Samuel", "samuel"},
    {"Sofia", "sofia"},     {"Søren", "soren"},   {"Tariq", "tariq"},     {"Thomas", "thomas"},
    {"Ursula", "ursula"},   {"Victor", "victor"}, {"Wen", "wen"},         {"Yara", "yara"},
    {"Yusuf", "yusuf"},     {"Zoë", "zoe"},
}};

constexpr std::array<Name, 66> kLastNames = {{
    {"Abbott", "abbott"},     {"Adeyemi", "adeyemi"},     {"Almeida", "almeida"},
    {"Andersen", "andersen"}, {"Baker", "baker"},         {"Becker", "becker"},
    {"Bianchi", "bianchi"},   {"Brennan", "brennan"},     {"Castillo", "castillo"},
    {"Chandra", "chandra"},   {"Costa", "costa"},         {"Dubois", "dubois"},
    {"Eriksson", "eriksson"}, {"Fischer", "fischer"},     {"Fitzgerald", "fitzgerald"},
    {"García", "garcia"},     {"Greene", "greene"},       {"Haddad", "haddad"},
    {"Hansen", "hansen"},     {"Hoffmann", "hoffmann"},   {"Ibrahim", "ibrahim"},
    {"Ivanova", "ivanova"},   {"Jensen", "jensen"},       {"Kapoor", "kapoor"},
    {"Kim", "kim"},           {"Kowalski", "kowalski"},   {"Larsen", "larsen"},
    {"Laurent", "laurent"},   {"Lindqvist", "lindqvist"}, {"López", "lopez"},
    {"MacLeod", "macleod"},   {"Marino", "marino"},       {"Meyer", "meyer"},
    {"Moreau", "moreau"},     {"Murphy", "murphy"},       {"Nakamura", "nakamura"},
    {"Novak", "novak"},       {"Nowak", "nowak"},         {"O'Brien", "obrien"},
    {"Okafor", "okafor"},     {"Olsen", "olsen"},         {"Patel", "patel"},
    {"Pereira", "pereira"},   {"Petrov", "petrov"},       {"Quinn", "quinn"},
    {"Rahman", "rahman"},     {"Reyes", "reyes"},         {"Rossi", "rossi"},
    {"Sato", "sato"},         {"Schmidt", "schmidt"},     {"Silva", "silva"},
    {"Suzuki", "suzuki"},     {"Svensson", "svensson"},   {"Tanaka", "tanaka"},
    {"Thompson", "thompson"}, {"Tran", "tran"},           {"van Dijk", "vandijk"},
    {"Vasquez", "vasquez"},   {"Wagner", "wagner"},       {"Walsh", "walsh"},
    {"Weber", "weber"},       {"Whitfield", "whitfield"}, {"Yamamoto", "yamamoto"},
    {"Young", "young"},       {"Zhang", "zhang"},         {"Zielińska", "zielinska"},
}};

// Each business's `plain` is its domain name and does not come from its shown name word by word.
constexpr std::array<Name, 12> kBusinesses = {{
    {"Harbor Light Bakery", "harborlight"},
    {"Northwind Joinery", "northwind"},
    {"Bluebell Dental Practice", "bluebelldental"},
    {"Cedar & Stone Architects", "cedarstone"},
    {"Riverside Veterinary Clinic", "riversidevet"},
    {"Quickfix Plumbing", "quickfix"},
    {"Summit Bookkeeping", "summitbooks"},
    {"Old Mill Print Shop", "oldmillprint"},
    {"Greenleaf Garden Centre", "greenleaf"},
    {"Blue Door Café", "bluedoor"},
    {"Lantern Street Books", "lanternbooks"},
    {"Copperfield Insurance", "copperfield"},
}};

// Each title ends in a space so that the first name can follow it directly.
constexpr std::array<std::string_view, 6> kTitles = {"Dr. ", "Prof. ", "Mr. ",
                                                     "Ms. ", "Mrs. ",  "Rev. "};
constexpr std::string_view kInitials = "ABCDEFGHJKLMNOPRSTVW";

constexpr std::array<std::string_view, 28> kStreets = {
    "Maple",  "Oak",   "Elm",    "Cedar",   "Willow",  "Birch",  "Chestnut",
    "Linden", "Mill",  "Church", "Station", "Harbor",  "Hill",   "Lake",
    "Park",   "River", "Spring", "Meadow",  "Orchard", "Garden", "Bridge",
    "King",   "Queen", "Market", "Union",   "Water",   "Forest", "Valley"};
constexpr std::array<std::string_view, 10> kStreetKinds = {
    "Street", "Avenue", "Road", "Lane", "Drive", "Way", "Court", "Place", "Close", "Terrace"};
constexpr std::array<std::string_view, 26> kTowns = {
    "Ashford",   "Bayview",   "Brookfield", "Cedar Falls", "Clearwater",    "Eastwood",
    "Fairview",  "Glenmore",  "Greenville", "Harborough",  "Highland Park", "Kingsbridge",
    "Lakeside",  "Maplewood", "Millbrook",  "Newbury",     "Northfield",    "Oakdale",
    "Pinecrest", "Riverton",  "Rosedale",   "Silver Lake", "Springfield",   "Stonebridge",
    "Westbrook", "Willowdale"};
constexpr std::array<std::string_view, 12> kRegions = {"CA", "CO", "IL", "MA", "MN", "NC",
                                                       "NY", "OH", "OR", "PA", "TX", "WA"};
// Used for apartment letters and for letter-and-digit postcodes.
constexpr std::string_view kLetters = "ABCDEFGHJKLMNPRSTUWXYZ";

constexpr std::array<std::string_view, 6> kMailHosts = {"mail",      "post",    "inbox",
                                                        "letterbox", "webmail", "home"};

constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 8> kLanguages = {
    "French", "Spanish", "German", "Japanese", "Portuguese", "Swedish", "Polish", "Arabic"};
constexpr std::array<std::string_view, 16> kRemarks = {
    "Met at the spring trade fair.",
    "Prefers a call after 10 in the morning.",
    "Send the catalogue every autumn.",
    "Ask about the new office.",
    "Owes us a reply about the quote.",
    "Call before visiting; the bell does not work.",
    "Vegetarian.",
    "On the holiday card list.",
    "Keys are with the neighbour at number 12.",
    "Closed on Mondays.",
    "Best reached by e-mail.",
    "Invoices go to the accounts department.",
    "Has a dog called Pepper.",
    "Moved here last year.",
    "Plays in the Thursday quiz team.",
    "Lends out the long ladder.",
};

// Lines within a value end with CR LF, the book's own form, which forEachLine splits on.
constexpr std::string_view kLineBreak = "\r\n";

// Appends `value` in decimal, with leading zeros up to `width` digits.
void appendDecimal(std::string& text, std::size_t value, std::size_t width = 0) {
    // 24 characters are more than a 64-bit value's 20 digits, so to_chars cannot run out of room.
    // appendDecimal(t, 7, 2) appends "07"; appendDecimal(t, 123, 2) appends "123" and adds no
    // zeros.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    if (width > length) text.append(width - length, '0');
    text.append(digits, end);
}

}  // namespace

// A card's person: its own name, or for a business card its contact's.
struct SampleCards::Person {
    // `business` is null for a personal card. `first` and `last` are set on every card, including
    // business cards, whose e-mail addresses may use them.
    const Name* first;
    const Name* last;
    const Name* business;
};

// SplitMix64: small, fast and defined bit for bit, unlike the standard
// library's distributions.
std::uint64_t SampleCards::draw() {
    // Each call moves state_ on by a fixed step and scrambles the result, so the output depends
    // only on state_ and the number of calls made before.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

void SampleCards::appendNumber(std::string& text, std::size_t low, std::size_t high,
                               std::size_t width) {
    // Asks below() for one of high - low + 1 values and adds low; appendNumber(t, 1, 30) asks for
    // one of 30.
    appendDecimal(text, low + below(high - low + 1), width);
}

void SampleCards::appendPhone(std::string& text, std::size_t areaCode) {
    text += '(';
    appendDecimal(text, areaCode);
    // For example, area code 415 and drawn number 7 give "(415) 555-0107".
    text += ") 555-01";
    appendNumber(text, 0, 99, 2);
}

void SampleCards::writeName(std::string& text, const Person& person) {
    if (person.business) {
        // A business card shows the business's name, with no title or initial; assigning replaces
        // whatever the field held before.
        text = person.business->shown;
        return;
    }
    text.clear();
    if (chance(8)) text += pick(kTitles);
    text += person.first->shown;
    if (chance(15)) {
        text += ' ';
        text += pick(kInitials);
        text += '.';
    }
    text += ' ';
    text += person.last->shown;
}

void SampleCards::writeAddress(std::string& text) {
    text.clear();
    // Either a post-office box on one line, or a street line that may be followed by a line for an
    // apartment, suite or floor.
    if (chance(5)) {
        text += "PO Box ";
        appendNumber(text, 100, 9999);
    } else {
        appendNumber(text, 1, 2400);
        text += ' ';
        text += pick(kStreets);
        text += ' ';
        text += pick(kStreetKinds);
        // Values other than 0, 1 and 2 add no second line.
        switch (below(10)) {
            case 0:
                text += kLineBreak;
                text += "Apt ";
                appendNumber(text, 1, 30);
                text += pick(kLetters);
                break;
            case 1:
                text += kLineBreak;
                text += "Suite ";
                appendNumber(text, 100, 990);
                break;
            case 2:
                text += kLineBreak;
                text += "Floor ";
                appendNumber(text, 2, 12);
                break;
            default:
                break;
        }
    }
    text += kLineBreak;
    // The default branch takes every value except 0 and 1.
    switch (below(4)) {
        case 0:  // A postcode before the town.
            appendNumber(text, 10000, 99999);
            text += ' ';
            text += pick(kTowns);
            break;
        case 1:  // The town, and a postcode of letters and digits on a line of its own.
            text += pick(kTowns);
            text += kLineBreak;
            text += pick(kLetters);
            text += pick(kLetters);
            appendNumber(text, 1, 29);
            text += ' ';
            appendNumber(text, 1, 9);
            text += pick(kLetters);
            text += pick(kLetters);
            break;
        default:  // Town, region and ZIP code.
            text += pick(kTowns);
            text += ", ";
            text += pick(kRegions);
            text += ' ';
            // Width 5 pads short codes with zeros: 1234 becomes "01234".
            appendNumber(text, 1000, 99999, 5);
            break;
    }
}

void SampleCards::writeEmail(std::string& text, const Person& person) {
    text.clear();
    // Some cards get no e-mail address, and their Email field is left empty.
    if (chance(15)) return;
    // A business card gets either "info" or "office" at the business's domain, or its contact's
    // name at that domain. A personal card gets "first.last" or "first" plus the last name's
    // initial, at one of kMailHosts.
    if (person.business && chance(50)) {
        text += chance(50) ? "info" : "office";
    } else {
        text += person.first->plain;
        if (chance(70)) {
            text += '.';
            text += person.last->plain;
        } else {
            // front() needs a non-empty `plain`; every entry in kLastNames has one.
            text += person.last->plain.front();
        }
    }
    text += '@';
    text += person.business ? person.business->plain : pick(kMailHosts);
    text += ".example";
}

void SampleCards::writeWebsite(std::string& text, const Person& person) {
    text.clear();
    // Every business card gets a web site; a personal card may get none.
    if (!person.business && chance(65)) return;
    if (person.business) {
        text += "https://www.";
        text += person.business->plain;
        text += chance(30) ? ".example/contact" : ".example";
    } else if (chance(50)) {
        text += "https://";
        text += person.first->plain;
        text += person.last->plain;
        text += ".example";
    } else {
        text += "http://www.";
        text += person.last->plain;
        text += "-family.example/";
    }
}

void SampleCards::writeNotes(std::string& text) {
    text.clear();
    // Zero to three lines, separated by CR LF, with no break after the last.
    const std::size_t lines = chance(30) ? 0 : 1 + below(3);
    for (std::size_t line = 0; line < lines; ++line) {
        if (line > 0) text += kLineBreak;
        switch (below(6)) {
            case 0:
                text += "Birthday: ";
                text += pick(kMonths);
                text += ' ';
                // Days run only to 28, so every month is valid.
                appendNumber(text, 1, 28);
                text += '.';
                break;
            case 1:
                text += "Speaks ";
                text += pick(kLanguages);
                text += '.';
                break;
            case 2:
                text += "Referred by ";
                text += pick(kFirstNames).shown;
                text += ' ';
                text += pick(kLastNames).shown;
                text += '.';
                break;
            default:
                text += pick(kRemarks);
                break;
        }
    }
}

void SampleCards::next(store::AddressRecord& card) {
    using store::Field;
    // Braced initialisation evaluates its parts left to right, so the first name, last name and
    // business are always drawn in that order, and a given state gives the same person.
    const Person person{&pick(kFirstNames), &pick(kLastNames),
                        chance(8) ? &pick(kBusinesses) : nullptr};
    // One area code between 201 and 989 for each card.
    const std::size_t areaCode = 201 + below(789);

    writeName(card[Field::Name], person);
    writeAddress(card[Field::Address]);

    std::string& work = card[Field::Work];
    work.clear();
    // Every business card gets a work number, and only personal cards can get an extension.
    if (person.business || chance(70)) {
        appendPhone(work, areaCode);
        if (!person.business && chance(25)) {
            work += " ext. ";
            appendNumber(work, 10, 499);
        }
    }
    std::string& home = card[Field::Home];
    home.clear();
    // Only personal cards get a home number.
    if (!person.business && chance(75)) appendPhone(home, areaCode);
    std::string& fax = card[Field::Fax];
    fax.clear();
    // A business card is more likely than a personal card to get a fax number.
    if (chance(person.business ? 60 : 10)) appendPhone(fax, areaCode);

    // These run after the phone draws; changing their order changes every later card.
    writeEmail(card[Field::Email], person);
    writeWebsite(card[Field::Website], person);
    writeNotes(card[Field::Other]);
}

}  // namespace book
