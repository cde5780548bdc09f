/*
 * Appends a card's extras to its Other field: appendExtras adds each extra after any existing
 * text, separated by CR LF. recordWithExtras does this on a copy; mergeExtras does it in place,
 * then empties the extras.
 */
#include "exchange/Card.h"

namespace exchange {

namespace {

void appendExtras(store::AddressRecord& record, const std::vector<std::string>& extras) {
    std::string& other = record[store::Field::Other];
    for (const std::string& extra : extras) {
        if (!other.empty()) other += "\r\n";
        other += extra;
    }
}

}  // namespace

store::AddressRecord Card::recordWithExtras() const {
    store::AddressRecord record = fields;
    appendExtras(record, extras);
    return record;
}

void Card::mergeExtras() {
    appendExtras(fields, extras);
    extras.clear();
    extraSources.clear();
}

}  // namespace exchange
