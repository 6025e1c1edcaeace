// Crash safety of the save path: a game process killed with SIGKILL at a random moment while it
// writes its save over and over. After every kill the file must be a complete save, the one before
// the kill or a later one; a missing, damaged or older file is a loss.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "client/services/SaveService.h"
#include "engine/core/Log.h"
#include "shared/SaveUtility.h"
#include "tests/shared/TempDataDir.h"

namespace {

using Client::SaveService;

class SaveCrashTest : public gstest::TempDataDirTest {};

// The child: the game's own load, then a save point after every coin, until killed (or 10 s pass).
[[noreturn]] void SaveForever() {
    engine::Log::SetStderr(false);
    Vortell::SaveUtility::ResetFolderCheck();
    auto save = SaveService::Load();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        save->moneyService->Add(1);
        save->Save();
    }
    ::_exit(0);
}

TEST_F(SaveCrashTest, AKillDuringASaveLeavesTheOldOrTheNewSave) {
    constexpr int kTrials = 40;
    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> delayMicros(0, 25000);
    int32_t before = 0;  // the balance in the file before this trial
    int losses = 0, advanced = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever();
        ::usleep(static_cast<useconds_t>(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        if (!std::filesystem::exists(File())) {  // only before the very first save completed
            if (before != 0) ++losses;
            continue;
        }
        try {
            const auto read = SaveService::FromNrbf(Vortell::Nrbf::Read(ReadRaw()));
            ASSERT_TRUE(read && read->moneyService);
            const int32_t now = read->moneyService->amount();
            if (now < before) ++losses;
            if (now > before) ++advanced;
            before = now;
        } catch (const Vortell::Nrbf::Error& e) {
            ADD_FAILURE() << "trial " << trial << ": the file is not a complete save: " << e.what();
            ++losses;
        }
    }
    EXPECT_EQ(losses, 0);
    EXPECT_GT(advanced, kTrials / 4) << "most kills should land while saves are being written";
    std::printf("%d kills during saves, %d lost, %d saves completed in all\n", kTrials, losses, before);
}

}  // namespace
