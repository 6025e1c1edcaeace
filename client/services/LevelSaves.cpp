/*
 * Converts the level counter to a one-member NRBF record and back. Both directions must use the
 * same class name, library and member name, or a written record no longer matches its reader.
 */
#include "client/services/LevelSaves.h"

#include "client/services/SaveLibrary.h"

namespace Client {

Vortell::Nrbf::ClassObject LevelSaves::ToNrbf() const {
    Vortell::Nrbf::ClassObject graph{std::string(kClassName), std::string(kSaveLibrary)};
    graph.AddPrimitive("level", level);
    return graph;
}

std::unique_ptr<LevelSaves> LevelSaves::FromNrbf(const Vortell::Nrbf::ClassObject& graph) {
    graph.Expect(kClassName, kSaveLibrary, {"level"});
    auto record = std::make_unique<LevelSaves>();
    record->level = graph.GetPrimitive<int32_t>("level");
    return record;
}

}  // namespace Client
