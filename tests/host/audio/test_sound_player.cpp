// The sound-playing components: a sound each time the object switches on, a
// sound on each click of the object's button, and their settings.
#include "host/audio/sound_player.h"

#include <gtest/gtest.h>

#include "host/audio/audio.h"
#include "host/core/catalogue.h"
#include "host/testing/test_world.h"

namespace {

using host::Audio;

// The components must be registered before a test builds objects, as the JSON names them by type.
// The constructor runs for each test, so registering has to bear repetition. No output is opened:
// the tests look at how often a sound was requested, not at samples.
class SoundPlayers : public ::testing::Test {
protected:
    SoundPlayers() { host::RegisterHostComponents(); }
    host::testing::TestWorld tw;
};

TEST_F(SoundPlayers, AnInactiveObjectPlaysItsSoundEachTimeItIsSwitchedOn) {
    host::SceneObject* o = tw.Instantiate(
        R"({"name": "Fx", "active": false,
            "components": [{"type": "PlaySoundOnEnable", "settings": {"clip": "Sounds/Ding", "volume": 0.5}}]})");
    EXPECT_EQ(Audio::PlayCount(), 0u) << "stored inactive: silent until switched on";
    o->SetActive(true);
    EXPECT_EQ(Audio::PlayCount("Sounds/Ding"), 1u);
    o->SetActive(false);
    // Only the switch back on adds to the count; turning the object off in between plays nothing.
    o->SetActive(true);
    EXPECT_EQ(Audio::PlayCount("Sounds/Ding"), 2u);
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(SoundPlayers, AnActiveObjectPlaysAsItIsMade) {
    // Here the clip is given as a resource reference instead of a plain string, and the volume is
    // left out. Both forms must lead to the same sound path.
    tw.Instantiate(R"({"name": "Popup",
        "components": [{"type": "PlaySoundOnEnable", "settings": {"clip": {"$resource": "Sounds/Win"}}}]})");
    EXPECT_EQ(Audio::PlayCount("Sounds/Win"), 1u);
}

TEST_F(SoundPlayers, ASoundPlayerWithoutAClipOrWithABadVolumeIsRefused) {
    for (const char* settings : {R"({})", R"({"clip": ""})", R"({"clip": "a", "volume": 2})"}) {
        SCOPED_TRACE(settings);
        const std::string json = std::string(R"({"name": "Fx", "components": [{"type": "PlaySoundOnEnable",
            "settings": )") + settings +
                                 "}]}";
        // Bad settings, such as a missing clip or a volume of 2, must stop the object from being
        // built, so they show up at once and not at the first play.
        EXPECT_THROW(tw.Instantiate(json), host::GameError);
    }
}

TEST_F(SoundPlayers, AButtonPlaysItsClickSoundOnEachClick) {
    host::SceneObject* o = tw.Instantiate(R"({"name": "Btn", "components": [
        {"type": "Button"}, {"type": "PlaySoundOnClick", "settings": {"clip": "Sounds/Click"}}]})");
    auto* button = o->GetComponent<host::Button>();
    button->Click();
    button->Click();
    EXPECT_EQ(Audio::PlayCount("Sounds/Click"), 2u);
}

TEST_F(SoundPlayers, AClickSoundLeavesTheButtonWhenItIsDestroyed) {
    host::SceneObject* o = tw.Instantiate(R"({"name": "Btn", "components": [
        {"type": "Button"}, {"type": "PlaySoundOnClick", "settings": {"clip": "Sounds/Click"}}]})");
    auto* button = o->GetComponent<host::Button>();
    EXPECT_EQ(button->onClick.Count(), 1u);
    tw->Destroy(o->GetComponent<host::PlaySoundOnClick>());
    // The component may stay attached until the world has stepped, so its listener is only checked
    // for removal after this call. The button itself lives on, which keeps the pointer usable.
    tw.Step();
    EXPECT_EQ(button->onClick.Count(), 0u);
    button->Click();
    EXPECT_EQ(Audio::PlayCount(), 0u);
}

TEST_F(SoundPlayers, AClickSoundWithoutAButtonSaysSo) {
    tw.Instantiate(R"({"name": "Lone", "components": [
        {"type": "PlaySoundOnClick", "settings": {"clip": "Sounds/Click"}}]})");
    // Unlike bad settings, a missing button does not throw: the object is still made, and one
    // error line names it.
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("no Button on \"Lone\""), std::string::npos) << tw.Errors()[0];
}

}  // namespace
