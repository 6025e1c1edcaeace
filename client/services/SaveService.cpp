/*
 * Loads, repairs and stores the player's whole state as one graph of five sub-records. Load reads
 * the file or starts a new graph, fills in absent sub-records and then brings the numbers into
 * range. The template helpers treat the sub-records alike, using each record's own class name and
 * conversion functions. A new sub-record therefore needs a line in FillDefaults, ToNrbf and
 * FromNrbf, and a name in the expected member list.
 */
#include "client/services/SaveService.h"

#include <limits>
#include <string>

#include "client/services/SaveLibrary.h"
#include "engine/core/Log.h"
#include "shared/SaveUtility.h"

namespace Client {
namespace {

template <class Record>
void AddRecord(Vortell::Nrbf::ClassObject& graph, const char* member, const std::unique_ptr<Record>& record) {
    // An empty record still adds its member, as a null reference, so the root keeps the same five
    // members whatever is present.
    graph.AddObject(member, std::string(Record::kClassName),
                    record ? std::make_unique<Vortell::Nrbf::ClassObject>(record->ToNrbf()) : nullptr);
}

template <class Record>
std::unique_ptr<Record> ReadRecord(const Vortell::Nrbf::ClassObject& graph, const char* member) {
    const Vortell::Nrbf::ClassObject* child = graph.GetObject(member);
    // A null reference leaves the pointer empty here instead of creating a default; FillDefaults
    // does that later.
    return child ? Record::FromNrbf(*child) : nullptr;
}

template <class Record>
void Default(std::unique_ptr<Record>& record) {
    if (!record) record = std::make_unique<Record>();
}

// Mends one value: below `min` it becomes `low`, above `max` it becomes `max`.
int Mend(int32_t& value, int32_t min, int32_t max, int32_t low, const char* field) {
    // Both bounds are inclusive. The separate low value lets a field fall back to something other
    // than its minimum: for openUnitsCount, 0 becomes 2 although 1 is allowed, and 5000 becomes
    // 1000.
    if (value >= min && value <= max) return 0;
    const int32_t mended = value < min ? low : max;
    engine::Log::Warning("SaveService: " + std::string(field) + " " + std::to_string(value) + " is outside " +
                         std::to_string(min) + ".." + std::to_string(max) + "; using " +
                         std::to_string(mended));
    value = mended;
    return 1;
}

}  // namespace

std::unique_ptr<SaveService> SaveService::Load() {
    std::unique_ptr<SaveService> save = Vortell::SaveUtility::Load<SaveService>(kFileName);
    if (!save) save = std::make_unique<SaveService>();
    // Must come before Validate, which dereferences the sub-records without checking them.
    save->FillDefaults();
    save->Validate();
    return save;
}

int SaveService::Validate() {
    constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
    int mended = 0;
    // The balance is private, so a copy is mended and put back through the setter, which also
    // marks it as changed. The upper limit is the type's own maximum, so only a negative balance
    // is ever mended: -50 becomes 0.
    int32_t balance = moneyService->amount();
    if (Mend(balance, 0, kMaxInt, 0, "MoneyService._amount")) {
        moneyService->amount(balance);
        ++mended;
    }
    mended += Mend(upgradeSaves->unitsLevel, 0, UpgradeSaves::kMaxLevel, 0, "UpgradeSaves.unitsLevel");
    mended += Mend(upgradeSaves->hpLevel, 0, UpgradeSaves::kMaxLevel, 0, "UpgradeSaves.hpLevel");
    mended += Mend(upgradeSaves->damageLevel, 0, UpgradeSaves::kMaxLevel, 0, "UpgradeSaves.damageLevel");
    mended += Mend(levelSaves->level, 0, LevelSaves::kMaxLevel, 0, "LevelSaves.level");
    mended += Mend(playerSaves->openUnitsCount, 1, PlayerSaves::kMaxOpenUnitsCount,
                   PlayerSaves::kNewOpenUnitsCount, "PlayerSaves.openUnitsCount");
    mended += Mend(playerSaves->experience, 0, PlayerSaves::kMaxExperience, 0, "PlayerSaves.experience");
    return mended;
}

void SaveService::Save() const {
    Vortell::SaveUtility::Save(*this, kFileName);
}

void SaveService::FillDefaults() {
    // Only an empty pointer is filled, so calling this on a complete graph changes nothing.
    Default(moneyService);
    Default(upgradeSaves);
    Default(levelSaves);
    Default(playerSaves);  // openUnitsCount 2
    Default(netServiceSaves);
}

Vortell::Nrbf::ClassObject SaveService::ToNrbf() const {
    Vortell::Nrbf::ClassObject graph{std::string(kClassName), std::string(kSaveLibrary)};
    AddRecord(graph, "moneyService", moneyService);
    AddRecord(graph, "upgradeSaves", upgradeSaves);
    AddRecord(graph, "levelSaves", levelSaves);
    AddRecord(graph, "playerSaves", playerSaves);
    AddRecord(graph, "netServiceSaves", netServiceSaves);
    return graph;
}

std::unique_ptr<SaveService> SaveService::FromNrbf(const Vortell::Nrbf::ClassObject& graph) {
    graph.Expect(kClassName, kSaveLibrary,
                 {"moneyService", "upgradeSaves", "levelSaves", "playerSaves", "netServiceSaves"});
    auto save = std::make_unique<SaveService>();
    // Each pointer may still be empty after this, so a graph obtained here directly needs
    // FillDefaults before its sub-records are used.
    save->moneyService = ReadRecord<MoneyService>(graph, "moneyService");
    save->upgradeSaves = ReadRecord<UpgradeSaves>(graph, "upgradeSaves");
    save->levelSaves = ReadRecord<LevelSaves>(graph, "levelSaves");
    save->playerSaves = ReadRecord<PlayerSaves>(graph, "playerSaves");
    save->netServiceSaves = ReadRecord<NetServiceSaves>(graph, "netServiceSaves");
    return save;
}

}  // namespace Client
