#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "store/AddressRecord.h"

namespace store {

// Lets GoogleTest show a record's values by column when a comparison fails.
inline void PrintTo(const AddressRecord& record, std::ostream* out) {
    for (std::size_t i = 0; i < kFieldCount; ++i)
        *out << "\n  " << kColumnNames[i] << ": " << testing::PrintToString(record.values[i]);
}

}  // namespace store
