/*
 * Holds the journal that the test behaviours write to, and registers those types by name so that
 * scenes and AddComponent can create them from text.
 */
#include "tests/engine/scene/TestComponents.h"

#include <algorithm>

namespace gstest {

std::vector<std::string>& Journal() {
    // Created on first use and kept until the program ends, so lines pile up across tests until
    // cleared.
    static std::vector<std::string> journal;
    return journal;
}

int IndexOf(const std::string& line) {
    auto& j = Journal();
    auto it = std::find(j.begin(), j.end(), line);
    return it == j.end() ? -1 : static_cast<int>(it - j.begin());
}

int CountOf(const std::string& line) {
    return static_cast<int>(std::count(Journal().begin(), Journal().end(), line));
}

GS_REGISTER_COMPONENT(Recorder);
GS_REGISTER_COMPONENT(AllFields);
GS_REGISTER_COMPONENT(Marker);
GS_REGISTER_COMPONENT(Scripted);
GS_REGISTER_RECORD(Tuning);
GS_REGISTER_RECORD(Bounded);
GS_REGISTER_ENUM(Mood, {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Sleepy", Mood::Sleepy}});

}  // namespace gstest
