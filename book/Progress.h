#pragma once

#include <cstdint>
#include <functional>

namespace book {

// Told how far a long piece of work has come: `done` of `total` units
// (cards), `total` 0 while it is not known. Called for every unit, so it
// must be cheap; an empty function is not called.
using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

}  // namespace book
