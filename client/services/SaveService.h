// SaveService: everything the player keeps between runs, as one graph in one file ("gs" in the
// save folder, see shared/SaveUtility.h). Loaded once per process and registered in
// Vortell::Service<SaveService>; systems get the graph and its five sub-records injected and change
// them in place; the graph is written back at the save points.
//
// Stream layout (NRBF, library kSaveLibrary): the root Client.SaveService with its five members
// in the order below, each a reference to its sub-record; a missing sub-record is written as a
// null and gets no id. Each record's stored fields, their order and their ranges are its Reflect
// list (SaveFields.h).
#pragma once

#include <memory>
#include <string_view>

#include "client/services/LevelSaves.h"
#include "client/services/MoneyService.h"
#include "client/services/NetServiceSaves.h"
#include "client/services/PlayerSaves.h"
#include "client/services/SaveFields.h"
#include "client/services/UpgradeSaves.h"
#include "shared/Nrbf.h"

namespace Client {

class SaveService {
public:
    static constexpr std::string_view kClassName = "Client.SaveService";
    static constexpr std::string_view kFileName = "gs";

    // Owned sub-records. Empty only in a graph just read from a file that lacked them; after
    // Load none is empty.
    std::unique_ptr<MoneyService> moneyService;
    std::unique_ptr<UpgradeSaves> upgradeSaves;
    std::unique_ptr<LevelSaves> levelSaves;
    std::unique_ptr<PlayerSaves> playerSaves;
    std::unique_ptr<NetServiceSaves> netServiceSaves;

    // The stored state, or a new one when there is no usable file; empty sub-records get fresh
    // defaults and out-of-range values are mended (Validate); neither is written back before the
    // next save point. Never fails: a bad file is deleted (or, when unreadable, kept) and logged by
    // SaveUtility.
    static std::unique_ptr<SaveService> Load();

    // Writes the whole graph. Throws Vortell::SaveError when the file cannot be written; the
    // previous file is then left as it was.
    void Save() const;

    // Gives every empty sub-record its default; present ones keep their values.
    void FillDefaults();
    // Brings every value into the range its record's Reflect gives it: a value below it becomes
    // its default, one above it the highest allowed value; one warning per mended field, naming
    // it. Returns the number of fields mended. Needs every sub-record present.
    int Validate();

    // The stored sub-records in stored order (SaveFields.h).
    template <class V>
    void Reflect(V& v) {
        v("moneyService", moneyService);
        v("upgradeSaves", upgradeSaves);
        v("levelSaves", levelSaves);
        v("playerSaves", playerSaves);
        v("netServiceSaves", netServiceSaves);
    }

    Vortell::Nrbf::ClassObject ToNrbf() const { return SaveFields::ToNrbf(*this); }
    static std::unique_ptr<SaveService> FromNrbf(const Vortell::Nrbf::ClassObject& graph) {
        return SaveFields::FromNrbf<SaveService>(graph);
    }
};

}  // namespace Client
