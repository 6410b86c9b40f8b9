// Controller files: parsing, validation faults, key sampling, the resource
// lookup and cache, and the game's controllers under assets/Animations.
#include <gtest/gtest.h>

#include "host/anim/animation_controller.h"
#include "host/core/error.h"
#include "host/io/resources.h"
#include "host/testing/test_world.h"

using host::AnimationController;
using host::ParseAnimationController;
using host::testing::TestWorld;

namespace {

// Shared by the parser tests and the cache test below. The default state is the second one, so
// reading "defaultState" gives index 1 and cannot be mistaken for a fallback to 0, and the "*"
// transition comes last, so its move to the front is visible. The tests below pin indices into
// this text; reordering its parameters, states, tracks or transitions means changing them too.
const char* kSmall = R"({
  "parameters": [{"name": "Go", "type": "int", "default": 2}, {"name": "Fast", "type": "float", "default": 1.5},
                 {"name": "On", "type": "bool", "default": true}],
  "defaultState": "b",
  "states": [
    {"name": "a", "length": 1, "tracks": [{"path": "Arm", "position": [{"time": 0, "value": [0, 0, 0]}]}]},
    {"name": "b", "length": 2, "loop": true, "speed": 2, "speedParameter": "Fast",
     "tracks": [{"path": "Arm/Hand", "scale": [{"time": 0, "value": [1, 1, 1]}],
                 "active": [{"time": 0, "value": true}, {"time": 1, "value": false}]},
                {"path": "Arm", "position": [{"time": 0, "value": [1, 0, 0]}]}]}
  ],
  "transitions": [
    {"from": "a", "to": "b", "exitTime": 0.5, "duration": 0.1},
    {"from": "*", "to": "a", "conditions": [{"parameter": "Go", "mode": "less", "value": 0}]}
  ]
})";

TEST(AnimationController, ParsesParametersStatesAndTransitions) {
    const AnimationController c = ParseAnimationController(kSmall, "Anim/small");
    // Fatal on a mismatch, because the lines below index into the vector.
    ASSERT_EQ(c.params.size(), 3u);
    EXPECT_EQ(c.params[0].defaultInt, 2);
    EXPECT_FLOAT_EQ(c.params[1].defaultFloat, 1.5f);
    EXPECT_TRUE(c.params[2].defaultBool);
    ASSERT_EQ(c.states.size(), 2u);
    EXPECT_EQ(c.defaultState, 1);
    EXPECT_TRUE(c.states[1].loop);
    // The speed parameter is stored as an index into params, not as a name: "Fast" is declared
    // second, hence 1.
    EXPECT_EQ(c.states[1].speedParam, 1);
    // Times are held in whole ticks of a nanosecond, so a length of 2 s becomes 2000000000. The
    // state's speed of 2 does not shorten the stored length.
    EXPECT_EQ(c.states[1].lengthTicks, 2000000000);
    EXPECT_EQ(c.states[1].hash, host::AnimatorHash("b"));
}

TEST(AnimationController, SharesOneChannelPerPathAndProperty) {
    const AnimationController c = ParseAnimationController(kSmall, "Anim/small");
    // "Arm" is used by both states but is listed once.
    EXPECT_EQ(c.paths, (std::vector<std::string>{"Arm", "Arm/Hand"}));
    EXPECT_EQ(c.channels.size(), 3u);  // Arm position, Hand scale, Hand active
    // State "b" lists Arm/Hand first, and its scale and active members become tracks 0 and 1, so
    // the Arm position is track 2. It must share the channel of the Arm position in "a": the two
    // states then drive one target, and four tracks need only three channels.
    EXPECT_EQ(c.states[0].tracks[0].channel, c.states[1].tracks[2].channel);
}

TEST(AnimationController, PutsAnyStateTransitionsFirst) {
    const AnimationController c = ParseAnimationController(kSmall, "Anim/small");
    ASSERT_EQ(c.transitions.size(), 2u);
    // A from of -1 stands for "*". This transition is second in the JSON but first here.
    EXPECT_EQ(c.transitions[0].from, -1);
    EXPECT_EQ(c.transitions[1].from, 0);
    // 0.1 s is 100000000 ticks. This is the a to b transition, which comes first in the JSON.
    EXPECT_EQ(c.transitions[1].durationTicks, 100000000);
}

