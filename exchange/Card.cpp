#include "exchange/Card.h"

namespace exchange {

store::AddressRecord Card::recordWithExtras() const {
    store::AddressRecord record = fields;
    std::string& other = record[store::Field::Other];
    for (const std::string& extra : extras) {
        if (!other.empty()) other += "\r\n";
        other += extra;
    }
    return record;
}

}  // namespace exchange
