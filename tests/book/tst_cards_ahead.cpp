#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>

#include "book/CardsAhead.h"
#include "exchange/Card.h"

namespace {

using book::CardsAhead;
using store::Field;

// Card i carries its number in Name, so order and content can be checked; the
// source sets every card whole, as the import's readers do.
void fill(exchange::Card& card, std::size_t i) {
    card = exchange::Card{};
    card.fields[Field::Name] = "Card number " + std::to_string(i) + " with a name past the SSO";
    if (i % 3 == 0) card.extras.push_back("Mobile: " + std::to_string(i));
    card.uid = "uid-" + std::to_string(i);
}

// A source of `count` cards that then fails, or ends when `fails` is false.
book::NextCard source(std::size_t count, bool fails) {
    return [count, fails, i = std::size_t{0}](exchange::Card& card) mutable {
        if (i == count) {
            if (fails) throw std::runtime_error("line 7 of card " + std::to_string(count + 1));
            return false;
        }
        fill(card, i++);
        return true;
    };
}

// Counts on both sides of the batches the cards travel in.
class CardsAheadCounts : public testing::TestWithParam<std::size_t> {};

TEST_P(CardsAheadCounts, GivesEveryCardOnceInOrderThenEnds) {
    CardsAhead ahead(source(GetParam(), false));
    exchange::Card card;
    for (std::size_t i = 0; i < GetParam(); ++i) {
        ASSERT_TRUE(ahead.next(card)) << "card " << i;
        exchange::Card expected;
        fill(expected, i);
        ASSERT_EQ(card.fields, expected.fields) << "card " << i;
        ASSERT_EQ(card.extras, expected.extras) << "card " << i;
        ASSERT_EQ(card.uid, expected.uid) << "card " << i;
    }
    EXPECT_FALSE(ahead.next(card));
    EXPECT_FALSE(ahead.next(card));
}

TEST_P(CardsAheadCounts, GivesTheCardsBeforeAFailureThenThrowsIt) {
    CardsAhead ahead(source(GetParam(), true));
    exchange::Card card;
    for (std::size_t i = 0; i < GetParam(); ++i) ASSERT_TRUE(ahead.next(card)) << "card " << i;
    try {
        ahead.next(card);
        FAIL() << "the source's failure was not thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "line 7 of card " + std::to_string(GetParam() + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CardsAheadCounts, testing::Values(0, 1, 255, 256, 257, 3000));

TEST(CardsAheadTest, StopsReadingWhenTheCallerNeedsNoMoreCards) {
    // An endless source: the destructor must stop it rather than wait for
    // its end.
    CardsAhead ahead([i = std::size_t{0}](exchange::Card& card) mutable {
        fill(card, i++);
        return true;
    });
    exchange::Card card;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(ahead.next(card));
}

}  // namespace
