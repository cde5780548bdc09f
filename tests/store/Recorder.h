#pragma once

#include <functional>
#include <string>
#include <vector>

#include "store/Recordset.h"

namespace storetest {

using Events = std::vector<std::string>;

// A listener that notes each call: "Validate", and "Reposition:" with the
// name on the card shown at that moment. Like the window's bound fields, it
// can push an edit when asked to validate.
class Recorder : public store::RecordsetListener {
public:
    explicit Recorder(const store::Recordset& recordset) : recordset_(recordset) {}

    void Validate() override {
        events.push_back("Validate");
        if (onValidate) onValidate();
    }
    void Reposition() override {
        events.push_back("Reposition:" + recordset_.Fields()[store::Field::Name]);
    }

    Events events;
    std::function<void()> onValidate;

private:
    const store::Recordset& recordset_;
};

}  // namespace storetest
