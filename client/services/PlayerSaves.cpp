/*
 * Converts the unlock count and the experience to an NRBF record and back.
 */
#include "client/services/PlayerSaves.h"

#include "client/services/SaveLibrary.h"

namespace Client {

Vortell::Nrbf::ClassObject PlayerSaves::ToNrbf() const {
    Vortell::Nrbf::ClassObject graph{std::string(kClassName), std::string(kSaveLibrary)};
    graph.AddPrimitive("openUnitsCount", openUnitsCount).AddPrimitive("experience", experience);
    return graph;
}

std::unique_ptr<PlayerSaves> PlayerSaves::FromNrbf(const Vortell::Nrbf::ClassObject& graph) {
    graph.Expect(kClassName, kSaveLibrary, {"openUnitsCount", "experience"});
    auto record = std::make_unique<PlayerSaves>();
    // Both numbers are taken as stored, even outside their ranges; SaveService::Validate mends
    // them after loading, so a record read by any other route may still hold bad values.
    record->openUnitsCount = graph.GetPrimitive<int32_t>("openUnitsCount");
    record->experience = graph.GetPrimitive<int32_t>("experience");
    return record;
}

}  // namespace Client
