#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/AddressRecord.h"
#include "store/AddressTable.h"

namespace book {

// Cards that are likely the same person: the same name (ignoring case,
// accents and the order of its words, so "Lee, Ann" is "ann lee"), the same
// e-mail address (ignoring case), or the same telephone number (Work, Home,
// and Other's lines labelled as a phone or mobile, compared by their digits
// without the country code and the trunk prefix, so spaces, brackets and
// "+44" or "0" do not count).
// Cards alike in any of these are in one group, and so are the cards alike
// to those. A value that more than kMostSharing cards share (a switchboard,
// an office's address) says nothing about who a card is, and groups nothing.
inline constexpr std::size_t kMostSharing = 10;

// Gives `group` every group of likely duplicates of the book `file`, each in
// book order, the groups in the book order of their first cards. Returns how
// many it gave. Only reads. Throws store::StoreError.
std::size_t findDuplicates(const std::filesystem::path& file,
                           const std::function<void(const std::vector<store::StoredRow>&)>& group);

}  // namespace book
