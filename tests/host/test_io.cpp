// Trigger contacts and resources by path.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/collider.h"
#include "host/resources.h"
#include "host/testing/test_world.h"

using host::Component;
using host::SceneObject;
using host::testing::TestWorld;

namespace {

// Records trigger contacts by the name of the other volume's object and drives path-based resource
// loading, both inside a TestWorld. A component on each object collects names as contacts begin,
// so a test steps the world and then compares the lists on both sides. The resource tests first
// write files with Asset(), then ask for them by path and read the captured log to tell a quiet
// miss from a logged refusal. Log checks depend on order: the log is cleared before a count that
// must start from zero.
struct Hit : Component {
    std::vector<std::string> others;
    void OnTriggerEnter(host::BoxCollider& other) override { others.push_back(other.Object().Name()); }
};

TEST(Contacts, BothSidesHearTheOtherVolume) {
    TestWorld tw;
    SceneObject* a = tw->CreateObject("apple_base");
    auto* ca = a->AddComponent<host::BoxCollider>();
    auto* ha = a->AddComponent<Hit>();
    SceneObject* b = tw->CreateObject("Hammer");
    b->SetPosition({10, 0, 0});  // apart: only the queued contact counts
    auto* cb = b->AddComponent<host::BoxCollider>();
    auto* hb = b->AddComponent<Hit>();
    // Queuing only records the pair; the callbacks are looked for after the next Step.
    tw->QueueContact(ca, cb);
    tw.Step();
    // Each side must hold exactly one name, the partner's, so a callback delivered twice or passed
    // the receiver's own volume would fail.
    EXPECT_EQ(ha->others, (std::vector<std::string>{"Hammer"}));
    EXPECT_EQ(hb->others, (std::vector<std::string>{"apple_base"}));
    // Disabling one side is enough to drop the contact, even though ca stays enabled.
    cb->SetEnabled(false);
    tw->QueueContact(ca, cb);
    tw.Step();
    EXPECT_EQ(ha->others.size(), 1u) << "a disabled volume touches nothing";
}

TEST(Contacts, OverlapStartsAContactOnceUntilTheVolumesPart) {
    TestWorld tw;
    SceneObject* hammer = tw->CreateObject("Hammer");
    hammer->AddComponent<host::BoxCollider>()->size = {1, 1, 1};
    auto* hh = hammer->AddComponent<Hit>();
    SceneObject* belt = tw->CreateObject("ConveyorEnity");
    belt->SetPosition({5, 0, 0});
    // The piece is a child of the belt and is never moved itself, so the overlap has to be found
    // from world positions.
    SceneObject* piece = tw->CreateObject("apple_base", belt);
    auto* box = piece->AddComponent<host::BoxCollider>();
    box->size = {0.5f, 0.5f, 1};
    auto* hp = piece->AddComponent<Hit>();
    SceneObject* flat = tw->CreateObject("gap_base", belt);
    flat->AddComponent<host::BoxCollider>()->size = {0, 0, 0};  // touches nothing
    auto* hf = flat->AddComponent<Hit>();

    std::vector<int> enterFrames;
    for (int frame = 1; frame <= 40; ++frame) {
        // The belt runs from x = 4.75 to x = -5. Quarter steps are exact in floating point, so
        // frame 17 puts the piece at exactly 0.75, where the edges (0.5 + 0.25) only meet.
        // Touching is not overlap, so the contact starts at frame 18, x = 0.5.
        belt->SetPosition({5.0f - 0.25f * static_cast<float>(frame), 0, 0});  // moves left through the hammer
        // Comparing the count around each Step ties a contact to the frame that raised it.
        const std::size_t before = hh->others.size();
        tw.Step();
        if (hh->others.size() != before) enterFrames.push_back(frame);
    }
    // Overlap begins when the centers are closer than 0.75: at x = 0.5.
    EXPECT_EQ(enterFrames, (std::vector<int>{18}));
    // The volumes overlap from frame 18 (x = 0.5) to frame 22 (x = -0.5), yet only the first of
    // those frames adds an entry.
    EXPECT_EQ(hh->others, (std::vector<std::string>{"apple_base"}));
    EXPECT_EQ(hp->others, (std::vector<std::string>{"Hammer"}));
    EXPECT_TRUE(hf->others.empty());

    // Back into overlap after parting: a new contact; an inactive volume: none.
    belt->SetPosition({0, 0, 0});
    // The loop left the belt at x = -5, clear of the hammer, so this jump back to 0 counts as a
    // second contact.
    tw.Step();
    EXPECT_EQ(hh->others.size(), 2u);
    piece->SetActive(false);
    tw.Step();
    // Moving away and back would start a third contact if the piece were active; the count staying
    // at 2 shows that inactive volumes are left out.
    belt->SetPosition({5, 0, 0});
    tw.Step();
    belt->SetPosition({0, 0, 0});
    tw.Step();
    EXPECT_EQ(hh->others.size(), 2u);
}

TEST(Resources, LookupRuleCachingAndRefusals) {
    TestWorld tw;
    // Requests leave out the extension: the same LoadText call finds .json, .xml and .txt files,
    // while LoadTemplate finds .tpl.json.
    tw.Asset("SceneInfo.json", R"({"1": {}})");
    tw.Asset("PlayerInfo.xml", "<a/>");
    tw.Asset("Notes.txt", "plain");
    tw.Asset("Prefabs/Objects/apple.tpl.json", R"({"name": "apple"})");
    tw.Asset("Prefabs/Objects/broken.tpl.json", R"({"name": )");
    EXPECT_EQ(host::Resources::LoadText("SceneInfo").value_or(""), R"({"1": {}})");
    EXPECT_EQ(host::Resources::LoadText("PlayerInfo").value_or(""), "<a/>");
    EXPECT_EQ(host::Resources::LoadText("Notes").value_or(""), "plain");
    EXPECT_FALSE(host::Resources::LoadText("Missing"));
    auto apple = host::Resources::LoadTemplate("Prefabs/Objects/apple");
    ASSERT_TRUE(apple);
    EXPECT_EQ(host::Resources::LoadTemplate("Prefabs/Objects/apple"), apple) << "cached, one shared value";
    EXPECT_EQ(host::Resources::KindOf("Prefabs/Objects/apple"), host::AssetKind::Template);
    EXPECT_EQ(host::Resources::KindOf("SceneInfo"), host::AssetKind::Text);
    // Must come before the broken template is loaded, because that request does log an error.
    EXPECT_TRUE(tw.Errors().empty()) << "misses log nothing";

    // Cached: a changed file is not read again.
    tw.Asset("Notes.txt", "changed");
    EXPECT_EQ(host::Resources::LoadText("Notes").value_or(""), "changed") << "Asset() clears the cache";

    // Invalid JSON gives an empty result and one error naming the path, unlike Instantiate below,
    // which raises.
    EXPECT_FALSE(host::Resources::LoadTemplate("Prefabs/Objects/broken"));
    EXPECT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("Prefabs/Objects/broken"), std::string::npos);

