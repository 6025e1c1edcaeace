// The coin balance. Every change sets isDirty, which CoinCollectSystem reads and clears to refresh
// the coin labels; the stored isDirty has no effect because that system sets it at pipeline start.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

#include "client/services/SaveFields.h"
#include "shared/Nrbf.h"

namespace Client {

class MoneyService {
public:
    static constexpr std::string_view kClassName = "Client.MoneyService";

    bool isDirty = false;  // set by every change of the balance

    int32_t amount() const { return _amount; }
    void amount(int32_t value) {
        _amount = value;
        isDirty = true;
    }

    bool IsSufices(int32_t cost) const { return _amount >= cost; }
    bool IsZero() const { return _amount == 0; }
    void Add(int32_t coins) {
        _amount += coins;
        isDirty = true;
    }
    // No lower bound: callers that must not go negative use TakeIfIsSufices.
    void Take(int32_t coins) {
        _amount -= coins;
        isDirty = true;
    }
    bool TakeIfIsSufices(int32_t cost) {
        if (_amount < cost) return false;
        Take(cost);
        return true;
    }

    // The stored fields (SaveFields.h). A stored negative balance is mended to 0 when loaded.
    template <class V>
    void Reflect(V& v) {
        v("isDirty", isDirty);
        v("_amount", _amount, engine::Range(0, std::numeric_limits<int32_t>::max()));
    }
    Vortell::Nrbf::ClassObject ToNrbf() const { return SaveFields::ToNrbf(*this); }
    static std::unique_ptr<MoneyService> FromNrbf(const Vortell::Nrbf::ClassObject& graph) {
        return SaveFields::FromNrbf<MoneyService>(graph);
    }

private:
    int32_t _amount = 0;  // coins
};

}  // namespace Client
