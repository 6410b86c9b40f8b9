// Resources by path: lookup, caching, refusals, read limits, instantiation.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/testing/test_world.h"

using host::SceneObject;
using host::testing::TestWorld;

namespace {

// One tree serves the whole test, so the log is cleared between parts to let each count errors
// from zero.
TEST(Resources, LookupRuleCachingAndRefusals) {
    TestWorld tw;
    // The three files differ in extension, yet all are asked for by bare name below.
    tw.Asset("SceneInfo.json", R"({"1": {}})");
    tw.Asset("PlayerInfo.xml", "<a/>");
    tw.Asset("Notes.txt", "plain");
    tw.Asset("Prefabs/Objects/apple.tpl.json", R"({"name": "apple"})");
    tw.Asset("Prefabs/Objects/broken.tpl.json", R"({"name": )");
    EXPECT_EQ(host::Resources::LoadText("SceneInfo").value_or(""), R"({"1": {}})");
    EXPECT_EQ(host::Resources::LoadText("PlayerInfo").value_or(""), "<a/>");
    EXPECT_EQ(host::Resources::LoadText("Notes").value_or(""), "plain");
    // A missing asset is an empty result, neither an exception nor a log line.
    EXPECT_FALSE(host::Resources::LoadText("Missing"));
    auto apple = host::Resources::LoadTemplate("Prefabs/Objects/apple");
    ASSERT_TRUE(apple);
    EXPECT_EQ(host::Resources::LoadTemplate("Prefabs/Objects/apple"), apple) << "cached, one shared value";
    EXPECT_EQ(host::Resources::KindOf("Prefabs/Objects/apple"), host::AssetKind::Template);
    EXPECT_EQ(host::Resources::KindOf("SceneInfo"), host::AssetKind::Text);
    EXPECT_TRUE(tw.Errors().empty()) << "misses log nothing";

    // Cached: a changed file is not read again.
    tw.Asset("Notes.txt", "changed");
    EXPECT_EQ(host::Resources::LoadText("Notes").value_or(""), "changed") << "Asset() clears the cache";

    // Unlike a missing file, one that is there but cannot be parsed logs an error naming its path.
    EXPECT_FALSE(host::Resources::LoadTemplate("Prefabs/Objects/broken"));
    EXPECT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("Prefabs/Objects/broken"), std::string::npos);

    tw.log().Clear();
    // Covers an absolute path, climbing at the start and in the middle, an empty segment, a dot
    // segment and a backslash, among others.
    for (const char* bad : {"/etc/passwd", "../secret", "a/../../b", "a//b", "./x", "a\\b", ""}) {
        EXPECT_FALSE(host::Resources::LoadText(bad)) << bad;
        EXPECT_FALSE(host::Resources::LoadTemplate(bad)) << bad;
    }
    // Seven paths, each asked for as text and as template, make 14 lines.
    EXPECT_EQ(tw.Errors().size(), 14u) << "one error line per request, refusals are not cached";

    // A symlink inside the root that leads outside it is refused.
    host::testing::TempDir outside;
    outside.Write("secret.json", "{}");
    std::filesystem::create_symlink(outside.path(), host::Resources::Root() / "link");
    host::Resources::ClearCache();  // the tree changed: lookups take a new listing of it
    tw.log().Clear();
    EXPECT_FALSE(host::Resources::LoadText("link/secret"));
    // The same request again must be refused and logged again, hence two errors below.
    EXPECT_FALSE(host::Resources::LoadText("link/secret"));
    EXPECT_EQ(tw.Errors().size(), 2u);

    auto load = host::Resources::LoadTemplateAsync("Prefabs/Objects/apple");
    // The cache was emptied above and the template not loaded since, yet the load is already done
    // when the call returns.
    EXPECT_TRUE(load.IsDone());
    EXPECT_EQ(load.Asset(), host::Resources::LoadTemplate("Prefabs/Objects/apple"));
}

// Lookups read one listing of the tree; files reached through a link are
// checked one by one, so a link inside the root is followed only when it
// stays inside, whether it names a file or a folder, and files beside the
// links are found from the listing.
struct LinkCase {
    // Used as the test's name suffix, so it may hold only characters that GoogleTest accepts in
    // names.
    const char* name;
    // True when the link itself names a folder, false when a real folder holds a link to one file.
    bool folder;
    // Whether the link's target lies under the asset root.
    bool inside;
};

class ResourceLinks : public ::testing::TestWithParam<LinkCase> {};