TEST(AnimationController, DefaultStateIsTheFirstWhenNotNamed) {
    // Parameters, transitions and tracks are left out as well, so this also shows that a
    // controller may do without them.
    const AnimationController c =
        ParseAnimationController(R"({"states": [{"name": "x", "length": 1}, {"name": "y", "length": 1}]})", "p");
    EXPECT_EQ(c.defaultState, 0);
}

// One malformed controller. The name becomes part of the test's name, so it must be unique in the
// table and made of letters and digits.
struct Fault {
    const char* name;
    const char* json;
    const char* expected;  // part of the message
};

class ControllerFaults : public ::testing::TestWithParam<Fault> {};

// The parser must throw host::GameError. An accepted controller reaches FAIL, and an exception of
// another type passes the catch and is reported by the test framework as a failure.
TEST_P(ControllerFaults, RaiseOneErrorNamingThePathAndTheFault) {
    try {
        ParseAnimationController(GetParam().json, "Animations/Broken");
        FAIL() << "no error";
    } catch (const host::GameError& e) {
        const std::string what = e.what();
        // With a start position of 0, rfind can match only at the very beginning, so this is a
        // "starts with" check: it gives 0 or npos.
        EXPECT_EQ(what.rfind("controller \"Animations/Broken\": ", 0), 0u) << what;
        EXPECT_NE(what.find(GetParam().expected), std::string::npos) << what;
    }
}

// A row for a late check carries enough valid JSON around its fault to get past the earlier
// checks. BoolModeOnInt, for example, declares Q as an int so that the name lookup succeeds and
// the mode check is reached; without the declaration it would get the "no such parameter" message
// of ConditionUnknownParam. Transitions are numbered from 1 in messages, as TransitionToNowhere
// shows.
const Fault kFaults[] = {
    {"NotJson", "{", "not valid JSON"},
    {"NotObject", "[]", "one object"},
    {"NoStates", R"({"states": []})", "at least one state"},
    {"UnknownTop", R"({"states": [{"name": "a", "length": 1}], "layers": 2})", "unknown member \"layers\""},
    {"NoLength", R"({"states": [{"name": "a"}]})", "state \"a\": needs a \"length\""},
    {"ZeroLength", R"({"states": [{"name": "a", "length": 0}]})", "must be above 0"},
    {"TwiceState", R"({"states": [{"name": "a", "length": 1}, {"name": "a", "length": 1}]})", "declared twice"},
    {"StarState", R"({"states": [{"name": "*", "length": 1}]})", "reserved"},
    {"BadParamType", R"({"parameters": [{"name": "p", "type": "string"}], "states": [{"name": "a", "length": 1}]})",
     "parameter \"p\": \"type\" must be"},
    {"FractionalInt",
     R"({"parameters": [{"name": "p", "type": "int", "default": 1.5}], "states": [{"name": "a", "length": 1}]})",
     "32-bit integer"},
    {"SpeedParamMissing", R"({"states": [{"name": "a", "length": 1, "speedParameter": "S"}]})", "names no parameter"},
    {"SpeedParamNotFloat",
     R"({"parameters": [{"name": "S", "type": "int"}], "states": [{"name": "a", "length": 1, "speedParameter": "S"}]})",
     "not a float parameter"},
    {"KeyOutsideClip",
     R"({"states": [{"name": "a", "length": 1, "tracks": [{"path": "x", "position": [{"time": 2, "value": [0,0,0]}]}]}]})",
     "outside the clip"},
    {"KeysNotIncreasing",
     R"({"states": [{"name": "a", "length": 1, "tracks": [{"path": "x", "scale": [{"time": 0.5, "value": [0,0,0]},
       {"time": 0.5, "value": [1,1,1]}]}]}]})",
     "must increase"},
    {"KeyValueShort",
     R"({"states": [{"name": "a", "length": 1, "tracks": [{"path": "x", "position": [{"time": 0, "value": [0,0]}]}]}]})",
     "array of 3 numbers"},
    {"ActiveNotBool",
     R"({"states": [{"name": "a", "length": 1, "tracks": [{"path": "x", "active": [{"time": 0, "value": 1}]}]}]})",
     "true or false"},
    {"UnknownProperty", R"({"states": [{"name": "a", "length": 1, "tracks": [{"path": "x", "colour": []}]}]})",
     "unknown member \"colour\""},
    {"BadPath", R"({"states": [{"name": "a", "length": 1, "tracks": [{"path": "/x", "scale": []}]}]})", "joined by"},
    {"TransitionToNowhere", R"({"states": [{"name": "a", "length": 1}], "transitions": [{"from": "a", "to": "b",
       "exitTime": 1}]})",
     "transition 1: \"to\" names no state \"b\""},
    {"TransitionWithoutTrigger",
     R"({"states": [{"name": "a", "length": 1}], "transitions": [{"from": "a", "to": "a"}]})",
     "needs \"conditions\", an \"exitTime\", or both"},
    {"ConditionUnknownParam", R"({"states": [{"name": "a", "length": 1}], "transitions": [{"from": "a", "to": "a",
       "conditions": [{"parameter": "Q", "mode": "true"}]}]})",
     "condition on \"Q\": no such parameter"},
    {"BoolModeOnInt", R"({"parameters": [{"name": "Q", "type": "int"}], "states": [{"name": "a", "length": 1}],
       "transitions": [{"from": "a", "to": "a", "conditions": [{"parameter": "Q", "mode": "true"}]}]})",
     "does not apply to a int parameter"},
    {"EqualsOnFloat", R"({"parameters": [{"name": "Q", "type": "float"}], "states": [{"name": "a", "length": 1}],
       "transitions": [{"from": "a", "to": "a", "conditions": [{"parameter": "Q", "mode": "equals", "value": 1}]}]})",
     "does not apply to a float parameter"},
    {"MissingValue", R"({"parameters": [{"name": "Q", "type": "int"}], "states": [{"name": "a", "length": 1}],
       "transitions": [{"from": "a", "to": "a", "conditions": [{"parameter": "Q", "mode": "greater"}]}]})",
     "needs a \"value\""},
    {"NegativeDuration", R"({"states": [{"name": "a", "length": 1}], "transitions": [{"from": "a", "to": "a",
       "exitTime": 1, "duration": -1}]})",
     "must not be negative"},
    {"BadDefaultState", R"({"states": [{"name": "a", "length": 1}], "defaultState": "z"})", "names no state \"z\""},
};

