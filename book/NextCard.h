#pragma once

#include <functional>

#include "exchange/Card.h"

namespace book {

// Gives the cards to import, one per call: fills `card` and returns true, or
// returns false when there are no more.
using NextCard = std::function<bool(exchange::Card& card)>;

}  // namespace book
