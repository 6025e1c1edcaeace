// balance_save: prepares a save state for a run of the game. It loads the save of --data-dir (or
// starts a new one), sets the given fields and writes it with SaveService::Save, the same code
// the game saves with, so the game reads it back like any player's file.
//
//   balance_save --data-dir DIR [--level N] [--coins N] [--units N] [--hp N] [--damage N]
//                [--open-units N] [--experience N] [--consent-done]
//
// --level is the 0-based level counter (the player sees level + 1). Values are whole numbers;
// a bad or missing value is an error naming the option, and nothing is written.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "client/services/SaveService.h"
#include "engine/core/Paths.h"
#include "shared/SaveUtility.h"

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "balance_save: %s\n", what.c_str());
    return 2;
}

bool ParseInt(std::string_view text, int32_t minValue, int32_t maxValue, int32_t& out) {
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < minValue || v > maxValue) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir;
    struct Field {
        const char* name;
        int32_t minValue, maxValue;
        int32_t value;
        bool given;
    };
    Field fields[] = {{"level", 0, 1000000, 0, false}, {"coins", 0, 1000000000, 0, false},
                      {"units", 0, 1000, 0, false},    {"hp", 0, 1000, 0, false},
                      {"damage", 0, 1000, 0, false},   {"open-units", 1, 1000, 0, false},
                      {"experience", 0, 99, 0, false}};
    bool consentDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--consent-done") {
            consentDone = true;
            continue;
        }
        if (arg.substr(0, 2) != "--") return Fail("unexpected argument \"" + std::string(arg) + "\"");
        const std::string_view name = arg.substr(2);
        if (i + 1 >= argc) return Fail("--" + std::string(name) + " needs a value");
        const std::string_view value = argv[++i];
        if (name == "data-dir") {
            dataDir = std::string(value);
            continue;
        }
        bool known = false;
        for (Field& f : fields) {
            if (name != f.name) continue;
            known = true;
            if (!ParseInt(value, f.minValue, f.maxValue, f.value))
                return Fail("--" + std::string(name) + ": expected a whole number from " +
                            std::to_string(f.minValue) + " to " + std::to_string(f.maxValue) + ", not \"" +
                            std::string(value) + "\"");
            f.given = true;
        }
        if (!known) return Fail("unknown option --" + std::string(name));
    }
    if (dataDir.empty()) return Fail("--data-dir DIR is required (the save is written there)");
    engine::Paths::SetPersistentDataPath(dataDir);

    std::unique_ptr<Client::SaveService> save = Client::SaveService::Load();
    auto set = [&](const char* name, auto&& apply) {
        for (const Field& f : fields)
            if (f.given && std::strcmp(f.name, name) == 0) apply(f.value);
    };
    set("level", [&](int32_t v) { save->levelSaves->level = v; });
    set("coins", [&](int32_t v) { save->moneyService->amount(v); });
    set("units", [&](int32_t v) { save->upgradeSaves->unitsLevel = v; });
    set("hp", [&](int32_t v) { save->upgradeSaves->hpLevel = v; });
    set("damage", [&](int32_t v) { save->upgradeSaves->damageLevel = v; });
    set("open-units", [&](int32_t v) { save->playerSaves->openUnitsCount = v; });
    set("experience", [&](int32_t v) { save->playerSaves->experience = v; });
    if (consentDone) save->netServiceSaves->isGdrpFirstShow = true;
    try {
        save->Save();
    } catch (const Vortell::SaveError& e) {
        return Fail(std::string("cannot write the save: ") + e.what());
    }
    std::printf("%s\n", Vortell::SaveUtility::GetPath(Client::SaveService::kFileName).c_str());
    return 0;
}
