/*
 * Builds the exception's what() text once, from the line, the card (left out when 0) and the
 * reason, and keeps each piece for callers.
 */
#include "exchange/ReadError.h"

namespace exchange {

namespace {

std::string describe(std::size_t line, std::size_t card, const std::string& reason) {
    std::string text = "line " + std::to_string(line);
    if (card > 0) text += " (card " + std::to_string(card) + ")";
    return text + ": " + reason;
}

}  // namespace

ReadError::ReadError(std::size_t line, std::size_t card, std::string reason)
    : std::runtime_error(describe(line, card, reason)),
      line_(line),
      card_(card),
      reason_(std::move(reason)) {}

}  // namespace exchange
