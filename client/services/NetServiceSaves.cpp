/*
 * Converts the consent flag to a one-member NRBF record and back. The member name is part of the
 * stored format, so its spelling has to stay the same in the writer, the expected list and the
 * reader.
 */
#include "client/services/NetServiceSaves.h"

#include "client/services/SaveLibrary.h"

namespace Client {

Vortell::Nrbf::ClassObject NetServiceSaves::ToNrbf() const {
    Vortell::Nrbf::ClassObject graph{std::string(kClassName), std::string(kSaveLibrary)};
    graph.AddPrimitive("isGdrpFirstShow", isGdrpFirstShow);
    return graph;
}

std::unique_ptr<NetServiceSaves> NetServiceSaves::FromNrbf(const Vortell::Nrbf::ClassObject& graph) {
    graph.Expect(kClassName, kSaveLibrary, {"isGdrpFirstShow"});
    auto record = std::make_unique<NetServiceSaves>();
    record->isGdrpFirstShow = graph.GetPrimitive<bool>("isGdrpFirstShow");
    return record;
}

}  // namespace Client
