/*
 * Checks a registry that keeps one shared instance per type: separate slots, release on
 * replacement, creation on request, and registration of an object owned elsewhere. The slots are
 * static state that outlives a test, so the fixture empties both after each one. That lets a test
 * begin by expecting null.
 */
#include <gtest/gtest.h>

#include "shared/Service.h"

namespace {

struct Alpha {
    int value = 0;
};
struct Beta {
    explicit Beta(int v) : value(v) {}
    int value;
};

class ServiceTest : public ::testing::Test {
protected:
    void TearDown() override {
        Vortell::Service<Alpha>::Reset();
        Vortell::Service<Beta>::Reset();
    }
};

TEST_F(ServiceTest, SlotsAreIndependentPerTypeAndSetReplacesAndReleases) {
    EXPECT_EQ(Vortell::Service<Alpha>::Get(false), nullptr);
    EXPECT_FALSE(Vortell::Service<Alpha>::IsRegistered());

    auto first = std::make_shared<Alpha>();
    // Watches the object without owning it: once `first` is moved into Set, only the registry can
    // keep it alive.
    std::weak_ptr<Alpha> firstWeak = first;
    Vortell::Service<Alpha>::Set(std::move(first));
    EXPECT_TRUE(firstWeak.lock());  // the registry keeps it alive on its own
    EXPECT_FALSE(Vortell::Service<Beta>::IsRegistered());

    Vortell::Service<Alpha>::Set(std::make_shared<Alpha>(Alpha{5}));
    EXPECT_TRUE(firstWeak.expired());
    EXPECT_EQ(Vortell::Service<Alpha>::Get(false)->value, 5);

    Vortell::Service<Alpha>::Reset();
    EXPECT_FALSE(Vortell::Service<Alpha>::IsRegistered());
}

TEST_F(ServiceTest, CreateOnDemandOnlyWhenAsked) {
    EXPECT_EQ(Vortell::Service<Alpha>::Get(false), nullptr);
    Alpha* created = Vortell::Service<Alpha>::Get(true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Vortell::Service<Alpha>::Get(false), created);
    // Not default-constructible: the flag cannot create anything.
    EXPECT_EQ(Vortell::Service<Beta>::Get(true), nullptr);
}

TEST_F(ServiceTest, UnownedRegistrationLeavesOwnershipWithTheCaller) {
    Beta outside(3);
    // Aliasing an empty shared_ptr gives a pointer to `outside` with no control block, so
    // releasing it runs no deleter.
    Vortell::Service<Beta>::Set(std::shared_ptr<Beta>(std::shared_ptr<void>(), &outside));
    EXPECT_EQ(Vortell::Service<Beta>::Get(false), &outside);
    Vortell::Service<Beta>::Reset();  // must not delete a stack object (ASan would report it)
}

}  // namespace
