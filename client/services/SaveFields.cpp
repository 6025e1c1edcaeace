/*
 * Formats the warning for a save value that Mender has already replaced; it changes nothing
 * itself.
 */
#include "client/services/SaveFields.h"

#include "engine/core/Log.h"

namespace Client::SaveFields::detail {

void WarnMended(std::string_view record, const char* field, int64_t value, const engine::FieldRule& rule,
                int64_t mended) {
    // The bounds are cast so that they print as whole numbers, whatever type the rule holds them
    // in.
    engine::Log::Warning("SaveService: " + std::string(record) + "." + field + " " + std::to_string(value) +
                         " is outside " + std::to_string(static_cast<int64_t>(rule.min)) + ".." +
                         std::to_string(static_cast<int64_t>(rule.max)) + "; using " +
                         std::to_string(mended));
}

}  // namespace Client::SaveFields::detail
