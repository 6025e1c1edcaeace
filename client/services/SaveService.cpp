#include "client/services/SaveService.h"

#include "client/services/SaveLibrary.h"
#include "shared/SaveUtility.h"

namespace Client {
namespace {

template <class Record>
void AddRecord(Vortell::Nrbf::ClassObject& graph, const char* member, const std::unique_ptr<Record>& record) {
    graph.AddObject(member, std::string(Record::kClassName),
                    record ? std::make_unique<Vortell::Nrbf::ClassObject>(record->ToNrbf()) : nullptr);
}

template <class Record>
std::unique_ptr<Record> ReadRecord(const Vortell::Nrbf::ClassObject& graph, const char* member) {
    const Vortell::Nrbf::ClassObject* child = graph.GetObject(member);
    return child ? Record::FromNrbf(*child) : nullptr;
}

template <class Record>
void Default(std::unique_ptr<Record>& record) {
    if (!record) record = std::make_unique<Record>();
}

}  // namespace

std::unique_ptr<SaveService> SaveService::Load() {
    std::unique_ptr<SaveService> save = Vortell::SaveUtility::Load<SaveService>(kFileName);
    if (!save) save = std::make_unique<SaveService>();
    save->FillDefaults();
    return save;
}

void SaveService::Save() const {
    Vortell::SaveUtility::Save(*this, kFileName);
}

void SaveService::FillDefaults() {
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
    save->moneyService = ReadRecord<MoneyService>(graph, "moneyService");
    save->upgradeSaves = ReadRecord<UpgradeSaves>(graph, "upgradeSaves");
    save->levelSaves = ReadRecord<LevelSaves>(graph, "levelSaves");
    save->playerSaves = ReadRecord<PlayerSaves>(graph, "playerSaves");
    save->netServiceSaves = ReadRecord<NetServiceSaves>(graph, "netServiceSaves");
    return save;
}

}  // namespace Client