INSTANTIATE_TEST_SUITE_P(All, ControllerFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& i) { return std::string(i.param.name); });

// Builds a track without the parser, so the parser's check that key times increase does not run.
// Callers must list the keys in rising order of time. Fields other than keys stay at their
// defaults.
host::AnimTrack Track(std::vector<host::AnimKey> keys) {
    host::AnimTrack t;
    t.keys = std::move(keys);
    return t;
}

TEST(AnimTrack, InterpolatesLinearlyBetweenKeys) {
    // Each component is blended by itself. At 0.5, halfway through the first pair, x goes from 0
    // to 2 and reads 1, and y goes from 0 to 4 and reads 2.
    const auto t = Track({{0, {0, 0, 0}}, {1, {2, 4, -2}}, {2, {2, 0, 0}}});
    EXPECT_FLOAT_EQ(t.SampleVec(0.5f).x, 1);
    EXPECT_FLOAT_EQ(t.SampleVec(0.5f).y, 2);
    // The second pair runs from 4 down to 0, so its middle is 2. A sampler stuck on the first pair
    // would give 4 if it held the last key, or 6 if it ran on.
    EXPECT_FLOAT_EQ(t.SampleVec(1.5f).y, 2);
}

TEST(AnimTrack, HoldsTheFirstAndLastKeysOutsideThem) {
    // The slope between the keys is 4 per unit of time, so extrapolating would give -1 at time 0
    // and 35 at time 9 instead of the held 1 and 3.
    const auto t = Track({{0.5f, {1, 0, 0}}, {1, {3, 0, 0}}});
    EXPECT_FLOAT_EQ(t.SampleVec(0).x, 1);
    EXPECT_FLOAT_EQ(t.SampleVec(9).x, 3);
}

TEST(AnimTrack, ActiveStepsAtEachKey) {
    // The third member of a key is its active flag; the vector is left empty because SampleActive
    // is what gets read. A key counts from its own time on, inclusive: 0.49 still reads the key at
    // 0, while 0.5 already reads the second key.
    auto t = Track({{0, {}, true}, {0.5f, {}, false}, {0.8f, {}, true}});
    EXPECT_TRUE(t.SampleActive(0.49f));
    EXPECT_FALSE(t.SampleActive(0.5f));
    EXPECT_FALSE(t.SampleActive(0.79f));
    EXPECT_TRUE(t.SampleActive(0.8f));
}

