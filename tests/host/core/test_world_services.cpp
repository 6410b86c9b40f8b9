// World services: looked up without being made, and torn down newest first,
// each one off the list before it goes, so a service may reach an older one
// from its destructor and never finds itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/world.h"

namespace {

std::vector<std::string>* journal = nullptr;

struct Older final : host::WorldService {
    explicit Older(host::World&) {}
    ~Older() override { journal->push_back("older gone"); }
};

struct Newer final : host::WorldService {
    explicit Newer(host::World& w) : world(w) {}
    ~Newer() override {
        journal->push_back(std::string("newer gone; older ") + (world.FindService<Older>() ? "there" : "absent") +
                           "; itself " + (world.FindService<Newer>() ? "there" : "absent"));
    }
    host::World& world;
};

TEST(WorldServices, FindServiceNeverMakesOne) {
    std::vector<std::string> log;  // outlives the world, whose teardown writes to it
    journal = &log;
    host::World world;
    EXPECT_EQ(world.FindService<Older>(), nullptr);
    EXPECT_EQ(world.FindService<Older>(), nullptr);
    Older& made = world.Service<Older>();
    EXPECT_EQ(world.FindService<Older>(), &made);
}

TEST(WorldServices, ServicesGoNewestFirstAndSeeTheOlderOnesFromTheirDestructors) {
    std::vector<std::string> log;
    journal = &log;
    {
        host::World world;
        world.Service<Older>();
        world.Service<Newer>();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"newer gone; older there; itself absent", "older gone"}));
    journal = nullptr;
}

}  // namespace