// The same relative path exists inside and outside the root with different text, so the text that
// comes back tells which file was read.
TEST_P(ResourceLinks, AreFollowedOnlyInsideTheRoot) {
    const LinkCase& c = GetParam();
    TestWorld tw;
    tw.Asset("Real/secret.json", R"({"in": 1})");
    tw.Asset("Plain.json", R"({"plain": 1})");
    host::testing::TempDir outside;
    outside.Write("Real/secret.json", R"({"out": 1})");
    const std::filesystem::path from = c.inside ? host::Resources::Root() : outside.path();
    if (c.folder) {
        std::filesystem::create_directory_symlink(from / "Real", host::Resources::Root() / "link");
    } else {
        // The folder is real here and only the file in it is a link; both branches end up with the
        // same lookup path, link/secret.
        std::filesystem::create_directory(host::Resources::Root() / "link");
        std::filesystem::create_symlink(from / "Real/secret.json", host::Resources::Root() / "link/secret.json");
    }
    // The links were made directly on disk, not through Asset(), so the old listing has to be
    // dropped for the lookup to see them.
    host::Resources::ClearCache();
    const auto text = host::Resources::LoadText("link/secret");
    if (c.inside) {
        EXPECT_EQ(text.value_or(""), R"({"in": 1})");
        EXPECT_TRUE(tw.Errors().empty());
    } else {
        EXPECT_FALSE(text);
        ASSERT_EQ(tw.Errors().size(), 1u);
        EXPECT_NE(tw.Errors()[0].find("outside the asset root"), std::string::npos) << tw.Errors()[0];
    }
    // A refused link must not spoil lookups of ordinary files beside it.
    EXPECT_EQ(host::Resources::LoadText("Plain").value_or(""), R"({"plain": 1})");
    EXPECT_FALSE(host::Resources::LoadText("link/none"));
    // The miss behind the link adds no line: the count stays at 0 for an inside link and at the 1
    // refusal for an outside one.
    EXPECT_EQ(tw.Errors().size(), c.inside ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResourceLinks,
                         ::testing::Values(LinkCase{"FolderInside", true, true}, LinkCase{"FolderOutside", true, false},
                                           LinkCase{"FileInside", false, true}, LinkCase{"FileOutside", false, false}),
                         [](const ::testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });

TEST(Resources, AssetsAboveTheReadLimitAreRefusedAloud) {
    TestWorld tw;
    // One byte over the limit, the smallest size that must be refused.
    const std::string big(host::read_limit::kTextAsset + 1, ' ');
    tw.Asset("SceneInfo.json", big);
    tw.Asset("Prefabs/big.tpl.json", big);
    EXPECT_FALSE(host::Resources::LoadText("SceneInfo"));
    EXPECT_FALSE(host::Resources::LoadText("SceneInfo"));
    // An assertion that stops the test, because the lines below index into the errors.
    ASSERT_EQ(tw.Errors().size(), 2u) << "not cached: every request is refused aloud";
    EXPECT_NE(tw.Errors()[0].find("SceneInfo"), std::string::npos) << tw.Errors()[0];
    EXPECT_NE(tw.Errors()[0].find("cannot be read: larger than the limit of 8 MiB"), std::string::npos)
        << tw.Errors()[0];
    tw.log().Clear();
    EXPECT_FALSE(host::Resources::LoadTemplate("Prefabs/big"));
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("larger than the limit of 8 MiB"), std::string::npos) << tw.Errors()[0];
}

TEST(Resources, InstantiateByPathAndMissingTemplateRaises) {
    TestWorld tw;
    tw.Asset("UI/Canvas.tpl.json", R"({"name": "Canvas", "children": [{"name": "Layer1"}]})");
    // World instantiation takes the same extensionless path as Resources.
    SceneObject* c = tw->Instantiate("UI/Canvas");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->FindChild("Layer1"), nullptr);
    // Where Resources answers a miss with an empty result, instantiating one throws.
    EXPECT_THROW(tw->Instantiate("UI/Nope"), host::GameError);

    // A broken file: the raised error names the path and the fault, and
    // nothing else is logged, so the runtime reports it in one line.
    tw.Asset("UI/Broken.tpl.json", R"({"name": "Broken", "children": [)");
    tw.log().Clear();
    // Caught by hand rather than with EXPECT_THROW because the message is examined too.
    try {
        tw->Instantiate("UI/Broken");
        ADD_FAILURE() << "no error";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("UI/Broken"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos) << e.what();
    }
    // Checks lines of every level, not only errors; a direct LoadTemplate of a broken file does
    // log one.
    EXPECT_TRUE(tw.log().lines.empty());
}

}  // namespace
