// Load and save of the persisted state, through the real file path (temp file, fsync, rename),
// and the codec alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "client/services/SaveService.h"
#include "engine/core/Paths.h"
#include "shared/SaveUtility.h"

namespace {

// Gives a benchmark its own persistent data folder for as long as the object lives. It is declared
// first in the functions that use it, so it is destroyed after the objects that save into it.
class DataDir {
public:
    DataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gs-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern holds the real folder name
        // only after the call succeeds.
        if (::mkdtemp(pattern.data())) _path = pattern;
        engine::Paths::SetPersistentDataPath(_path);
        Vortell::SaveUtility::ResetFolderCheck();
    }
    ~DataDir() {
        engine::Paths::SetPersistentDataPath("");
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the program.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }

private:
    std::string _path;
};

// Fills the defaults first, so that the four values set afterwards stand.
std::unique_ptr<Client::SaveService> State() {
    auto save = std::make_unique<Client::SaveService>();
    save->FillDefaults();
    save->moneyService->amount(12345);
    save->upgradeSaves->hpLevel = 7;
    save->levelSaves->level = 41;
    save->playerSaves->experience = 63;
    return save;
}

void BM_SaveToFile(benchmark::State& state) {
    DataDir dir;
    const auto save = State();
    for (auto _ : state) save->Save();
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMicrosecond);

void BM_LoadFromFile(benchmark::State& state) {
    DataDir dir;
    // One untimed save puts the file in place that every timed load then reads.
    State()->Save();
    for (auto _ : state) {
        auto loaded = Client::SaveService::Load();
        benchmark::DoNotOptimize(loaded.get());
    }
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMicrosecond);

void BM_EncodeOnly(benchmark::State& state) {
    const auto save = State();
    for (auto _ : state) {
        // Building the record tree with ToNrbf is timed along with writing its bytes.
        auto bytes = Vortell::Nrbf::Write(save->ToNrbf());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMicrosecond);

void BM_DecodeOnly(benchmark::State& state) {
    // Encoded once outside the loop, so only reading the bytes and rebuilding the service are
    // timed.
    const auto bytes = Vortell::Nrbf::Write(State()->ToNrbf());
    for (auto _ : state) {
        auto loaded = Client::SaveService::FromNrbf(Vortell::Nrbf::Read(bytes));
        benchmark::DoNotOptimize(loaded.get());
    }
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
