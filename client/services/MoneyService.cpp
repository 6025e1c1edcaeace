/*
 * Converts the coin balance and its changed flag to an NRBF record and back, with the flag first
 * in both directions.
 */
#include "client/services/MoneyService.h"

#include "client/services/SaveLibrary.h"

namespace Client {

Vortell::Nrbf::ClassObject MoneyService::ToNrbf() const {
    Vortell::Nrbf::ClassObject graph{std::string(kClassName), std::string(kSaveLibrary)};
    graph.AddPrimitive("isDirty", isDirty).AddPrimitive("_amount", _amount);
    return graph;
}

std::unique_ptr<MoneyService> MoneyService::FromNrbf(const Vortell::Nrbf::ClassObject& graph) {
    graph.Expect(kClassName, kSaveLibrary, {"isDirty", "_amount"});
    auto record = std::make_unique<MoneyService>();
    record->isDirty = graph.GetPrimitive<bool>("isDirty");
    // Written to the field directly, because the amount(value) setter would also set isDirty and
    // overwrite the stored flag.
    record->_amount = graph.GetPrimitive<int32_t>("_amount");
    return record;
}

}  // namespace Client
