// Several names found in one walk give what World::Find gives for each.
#include "game/named_search.h"

#include <gtest/gtest.h>

#include "host/core/scene.h"
#include "host/testing/test_world.h"

namespace {

TEST(NamedSearch, FindsForEveryNameWhatWorldFindFinds) {
    host::testing::TestWorld tw;
    host::World& w = tw.world();
    // a { b { c }, hidden(inactive) { d } }, e { b, d }, f(inactive root)
    host::SceneObject* a = w.CreateObject("a");
    host::SceneObject* b = w.CreateObject("b", a);
    w.CreateObject("c", b);
    host::SceneObject* hidden = w.CreateObject("hidden", a);
    w.CreateObject("d", hidden);
    hidden->SetActive(false);
    host::SceneObject* e = w.CreateObject("e");
    w.CreateObject("b", e);
    w.CreateObject("d", e);
    w.CreateObject("f")->SetActive(false);

    game::NamedSearch search({"b", "c", "d", "hidden", "f", "missing", "e"});
    search.Run(w);
    const char* names[] = {"b", "c", "d", "hidden", "f", "missing", "e"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(search.Found(i), w.Find(names[i])) << names[i];
    }
    EXPECT_EQ(search.Found(0), b);            // the first in the walk's order, not the later "b"
    EXPECT_EQ(search.Found(2)->Parent(), e);  // the "d" under the inactive object is not seen
    EXPECT_EQ(search.Found(99), nullptr);
}

TEST(NamedSearch, ARunForgetsWhatThePreviousRunFound) {
    host::testing::TestWorld tw;
    host::SceneObject* popup = tw->CreateObject("popup");
    game::NamedSearch search({"popup"});
    search.Run(tw.world());
    EXPECT_EQ(search.Found(0), popup);
    popup->SetActive(false);
    search.Run(tw.world());
    EXPECT_EQ(search.Found(0), nullptr);
}

}  // namespace
