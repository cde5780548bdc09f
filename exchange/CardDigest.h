#pragma once

#include <string>

#include "exchange/Card.h"

namespace exchange {

// A digest of a card as a reader gave it (its eight fields, its extras in
// order, its UID): 32 hexadecimal digits, two independent 64-bit FNV-1a
// hashes, so that two different cards share one only by a chance of about
// 2^-64 per pair. An import remembers it to know a card it imported before.
std::string cardDigest(const Card& card);

}  // namespace exchange
