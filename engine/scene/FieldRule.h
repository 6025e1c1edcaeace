// FieldRule: what a reflected field's value must be in a file (see Reflection.h), given as the
// optional third argument of the field's visitor call. Kept apart from Reflection.h so that record
// headers can state their rules without pulling in the JSON loader.
#pragma once

namespace engine {

struct FieldRule {
    bool required = false;  // the file must give the field, and not as null
    bool ranged = false;    // the value (each number of it) lies within [min, max]
    double min = 0;
    double max = 0;
};

constexpr FieldRule Required() {
    FieldRule rule;
    rule.required = true;
    return rule;
}

constexpr FieldRule Range(double min, double max) {
    FieldRule rule;
    rule.ranged = true;
    rule.min = min;
    rule.max = max;
    return rule;
}

}  // namespace engine
