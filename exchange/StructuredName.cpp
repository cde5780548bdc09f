/*
 * Derives a vCard N from a single Name string. The Name is cut into words, and followName matches
 * the old N's prefix, suffix, family and additional names against those words with find. Each part
 * that still fits is kept, and the last word becomes the family name when the old family name no
 * longer fits. namePartsOf and nValue convert between N's component list, NameParts and the
 * escaped N value.
 */
#include "exchange/StructuredName.h"

#include <cstddef>

#include "exchange/ContentLine.h"
#include "exchange/Text.h"

namespace exchange {

namespace {

using Words = std::vector<std::string>;

// Splits at single spaces and skips the empty pieces between repeated spaces, so "  Ann   Lee "
// gives "Ann" and "Lee".
Words wordsOf(std::string_view text) {
    Words words;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t space = std::min(text.find(' ', start), text.size());
        if (space > start) words.emplace_back(text.substr(start, space - start));
        start = space + 1;
    }
    return words;
}

std::string joined(Words::const_iterator begin, Words::const_iterator end) {
    std::string out;
    for (auto it = begin; it != end; ++it) out += (out.empty() ? "" : " ") + *it;
    return out;
}

// Where `part`'s words stand in `words`, one after the other, from `from`;
// npos when they do not.
std::size_t find(const Words& words, const Words& part, std::size_t from = 0) {
    // An empty part never matches, so an empty old family or additional name always falls through
    // to the default rule.
    if (part.empty() || part.size() > words.size()) return std::string::npos;
    for (std::size_t at = from; at + part.size() <= words.size(); ++at) {
        bool same = true;
        for (std::size_t k = 0; k < part.size() && same; ++k) same = words[at + k] == part[k];
        if (same) return at;
    }
    return std::string::npos;
}

}  // namespace

NameParts namePartsOf(const std::vector<std::string>& components) {
    // Missing trailing components come back as empty strings.
    const auto part = [&](std::size_t i) { return i < components.size() ? components[i] : ""; };
    return {part(0), part(1), part(2), part(3), part(4)};
}

NameParts followName(std::string_view name, const NameParts* old) {
    Words words = wordsOf(name);
    NameParts parts;
    if (old) {
        const Words prefix = wordsOf(old->prefix);
        // The prefix must stand at the very start and leave at least one word, so a Name that is
        // only "Dr" keeps no prefix.
        if (find(words, prefix) == 0 && prefix.size() < words.size()) {
            parts.prefix = old->prefix;
            words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(prefix.size()));
        }
        const Words suffix = wordsOf(old->suffix);
        // Likewise the suffix must fill the last words and leave at least one word before it.
        if (!suffix.empty() && suffix.size() < words.size() &&
            find(words, suffix, words.size() - suffix.size()) == words.size() - suffix.size()) {
            parts.suffix = old->suffix;
            words.resize(words.size() - suffix.size());
        }
    }
    if (words.empty()) return parts;
    const Words family = old ? wordsOf(old->family) : Words{};
    Words given;
    // The first run of the old family words wins, and the words on both sides become given names.
    // Old family "Van Dyke" and Name "Dick Van Dyke" give family "Van Dyke" and given "Dick".
    if (const std::size_t at = find(words, family); at != std::string::npos) {
        parts.family = joined(words.begin() + static_cast<std::ptrdiff_t>(at),
                              words.begin() + static_cast<std::ptrdiff_t>(at + family.size()));
        given.assign(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(at));
        given.insert(given.end(), words.begin() + static_cast<std::ptrdiff_t>(at + family.size()),
                     words.end());
    } else {
        parts.family = words.back();
        given.assign(words.begin(), words.end() - 1);
    }
    const Words additional = old ? wordsOf(old->additional) : Words{};
    // The search starts at the second given word, so at least one given name stays. Old additional
    // "Paul" and Name "John Paul Smith" leave given "John".
    if (find(given, additional, 1) != std::string::npos) {
        const std::size_t at = find(given, additional, 1);
        parts.additional = old->additional;
        given.erase(given.begin() + static_cast<std::ptrdiff_t>(at),
                    given.begin() + static_cast<std::ptrdiff_t>(at + additional.size()));
    }
    parts.given = joined(given.begin(), given.end());
    return parts;
}

std::string nValue(const NameParts& parts) {
    return escapeText(parts.family) + ";" + escapeText(parts.given) + ";" +
           escapeText(parts.additional) + ";" + escapeText(parts.prefix) + ";" +
           escapeText(parts.suffix);
}

}  // namespace exchange
