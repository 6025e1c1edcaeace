// The coin balance. Every change sets isDirty, which CoinCollectSystem reads and clears to refresh
// the coin labels; the stored isDirty has no effect because that system sets it at pipeline start.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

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

    Vortell::Nrbf::ClassObject ToNrbf() const;
    static std::unique_ptr<MoneyService> FromNrbf(const Vortell::Nrbf::ClassObject& graph);

private:
    int32_t _amount = 0;  // coins; a stored negative balance is read as 0 (SaveService::Load)
};

}  // namespace Client
