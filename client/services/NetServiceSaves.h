// The consent screen's once-only flag.
#pragma once

#include <memory>
#include <string_view>

#include "client/services/SaveFields.h"
#include "shared/Nrbf.h"

namespace Client {

class NetServiceSaves {
public:
    static constexpr std::string_view kClassName = "Client.NetServiceSaves";

    bool isGdrpFirstShow =
        false;  // true once the player has accepted the consent screen (set on acceptance, not on showing)

    template <class V>
    void Reflect(V& v) {
        v("isGdrpFirstShow", isGdrpFirstShow);
    }
    Vortell::Nrbf::ClassObject ToNrbf() const { return SaveFields::ToNrbf(*this); }
    static std::unique_ptr<NetServiceSaves> FromNrbf(const Vortell::Nrbf::ClassObject& graph) {
        return SaveFields::FromNrbf<NetServiceSaves>(graph);
    }
};

}  // namespace Client