TEST(ControllerResources, LoadsByPathWithTheControllerExtensionAndCaches) {
    TestWorld tw;
    // The stored file carries the extension, but callers leave it out: the loader adds
    // ".controller.json", and the controller's own path stays in the short form.
    tw.Asset("Anim/Small.controller.json", kSmall);
    auto a = host::Resources::LoadController("Anim/Small");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->path, "Anim/Small");
    // Compares the handles, not the contents, so a second parse giving an equal but separate
    // controller would fail here.
    EXPECT_EQ(host::Resources::LoadController("Anim/Small"), a);
    EXPECT_TRUE(tw.Errors().empty());
}

TEST(ControllerResources, AMissingControllerIsEmptyAndSilent) {
    TestWorld tw;
    tw.UseTempAssets();
    // Absence is not an error at this level. Animator::SetController turns the empty result into
    // an error line of its own, which the animator tests check.
    EXPECT_FALSE(host::Resources::LoadController("Anim/None"));
    EXPECT_TRUE(tw.Errors().empty());
}

TEST(ControllerResources, AMalformedFileLogsOneErrorLineOnce) {
    TestWorld tw;
    tw.Asset("Anim/Bad.controller.json", R"({"states": [{"name": "a", "length": -1}]})");
    EXPECT_FALSE(host::Resources::LoadController("Anim/Bad"));
    // The second load is there for the count below: a failed file must be remembered too, or every
    // request for it would log the same line again.
    EXPECT_FALSE(host::Resources::LoadController("Anim/Bad"));
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_EQ(tw.Errors()[0], "controller \"Anim/Bad\": state \"a\": \"length\" must be above 0");
}

TEST(ControllerResources, RefusesAPathLeavingTheRoot) {
    TestWorld tw;
    tw.UseTempAssets();
    // Unlike a missing file, a path that climbs out of the asset root is reported, although both
    // give an empty result.
    EXPECT_FALSE(host::Resources::LoadController("../x"));
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("refused"), std::string::npos);
}

class GameControllers : public ::testing::TestWithParam<const char*> {};

TEST_P(GameControllers, LoadWithoutFaults) {
    // Neither Asset nor UseTempAssets is called, so the lookup goes to the game's own asset
    // folder.
    TestWorld tw;
    std::string fault;
    // The fault text is handed out through the second argument, so a failing asset prints its
    // reason in the test output.
    EXPECT_TRUE(host::Resources::LoadController(GetParam(), &fault)) << fault;
    EXPECT_EQ(fault, "");
}

INSTANTIATE_TEST_SUITE_P(Assets, GameControllers,
                         ::testing::Values("Animations/Conveyor", "Animations/Hammer", "Animations/Piece",
                                           "Animations/JuiceStream"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             // Drops the folder part, because a slash is not allowed in the name
                             // of a parameterised test.
                             return std::string(i.param).substr(std::string("Animations/").size());
                         });

// A plain TEST can share this suite name because the parameterised cases are registered under
// "Assets/GameControllers".
TEST(GameControllers, HaveTheNamesTheGameUses) {
    TestWorld tw;
    auto belt = host::Resources::LoadController("Animations/Conveyor");
    auto hammer = host::Resources::LoadController("Animations/Hammer");
    auto piece = host::Resources::LoadController("Animations/Piece");
    auto stream = host::Resources::LoadController("Animations/JuiceStream");
    // Stops the test before an empty handle is dereferenced below.
    ASSERT_TRUE(belt && hammer && piece && stream);
    // The Find calls return an index, and 0 is a valid one, so "found" means not negative.
    EXPECT_GE(belt->FindParam("ConveyorInt"), 0);
    EXPECT_GE(belt->FindState("CSDStay"), 0);
    // Game code reaches parameters by name at run time, so renaming one in the asset breaks
    // nothing at build time. HammerDriver in the animator tests uses several of these names.
    for (const char* p : {"HammerInt", "HammerBool", "IsBottom", "DownSpeed", "PauseSpeed", "UpSpeed", "StaySpeed"}) {
        EXPECT_GE(hammer->FindParam(p), 0) << p;
    }
    // HammerDriver::Name lists the same five states; the two lists have to change together.
    for (const char* s : {"rest", "fall", "dwell", "rise", "bounce"}) EXPECT_GE(hammer->FindState(s), 0) << s;
    EXPECT_GE(piece->FindState("Boom"), 0);
    EXPECT_GE(stream->FindParam("Play"), 0);
    EXPECT_GE(stream->FindState("liushui"), 0);
}

}  // namespace
