// Fuzz target: the save reader. Any input either is refused with Nrbf::Error or reads to a graph
// that the writer writes and the reader reads back equal (decode, encode, decode); a graph that is
// a save also maps to the records and back. Anything else (a crash, another exception, a graph the
// writer refuses, a difference after the round trip) aborts, which libFuzzer reports.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "client/services/SaveService.h"
#include "engine/core/Log.h"
#include "shared/Nrbf.h"

namespace {

[[noreturn]] void Broken(const char* what, const char* detail = "") {
    std::fprintf(stderr, "fuzz_save: %s %s\n", what, detail);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace Nrbf = Vortell::Nrbf;
    static const bool quiet = [] {
        engine::Log::SetStderr(false);  // Validate's warnings would drown the fuzzer's output
        return true;
    }();
    (void)quiet;
    Nrbf::ClassObject graph;
    try {
        graph = Nrbf::Read(std::span<const uint8_t>(data, size));
    } catch (const Nrbf::Error&) {
        return 0;  // refused with a reason: fine
    }
    std::vector<uint8_t> again;
    try {
        again = Nrbf::Write(graph);
    } catch (const Nrbf::Error& e) {
        Broken("the writer refuses a graph the reader accepted:", e.what());
    }
    try {
        if (!(Nrbf::Read(again) == graph)) Broken("the graph changed in a round trip");
    } catch (const Nrbf::Error& e) {
        Broken("the reader refuses what the writer wrote:", e.what());
    }
    // The records: a save graph maps to them; mended values stay in range and write out again.
    std::unique_ptr<Client::SaveService> save;
    try {
        save = Client::SaveService::FromNrbf(graph);
    } catch (const Nrbf::Error&) {
        return 0;  // not a save
    }
    save->FillDefaults();
    save->Validate();
    if (save->Validate() != 0) Broken("Validate left a value out of range");
    try {
        const auto back = Client::SaveService::FromNrbf(Nrbf::Read(Nrbf::Write(save->ToNrbf())));
        if (back->levelSaves->level != save->levelSaves->level ||
            back->moneyService->amount() != save->moneyService->amount())
            Broken("a save changed in a round trip");
    } catch (const Nrbf::Error& e) {
        Broken("a save does not read back:", e.what());
    }
    return 0;
}
