/*
 * Looks up upgrade levels by id and converts them to and from the class record used for saving.
 * FromNrbf asks for the same class, library and member names that ToNrbf writes, so the two must
 * change together.
 */
#include "client/services/UpgradeSaves.h"

#include "client/services/SaveLibrary.h"

namespace Client {

int32_t UpgradeSaves::GetLevelWithId(int id) const {
    switch (id) {
        case 0:
            return unitsLevel;
        case 1:
            return hpLevel;
        case 2:
            return damageLevel;
        default:
            // Levels start at 0, so -1 cannot be mistaken for an upgrade that has not been bought
            // yet.
            return -1;
    }
}

Vortell::Nrbf::ClassObject UpgradeSaves::ToNrbf() const {
    Vortell::Nrbf::ClassObject graph{std::string(kClassName), std::string(kSaveLibrary)};
    graph.AddPrimitive("unitsLevel", unitsLevel)
        .AddPrimitive("hpLevel", hpLevel)
        .AddPrimitive("damageLevel", damageLevel);
    return graph;
}

std::unique_ptr<UpgradeSaves> UpgradeSaves::FromNrbf(const Vortell::Nrbf::ClassObject& graph) {
    graph.Expect(kClassName, kSaveLibrary, {"unitsLevel", "hpLevel", "damageLevel"});
    auto record = std::make_unique<UpgradeSaves>();
    record->unitsLevel = graph.GetPrimitive<int32_t>("unitsLevel");
    record->hpLevel = graph.GetPrimitive<int32_t>("hpLevel");
    record->damageLevel = graph.GetPrimitive<int32_t>("damageLevel");
    return record;
}

}  // namespace Client
