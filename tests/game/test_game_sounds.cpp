// The game's sounds over the shipped assets: the crush on every PressYes
// (GameSounds, with its listener kept from creation to destruction), the
// clank of the hammer's splash on an obstacle and the chime of the full-cup
// effect (PlaySoundOnEnable on their templates), and the game's clips.
#include "game/game_sounds.h"

#include <gtest/gtest.h>

#include <string>

#include "data/data_center.h"
#include "framework/event_center.h"
#include "framework/testing_reset.h"
#include "game/component_catalogue.h"
#include "gameplay/hammer_control.h"
#include "host/audio/audio.h"
#include "host/systems/collider.h"
#include "host/systems/triggers.h"
#include "host/testing/test_world.h"

namespace {

using host::Audio;

class GameSoundsTest : public ::testing::Test {
protected:
    GameSoundsTest() {
        Reset();
        game::RegisterGameComponents();
    }
    ~GameSoundsTest() override { Reset(); }
    // Clears the state that outlives a single test: listeners, table holders, the data center and
    // the hammer's static press flag. It runs at both ends so that no test inherits a value from
    // the one before. In the constructor it comes before registration.
    static void Reset() {
        fw::ResetForTests();
        data::ClearAllHolders();
        data::DataCenter::ResetForTests();
        gameplay::HammerControl::isLongPress = false;
    }
    host::testing::TestWorld tw;
};

TEST_F(GameSoundsTest, EveryCrushedPiecePlaysTheCrushSound) {
    tw.Instantiate(R"({"name": "Sounds", "components": [{"type": "GameSounds"}]})");
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::PressYes, "apple");
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::PressYes, "rock");
    EXPECT_EQ(Audio::PlayCount("Sounds/Crush"), 2u);
    // The total equals the crush count, which shows that no other clip was played for either
    // piece.
    EXPECT_EQ(Audio::PlayCount(), 2u);
}

TEST_F(GameSoundsTest, ItListensFromCreationToDestruction) {
    // The count is compared with its value before creation, so listeners from elsewhere do not
    // affect the result.
    const std::size_t before = fw::EventCenter::ListenerCount(fw::EventCode::PressYes);
    host::SceneObject* o = tw.Instantiate(R"({"name": "Sounds", "components": [{"type": "GameSounds"}]})");
    EXPECT_EQ(fw::EventCenter::ListenerCount(fw::EventCode::PressYes), before + 1);
    tw->Destroy(o);
    // The count is read after a frame has run, giving the destruction time to complete and the
    // component time to remove its listener.
    tw.Step();
    EXPECT_EQ(fw::EventCenter::ListenerCount(fw::EventCode::PressYes), before);
    EXPECT_TRUE(tw.Errors().empty()) << tw.Errors().front();
}

TEST_F(GameSoundsTest, TheCrushClipCanBeChosen) {
    tw.Instantiate(R"({"name": "Sounds", "components": [{"type": "GameSounds",
        "settings": {"crushClip": {"$resource": "Sounds/Squish"}, "volume": 0.5}}]})");
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::PressYes, "apple");
    EXPECT_EQ(Audio::PlayCount("Sounds/Squish"), 1u);
    // The chosen clip must replace the default one, not play in addition to it.
    EXPECT_EQ(Audio::PlayCount("Sounds/Crush"), 0u);
}

TEST_F(GameSoundsTest, WithSoundOffACrushIsSilent) {
    Audio::SetSoundOn(false);
    tw.Instantiate(R"({"name": "Sounds", "components": [{"type": "GameSounds"}]})");
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::PressYes, "apple");
    // PlayCount leaves out muted plays, so 0 here means silence even though the crush was
    // broadcast.
    EXPECT_EQ(Audio::PlayCount(), 0u);
}

TEST_F(GameSoundsTest, TheHammerHittingAnObstacleClanks) {
    tw->CreateObject("DataCenter")->AddComponent<data::DataCenter>();
    tw->Instantiate("Scenes/Parts/Hammer");
    tw.Step();
    EXPECT_EQ(Audio::PlayCount("Sounds/Obstacle"), 0u) << "the splash is stored inactive";
    host::SceneObject* rock = tw->CreateObject("rock");
    rock->SetTag("zhangai");
    rock->SetPosition({10, 0, 0});  // away from the hammer: only the queued contact counts
    // The tag is on the parent "rock" while the collider belongs to its child, so the contact
    // reports the child and the obstacle has to be recognised through its parent.
    auto* rockBox = tw->CreateObject("rock_base", rock)->AddComponent<host::BoxCollider>();
    auto* hammerBox = tw->Find("Hammer")->GetComponent<host::BoxCollider>();
    // Queues the contact by hand; the next Step delivers it, and the splash it switches on plays
    // the clank.
    tw->Triggers().Queue(hammerBox, rockBox);
    tw.Step();
    EXPECT_EQ(Audio::PlayCount("Sounds/Obstacle"), 1u);
    EXPECT_TRUE(tw.Errors().empty()) << tw.Errors().front();
}

TEST_F(GameSoundsTest, TheFullCupEffectChimesEachTimeItIsSwitchedOn) {
    host::SceneObject* effect = tw->Instantiate("Prefabs/Effects/FullCup");
    // The effect is stored inactive, so instantiating it must not chime. Of the three switches
    // below, only the two that turn it on count, and no frame is needed between them.
    EXPECT_EQ(Audio::PlayCount(), 0u);
    effect->SetActive(true);
    effect->SetActive(false);
    effect->SetActive(true);
    EXPECT_EQ(Audio::PlayCount("Sounds/CupFull"), 2u);
}

TEST_F(GameSoundsTest, EveryGameSoundLoadsAsAShortMonoClip) {
    for (const char* path :
         {"Sounds/Crush", "Sounds/Obstacle", "Sounds/CupFull", "Sounds/Win", "Sounds/Loss", "Sounds/Click"}) {
        SCOPED_TRACE(path);
        const auto clip = Audio::LoadClip(path);
        // An ASSERT, because the checks below read through clip; a clip that fails to load ends
        // the test, leaving later paths untried.
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->sampleRate, 22050);
        EXPECT_EQ(clip->channels, 1);
        // At 22050 samples a second, 22050 frames last exactly one second.
        EXPECT_LE(clip->Frames(), 22050u) << "at most a second";
    }
    EXPECT_TRUE(tw.Errors().empty()) << tw.Errors().front();
}

}  // namespace