    tw.log().Clear();
    for (const char* bad : {"/etc/passwd", "../secret", "a/../../b", "a//b", "./x", "a\\b", ""}) {
        EXPECT_FALSE(host::Resources::LoadText(bad)) << bad;
        EXPECT_FALSE(host::Resources::LoadTemplate(bad)) << bad;
    }
    // Seven paths, each tried with both loaders, give 7 * 2 = 14 lines.
    EXPECT_EQ(tw.Errors().size(), 14u) << "one error line per request, refusals are not cached";

    // A symlink inside the root that leads outside it is refused.
    host::testing::TempDir outside;
    // The target really exists, so the empty result can't be put down to a missing file; a plain
    // miss would also log nothing.
    outside.Write("secret.json", "{}");
    std::filesystem::create_symlink(outside.path(), host::Resources::Root() / "link");
    tw.log().Clear();
    EXPECT_FALSE(host::Resources::LoadText("link/secret"));
    // The second request logs again, so a refusal is not remembered.
    EXPECT_FALSE(host::Resources::LoadText("link/secret"));
    EXPECT_EQ(tw.Errors().size(), 2u);

    auto load = host::Resources::LoadTemplateAsync("Prefabs/Objects/apple");
    // The load is complete as soon as it is returned, with no Step in between, and hands out the
    // same cached value as the direct call.
    EXPECT_TRUE(load.IsDone());
    EXPECT_EQ(load.Asset(), host::Resources::LoadTemplate("Prefabs/Objects/apple"));
}

TEST(Resources, InstantiateByPathAndMissingTemplateRaises) {
    TestWorld tw;
    tw.Asset("UI/Canvas.tpl.json", R"({"name": "Canvas", "children": [{"name": "Layer1"}]})");
    SceneObject* c = tw->Instantiate("UI/Canvas");
    // Stops the test on null, since c is dereferenced next.
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->FindChild("Layer1"), nullptr);
    EXPECT_THROW(tw->Instantiate("UI/Nope"), host::GameError);

    // A broken file: the raised error names the path and the fault, and
    // nothing else is logged, so the runtime reports it in one line.
    tw.Asset("UI/Broken.tpl.json", R"({"name": "Broken", "children": [)");
    tw.log().Clear();
    try {
        tw->Instantiate("UI/Broken");
        // Records the failure without leaving the test, so the log check after the catch still
        // runs.
        ADD_FAILURE() << "no error";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("UI/Broken"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(tw.log().lines.empty());
}

}  // namespace
