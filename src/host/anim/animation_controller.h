// Animation controllers: a data asset of named parameters, states with
// key-framed local poses of an object's children, and the transitions between
// states. Rule for callers: a controller is immutable once parsed and shared by
// every animator using it (the resource cache holds it); names are resolved to
// indices here, at load, so stepping an animator never compares a string.
//
// File (<root>/<path>.controller.json, see assets/README.md):
//   { "parameters": [ {"name": "HammerInt", "type": "int", "default": 0},
//                     {"name": "IsBottom", "type": "bool", "default": true},
//                     {"name": "DownSpeed", "type": "float", "default": 1} ],
//     "defaultState": "rest",                      (else the first state)
//     "states": [ { "name": "fall", "length": 0.15, "loop": false,
//                   "speed": 1, "speedParameter": "DownSpeed",
//                   "tracks": [ { "path": "Hammer",            ("" is the animator's object)
//                                 "position": [ {"time": 0, "value": [0, 0, 0]},
//                                               {"time": 0.15, "value": [0, -1.2, 0]} ],
//                                 "rotation": [...Euler degrees...], "scale": [...],
//                                 "active": [ {"time": 0, "value": true} ] } ] } ],
//     "transitions": [ { "from": "rest" | "*", "to": "fall",
//                        "conditions": [ {"parameter": "HammerInt", "mode": "equals", "value": 1},
//                                        {"parameter": "IsBottom", "mode": "true"} ],
//                        "exitTime": 1.0, "duration": 0.02 } ] }
// Key times are seconds into the clip, increasing, within [0, length]. A
// state's speed is "speed" times the float parameter named by
// "speedParameter" (when given). Condition modes: int "equals", "notEqual",
// "greater", "less" (integral "value"); float "greater", "less"; bool "true",
// "false" (no "value"). A transition needs conditions, an exit time (in whole
// plays of the source clip), or both; "from": "*" is any state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/math.h"

namespace host {

// The hash by which state names are compared (32-bit FNV-1a of the UTF-8 text).
std::int32_t AnimatorHash(std::string_view name);

enum class ParamType : std::uint8_t { Int, Float, Bool };
enum class PoseProperty : std::uint8_t { Position, Rotation, Scale, Active };

struct AnimParam {
    std::string name;
    ParamType type = ParamType::Int;
    int defaultInt = 0;
    float defaultFloat = 0;
    bool defaultBool = false;
};

// One animated property of one object: what a track writes. Channels are
// shared by all states; a state's tracks refer to them by index.
struct AnimChannel {
    std::uint32_t path = 0;  // index into AnimationController::paths
    PoseProperty property = PoseProperty::Position;
};

struct AnimKey {
    float time = 0;  // seconds into the clip
    Vec3 value;      // position, scale, or rotation in Euler degrees
    bool active = true;
};

struct AnimTrack {
    std::uint32_t channel = 0;
    std::vector<AnimKey> keys;  // at least one, times increasing

    // Linear between keys, clamped to the first and last key; "active" steps
    // (the last key at or before t).
    Vec3 SampleVec(float t) const;
    bool SampleActive(float t) const;
};

struct AnimState {
    std::string name;
    std::int32_t hash = 0;
    float length = 1;  // seconds
    std::int64_t lengthTicks = 1;
    float speed = 1;
    int speedParam = -1;  // a float parameter that multiplies speed, or -1
    bool loop = false;
    std::vector<AnimTrack> tracks;
};

enum class ConditionMode : std::uint8_t { Equals, NotEqual, Greater, Less, True, False };

struct AnimCondition {
    int param = 0;
    ConditionMode mode = ConditionMode::Equals;
    int intValue = 0;
    float floatValue = 0;
};

struct AnimTransition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;              // whole plays of the source clip
    double exitTimeValue = 0;        // the same, as written (exit ticks are computed from it)
    std::int64_t durationTicks = 0;  // nanoseconds of animator time
};

class AnimationController {
public:
    std::string path;  // resource path it was loaded from (for messages)
    std::vector<AnimParam> params;
    std::vector<std::string> paths;  // child paths relative to the animator's object
    std::vector<AnimChannel> channels;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;  // any-state ones first, then in file order
    int defaultState = 0;

    int FindParam(std::string_view name) const;  // index or -1
    int FindState(std::string_view name) const;  // index or -1
    int FindStateByHash(std::int32_t hash) const;
};

// Parses a controller file's text; raises GameError naming `path` and the
// fault ("controller \"Animations/Hammer\": state \"fall\": ...").
AnimationController ParseAnimationController(std::string_view json, std::string_view path);

}  // namespace host
