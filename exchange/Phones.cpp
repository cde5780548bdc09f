/*
 * Collects a card's phone numbers with add, in arrival order, and place assigns them all in one
 * go. First the best number of each typed kind takes Fax, Work or Home. Then other numbers fill
 * Home and Work where those are still empty. Every number left unplaced becomes an extra.
 */
#include "exchange/Phones.h"

#include <array>

namespace exchange {

void PhonePlacer::add(Kind kind, int preference, std::string number, std::string label,
                      std::optional<std::size_t> source) {
    numbers_.push_back({kind, preference, std::move(number), std::move(label), source});
}

void PhonePlacer::place(Card& card, FieldSources* sources) const {
    std::vector<bool> placed(numbers_.size(), false);
    // Overwrites the field, records the number's source in that field's slot, and marks the number
    // placed so later passes skip it.
    const auto put = [&](std::size_t i, store::Field field) {
        card.fields[field] = numbers_[i].number;
        if (sources) (*sources)[store::index(field)] = numbers_[i].source;
        placed[i] = true;
    };
    constexpr std::array<std::pair<Kind, store::Field>, 3> kTyped = {
        std::pair{Kind::Fax, store::Field::Fax}, std::pair{Kind::Work, store::Field::Work},
        std::pair{Kind::Home, store::Field::Home}};
    for (const auto& [kind, field] : kTyped) {
        std::optional<std::size_t> best;
        // Strict < keeps the earliest of equally preferred numbers. Two Work numbers without PREF
        // leave the second for the extras; it never moves to Home.
        for (std::size_t i = 0; i < numbers_.size(); ++i)
            if (numbers_[i].kind == kind &&
                (!best || numbers_[i].preference < numbers_[*best].preference))
                best = i;
        if (best) put(*best, field);
    }
    for (const store::Field field : {store::Field::Home, store::Field::Work}) {
        // A field already filled, by the typed pass or before place was called, is left as it is.
        if (!card.fields[field].empty()) continue;
        std::optional<std::size_t> best;
        for (std::size_t i = 0; i < numbers_.size(); ++i)
            if (numbers_[i].kind == Kind::Other && !placed[i] &&
                (!best || numbers_[i].preference < numbers_[*best].preference))
                best = i;
        if (best) put(*best, field);
    }
    for (std::size_t i = 0; i < numbers_.size(); ++i)
        if (!placed[i]) {
            card.extras.push_back(numbers_[i].label + ": " + numbers_[i].number);
            if (numbers_[i].source) card.extraSources.push_back(*numbers_[i].source);
        }
}

}  // namespace exchange
