// The art tool jb_make_art: run twice on copies of the shipped tables and
// piece templates, it writes the same files byte for byte, and they are the
// pictures the repository ships (same size, same pixels), so the committed
// art is what the tool makes.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/testing/test_world.h"
#include "run_binary.h"

namespace {

namespace fs = std::filesystem;
using app_test::Quote;
using app_test::RunBinary;

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A fresh asset root with what the tool reads: the tables and the piece templates.
fs::path Inputs(const fs::path& root) {
    const fs::path src = JB_SOURCE_ASSETS;
    fs::create_directories(root / "Prefabs");
    for (const char* t : {"SceneInfo.json", "AccountInfo.json", "ObjectInfo.json"}) fs::copy_file(src / t, root / t);
    fs::copy(src / "Prefabs" / "Objects", root / "Prefabs" / "Objects", fs::copy_options::recursive);
    return root;
}

// The pictures the tool writes under `root`: Textures/ and Icons/.
std::vector<fs::path> Pictures(const fs::path& root) {
    std::vector<fs::path> out;
    for (const char* folder : {"Textures", "Icons"}) {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(root / folder, ec)) {
            if (e.path().extension() == ".png") out.push_back(fs::relative(e.path(), root));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(MakeArt, WritesTheSameFilesEveryRunAndTheShippedPictures) {
    host::testing::TempDir tmp;
    const fs::path a = Inputs(tmp.path() / "a"), b = Inputs(tmp.path() / "b");
    for (const fs::path& root : {a, b}) {
        const app_test::RunResult run = RunBinary(JB_MAKE_ART_BINARY, Quote(root));
        ASSERT_EQ(run.status, 0) << run.output;
    }
    // The pictures the game makes (skies, group cards, gear badges, the title bar) only with --made, into that folder.
    const app_test::RunResult run = RunBinary(JB_MAKE_ART_BINARY, "--made " + Quote(a / "made") + " " + Quote(a));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* p :
         {"Textures/group_10.png", "Textures/sky_morning.png", "Textures/TitleBar.png", "Textures/1.png"}) {
        EXPECT_FALSE(fs::exists(b / p)) << p << " is made by the game: not written into the assets";
        EXPECT_TRUE(fs::exists(a / "made" / p)) << p;
    }
    const std::vector<fs::path> made = Pictures(a);
    ASSERT_EQ(made, Pictures(b));
    // Every texture the tables and templates name, and the fixed ones.
    for (const char* p : {"Textures/Pieces/apple.png", "Textures/Pieces/bomb.png", "Textures/Mallet.png",
                          "Textures/Coin.png", "Textures/Digits/0.png", "Icons/App-64.png"}) {
        EXPECT_NE(std::find(made.begin(), made.end(), fs::path(p)), made.end()) << p;
    }
    const fs::path shipped = JB_SOURCE_ASSETS;
    for (const fs::path& p : made) {
        EXPECT_EQ(Bytes(a / p), Bytes(b / p)) << p << " differs between two runs";
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0, n = 0;
        unsigned char* got = stbi_load((a / p).string().c_str(), &w1, &h1, &n, 4);
        unsigned char* want = stbi_load((shipped / p).string().c_str(), &w2, &h2, &n, 4);
        ASSERT_NE(got, nullptr) << p;
        ASSERT_NE(want, nullptr) << p << " is not shipped: run jb_make_art on the assets";
        EXPECT_EQ(w1, w2) << p;
        EXPECT_EQ(h1, h2) << p;
        if (w1 == w2 && h1 == h2) {
            EXPECT_EQ(std::memcmp(got, want, static_cast<std::size_t>(w1) * static_cast<std::size_t>(h1) * 4), 0)
                << p << " differs from the shipped picture: run jb_make_art on the assets";
        }
        stbi_image_free(got);
        stbi_image_free(want);
    }
}

}  // namespace
