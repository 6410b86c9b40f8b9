// Controller files to AnimationController values: validation of every member,
// names resolved to indices, and key sampling.
#include "host/anim/animation_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/core/error.h"
#include "host/core/value.h"

namespace host {

// Hashes the name's bytes with 32-bit FNV-1a. The arithmetic is unsigned so that overflow wraps,
// and the cast through unsigned char keeps bytes above 0x7F from being sign-extended, so the
// result does not depend on whether char is signed. ReadState stores this value for each state;
// changing the function changes every stored hash.
std::int32_t AnimatorHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char ch : name) {
        h ^= static_cast<unsigned char>(ch);
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

namespace {

// Rounds to the nearest nanosecond instead of truncating, so 0.1 becomes 100000000 even if the
// product lands slightly below it.
std::int64_t SecondsToNanos(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * 1e9)); }

// Every validation failure here ends in this throw. Because it is [[noreturn]], callers use the
// checked value straight after the call without an else branch. An empty `where` drops the prefix;
// ParseAnimationController adds the controller's path in front in either case.
[[noreturn]] void Bad(const std::string& where, const std::string& what) {
    throw GameError(where.empty() ? what : where + ": " + what);
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool ToInt(const Value& v, int& out) {
    if (!v.IsNumber()) return false;
    const double d = v.AsNumber();
    // A whole number written with a fraction part, such as 3.0, passes; 2.5 does not. The range
    // test must come before the cast, since converting an out-of-range double to int is undefined.
    // On failure `out` is left untouched.
    if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) return false;
    out = static_cast<int>(d);
    return true;
}

float NeedFloat(const Value& v, const std::string& where, const char* key) {
    float f = 0;
    if (!ToFloat(v, f)) Bad(where, Quoted(key) + " must be a number");
    return f;
}

// The returned reference points into `v`, so it is valid only as long as the parsed document is.
const std::string& NeedString(const Value& v, const std::string& where, const char* key) {
    if (!v.IsString()) Bad(where, Quoted(key) + " must be a string");
    return v.AsString();
}

bool NeedBool(const Value& v, const std::string& where, const char* key) {
    if (!v.IsBool()) Bad(where, Quoted(key) + " must be true or false");
    return v.AsBool();
}

const Value& NeedArray(const Value& v, const std::string& where, const char* key) {
    if (!v.IsArray()) Bad(where, Quoted(key) + " must be an array");
    return v;
}

const char* TypeText(ParamType t) {
    switch (t) {
        case ParamType::Int: return "int";
        case ParamType::Float: return "float";
        case ParamType::Bool: return "bool";
    }
    return "?";
}

// Appends one parameter to `c.params`. Its position there is the index that states and conditions
// store, so entries must not be reordered or removed afterwards. The push comes last, which is why
// the duplicate check sees only earlier parameters.
void ReadParam(AnimationController& c, const Value& v) {
    if (!v.IsObject()) Bad("", "a parameter must be an object");
    const Value* name = v.Find("name");
    if (name == nullptr || !name->IsString() || name->AsString().empty()) Bad("", "a parameter needs a \"name\"");
    AnimParam p;
    p.name = name->AsString();
    const std::string where = "parameter " + Quoted(p.name);
    if (c.FindParam(p.name) >= 0) Bad(where, "is declared twice");
    const Value* type = v.Find("type");
    if (type == nullptr || !type->IsString()) Bad(where, "needs a \"type\": \"int\", \"float\" or \"bool\"");
    if (type->AsString() == "int") {
        p.type = ParamType::Int;
    } else if (type->AsString() == "float") {
        p.type = ParamType::Float;
    } else if (type->AsString() == "bool") {
        p.type = ParamType::Bool;
    } else {
        Bad(where, "\"type\" must be \"int\", \"float\" or \"bool\", not " + Quoted(type->AsString()));
    }
    // The type is settled before this loop, so "default" may stand ahead of "type" in the object
    // and still be checked against the right type.
    for (const auto& [key, val] : v.Members()) {
        if (key == "name" || key == "type") continue;
        if (key != "default") Bad(where, "unknown member " + Quoted(key));
        // ToInt writes the default itself when it succeeds; the type test in front keeps it from
        // running for float and bool parameters.
        if (p.type == ParamType::Int && !ToInt(val, p.defaultInt)) Bad(where, "\"default\" must be a 32-bit integer");
        if (p.type == ParamType::Float) p.defaultFloat = NeedFloat(val, where, "default");
        if (p.type == ParamType::Bool) p.defaultBool = NeedBool(val, where, "default");
    }
    c.params.push_back(std::move(p));
}

// Finds or adds the channel for a path and property and returns its index. Both lists belong to
// the controller and only grow here, so indices handed out earlier stay valid and states animating
// the same thing share a channel. For example, position and then rotation on a first path "Arm"
// give path 0 with channels 0 and 1; a later state moving "Arm" gets channel 0 again.
std::uint32_t ChannelFor(AnimationController& c, const std::string& path, PoseProperty prop) {
    std::uint32_t pathIndex = 0;
    for (; pathIndex < c.paths.size(); ++pathIndex) {
        if (c.paths[pathIndex] == path) break;
    }
    if (pathIndex == c.paths.size()) c.paths.push_back(path);
    for (std::uint32_t i = 0; i < c.channels.size(); ++i) {
        if (c.channels[i].path == pathIndex && c.channels[i].property == prop) return i;
    }
    c.channels.push_back({pathIndex, prop});
    return static_cast<std::uint32_t>(c.channels.size() - 1);
}

// Builds a track with at least one key, times strictly increasing and within 0 to `length`.
// SampleVec and SampleActive depend on these guarantees and do not check them again. The channel
// is left for the caller to fill in.
AnimTrack ReadKeys(const Value& v, const std::string& where, const char* key, PoseProperty prop, float length) {
    NeedArray(v, where, key);
    if (v.Items().empty()) Bad(where, Quoted(key) + " needs at least one key");
    AnimTrack track;
    const std::string here = where + ": " + Quoted(key);
    for (const Value& k : v.Items()) {
        if (!k.IsObject()) Bad(here, "a key must be {\"time\": seconds, \"value\": ...}");
        const Value* time = k.Find("time");
        const Value* value = k.Find("value");
        // With both members found, a count of exactly 2 also rules out any unknown member.
        if (time == nullptr || value == nullptr || k.Members().size() != 2) {
            Bad(here, "a key must be {\"time\": seconds, \"value\": ...}");
        }
        AnimKey out;
        out.time = NeedFloat(*time, here, "time");
        if (out.time < 0 || out.time > length) Bad(here, "key time " + time->AsString() + " is outside the clip");
        // Strict increase keeps the divisor in SampleVec above zero. The comparison is on floats,
        // so two times that differ only beyond float precision count as equal and are rejected.
        if (!track.keys.empty() && out.time <= track.keys.back().time) Bad(here, "key times must increase");
        if (prop == PoseProperty::Active) {
            out.active = NeedBool(*value, here, "value");
        } else {
            float f[3];
            // The size test must stay ahead of the element reads, which rely on short-circuit
            // evaluation to stay in bounds.
            if (!value->IsArray() || value->Items().size() != 3 || !ToFloat(value->Items()[0], f[0]) ||
                !ToFloat(value->Items()[1], f[1]) || !ToFloat(value->Items()[2], f[2])) {
                Bad(here, "a key's \"value\" must be an array of 3 numbers");
            }
            out.value = {f[0], f[1], f[2]};
        }
        track.keys.push_back(out);
    }
    return track;
}

// Reads one state and appends it. Parameters must already be in `c`, because "speedParameter" is
// resolved to an index here. The state's own index is its place in `c.states`, which transitions
// and the default state refer to.
void ReadState(AnimationController& c, const Value& v) {
    if (!v.IsObject()) Bad("", "a state must be an object");
    const Value* name = v.Find("name");
    if (name == nullptr || !name->IsString() || name->AsString().empty()) Bad("", "a state needs a \"name\"");
    AnimState s;
    s.name = name->AsString();
    s.hash = AnimatorHash(s.name);
    const std::string where = "state " + Quoted(s.name);
    if (s.name == "*") Bad(where, "\"*\" is reserved for \"any state\" in transitions");
    if (c.FindState(s.name) >= 0) Bad(where, "is declared twice");
    // FindStateByHash returns the first match, so a second state with the same hash could never be
    // reached through it. Different names can collide, hence this check besides the one on names.
    if (c.FindStateByHash(s.hash) >= 0) Bad(where, "has the same name hash as another state");
    const Value* length = v.Find("length");
    if (length == nullptr) Bad(where, "needs a \"length\" in seconds");
    s.length = NeedFloat(*length, where, "length");
    s.lengthTicks = SecondsToNanos(length->AsNumber());  // from the decimal as written, not the float
    // The tick test catches lengths that are positive but round to nothing: 1e-10 seconds is 0.1
    // nanoseconds, which becomes 0 ticks.
    if (!(s.length > 0) || s.lengthTicks <= 0) Bad(where, "\"length\" must be above 0");
    const Value* tracks = nullptr;
    for (const auto& [key, val] : v.Members()) {
        if (key == "name" || key == "length") continue;
        if (key == "speed") {
            s.speed = NeedFloat(val, where, "speed");
        } else if (key == "speedParameter") {
            const std::string& p = NeedString(val, where, "speedParameter");
            s.speedParam = c.FindParam(p);
            if (s.speedParam < 0) Bad(where, "\"speedParameter\" names no parameter " + Quoted(p));
            if (c.params[static_cast<std::size_t>(s.speedParam)].type != ParamType::Float) {
                Bad(where, "\"speedParameter\" " + Quoted(p) + " is not a float parameter");
            }
        } else if (key == "loop") {
            s.loop = NeedBool(val, where, "loop");
        } else if (key == "tracks") {
            // Only remembered here and read after the loop, so an error in the state's other
            // members is reported before one inside a track. A state without tracks is accepted.
            tracks = &NeedArray(val, where, "tracks");
        } else {
            Bad(where, "unknown member " + Quoted(key));
        }
    }
    if (tracks != nullptr) {
        for (const Value& t : tracks->Items()) {
            if (!t.IsObject()) Bad(where, "a track must be an object");
            const Value* path = t.Find("path");
            if (path == nullptr || !path->IsString())
                Bad(where, "a track needs a \"path\" (\"\" is the object itself)");
            const std::string& p = path->AsString();
            const std::string here = where + ": track " + Quoted(p);
            // "Arm/Hand" passes, while "/Arm", "Arm/" and "Arm//Hand" do not. The empty test comes
            // first because front() and back() are undefined on an empty string.
            if (!p.empty() && (p.front() == '/' || p.back() == '/' || p.find("//") != std::string::npos)) {
                Bad(here, "a path is child names joined by \"/\"");
            }
            for (const auto& [key, val] : t.Members()) {
                if (key == "path") continue;
                // Left uninitialized on purpose of the chain below: each branch either assigns it
                // or throws.
                PoseProperty prop;
                if (key == "position") {
                    prop = PoseProperty::Position;
                } else if (key == "rotation") {
                    prop = PoseProperty::Rotation;
                } else if (key == "scale") {
                    prop = PoseProperty::Scale;
                } else if (key == "active") {
                    prop = PoseProperty::Active;
                } else {
                    Bad(here, "unknown member " + Quoted(key));
                }
                // One track object may animate several properties; each becomes an AnimTrack of
                // its own with its own channel.
                AnimTrack track = ReadKeys(val, here, key.c_str(), prop, s.length);
                track.channel = ChannelFor(c, p, prop);
                // Comparing channels also finds a repeat spread over two track objects with the
                // same path, since ChannelFor gives both the same index.
                for (const AnimTrack& other : s.tracks) {
                    if (other.channel == track.channel) Bad(here, Quoted(key) + " is animated twice in this state");
                }
                s.tracks.push_back(std::move(track));
            }
        }
    }
    c.states.push_back(std::move(s));
}

// Resolves a state name to an index that is always valid on return. A null `v` means the member is
// absent and is reported like a wrong type. "*" is never found here, because ReadState refuses it
// as a name, so it cannot serve as a target or default state.
int StateRef(const AnimationController& c, const Value* v, const std::string& where, const char* key) {
    if (v == nullptr || !v->IsString()) Bad(where, "needs " + Quoted(key) + ", a state name");
    const int s = c.FindState(v->AsString());
    if (s < 0) Bad(where, Quoted(key) + " names no state " + Quoted(v->AsString()));
    return s;
}

// Resolves the parameter first, since its type decides which modes are allowed and what "value"
// must be. For example, mode "greater" with value 0.5 is accepted on a float parameter, fails on
// an int one because 0.5 is not whole, and fails on a bool one because the mode does not apply.
AnimCondition ReadCondition(const AnimationController& c, const Value& v, const std::string& where) {
    if (!v.IsObject()) Bad(where, "a condition must be an object");
    const Value* param = v.Find("parameter");
    const Value* mode = v.Find("mode");
    const Value* value = v.Find("value");
    if (param == nullptr || !param->IsString()) Bad(where, "a condition needs a \"parameter\"");
    const std::string here = where + ": condition on " + Quoted(param->AsString());
    for (const auto& [key, val] : v.Members()) {
        (void)val;
        if (key != "parameter" && key != "mode" && key != "value") Bad(here, "unknown member " + Quoted(key));
    }
    AnimCondition out;
    out.param = c.FindParam(param->AsString());
    if (out.param < 0) Bad(here, "no such parameter");
    const ParamType type = c.params[static_cast<std::size_t>(out.param)].type;
    if (mode == nullptr || !mode->IsString()) Bad(here, "needs a \"mode\"");
    const std::string& m = mode->AsString();
    bool fits = false;
    // Equality is for int parameters only; a float can be compared only with "greater" or "less".
    if (m == "equals" || m == "notEqual") {
        out.mode = m == "equals" ? ConditionMode::Equals : ConditionMode::NotEqual;
        fits = type == ParamType::Int;
    } else if (m == "greater" || m == "less") {
        out.mode = m == "greater" ? ConditionMode::Greater : ConditionMode::Less;
        fits = type == ParamType::Int || type == ParamType::Float;
    } else if (m == "true" || m == "false") {
        out.mode = m == "true" ? ConditionMode::True : ConditionMode::False;
        fits = type == ParamType::Bool;
    } else {
        Bad(here, "unknown mode " + Quoted(m));
    }
    if (!fits) Bad(here, "mode " + Quoted(m) + " does not apply to a " + TypeText(type) + " parameter");
    // For a bool the mode already carries the expected value, so an extra "value" is an error
    // rather than ignored.
    if (type == ParamType::Bool) {
        if (value != nullptr) Bad(here, "a bool condition takes no \"value\"");
    } else if (value == nullptr) {
        Bad(here, "needs a \"value\"");
    } else if (type == ParamType::Int) {
        if (!ToInt(*value, out.intValue)) Bad(here, "\"value\" must be a 32-bit integer");
    } else {
        out.floatValue = NeedFloat(*value, here, "value");
    }
    return out;
}

AnimTransition ReadTransition(const AnimationController& c, const Value& v, std::size_t index) {
    // Counted from 1 in messages: the first array element is "transition 1".
    const std::string where = "transition " + std::to_string(index + 1);
    if (!v.IsObject()) Bad(where, "must be an object");
    AnimTransition t;
    const Value* from = v.Find("from");
    if (from != nullptr && from->IsString() && from->AsString() == "*") {
        // -1 marks a transition from any state; ParseAnimationController sorts on this sign. A
        // missing "from" takes the other branch, where StateRef reports it.
        t.from = -1;
    } else {
        t.from = StateRef(c, from, where, "from");
    }
    t.to = StateRef(c, v.Find("to"), where, "to");
    for (const auto& [key, val] : v.Members()) {
        if (key == "from" || key == "to") continue;
        if (key == "conditions") {
            for (const Value& cond : NeedArray(val, where, "conditions").Items()) {
                t.conditions.push_back(ReadCondition(c, cond, where));
            }
        } else if (key == "exitTime") {
            t.exitTime = NeedFloat(val, where, "exitTime");
            // The double is kept beside the float, so the time as parsed is still available
            // without float rounding.
            t.exitTimeValue = val.AsNumber();
            if (t.exitTime < 0) Bad(where, "\"exitTime\" must not be negative");
            t.hasExitTime = true;
        } else if (key == "duration") {
            const float d = NeedFloat(val, where, "duration");
            if (d < 0) Bad(where, "\"duration\" must not be negative");
            t.durationTicks = SecondsToNanos(val.AsNumber());
        } else {
            Bad(where, "unknown member " + Quoted(key));
        }
    }
    // An empty "conditions" array counts as none, while an "exitTime" of 0 is enough by itself,
    // because the flag is tested and not the value.
    if (t.conditions.empty() && !t.hasExitTime) Bad(where, "needs \"conditions\", an \"exitTime\", or both");
    return t;
}

}  // namespace

Vec3 AnimTrack::SampleVec(float t) const {
    const AnimKey& first = keys.front();
    if (keys.size() == 1 || t <= first.time) return first.value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const AnimKey& b = keys[i];
        // At exactly b.time the search moves on, and the next segment yields that key's value with
        // w = 0; for the last key the final return does.
        if (t < b.time) {
            const AnimKey& a = keys[i - 1];
            const float w = (t - a.time) / (b.time - a.time);
            return a.value + (b.value - a.value) * w;
        }
    }
    return keys.back().value;
}

// Steps instead of blending: the latest key at or before `t` wins, and before the first key its
// value already holds. With true at 0 s and false at 1 s, 0.99 gives true and 1.0 gives false.
bool AnimTrack::SampleActive(float t) const {
    bool v = keys.front().active;
    for (const AnimKey& k : keys) {
        if (k.time > t) break;
        v = k.active;
    }
    return v;
}

// Returns -1 when there is no such name. ReadParam uses this as its duplicate check, so it must
// work on a list that is still being filled.
int AnimationController::FindParam(std::string_view name) const {
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (params[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimationController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimationController::FindStateByHash(std::int32_t hash) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].hash == hash) return static_cast<int>(i);
    }
    return -1;
}

// Reads the sections in dependency order, whatever their order in the file: parameters, states,
// default state, transitions. A controller is returned only if everything passed; the first
// GameError ends the parse and leaves here with the path in front, as in: controller "x":
// parameter "speed": is declared twice.
AnimationController ParseAnimationController(std::string_view json, std::string_view path) {
    AnimationController c;
    c.path.assign(path.data(), path.size());
    try {
        const Value root = ParseJsonValue(json);
        if (!root.IsObject()) Bad("", "the file must hold one object");
        for (const auto& [key, val] : root.Members()) {
            if (key != "parameters" && key != "states" && key != "transitions" && key != "defaultState") {
                Bad("", "unknown member " + Quoted(key));
            }
        }
        // Parameters first: states and transitions refer to them.
        if (const Value* p = root.Find("parameters")) {
            for (const Value& v : NeedArray(*p, "", "parameters").Items()) ReadParam(c, v);
        }
        const Value* states = root.Find("states");
        if (states == nullptr || !states->IsArray() || states->Items().empty()) {
            Bad("", "\"states\" must be an array of at least one state");
        }
        for (const Value& v : states->Items()) ReadState(c, v);
        // Has to follow the states, since the name is looked up among them. Without this member
        // the field keeps its initial value.
        if (const Value* d = root.Find("defaultState")) {
            c.defaultState = StateRef(c, d, "", "defaultState");
        }
        if (const Value* t = root.Find("transitions")) {
            const auto& items = NeedArray(*t, "", "transitions").Items();
            // Transitions from any state are placed ahead of the others, and each group keeps its
            // file order. A file listing A to B, * to C, B to A ends up as * to C, A to B, B to A.
            // Indices into `c.transitions` therefore differ from file positions, while error
            // messages number them as in the file.
            std::vector<AnimTransition> fromAny, fromState;
            for (std::size_t i = 0; i < items.size(); ++i) {
                AnimTransition tr = ReadTransition(c, items[i], i);
                (tr.from < 0 ? fromAny : fromState).push_back(std::move(tr));
            }
            c.transitions = std::move(fromAny);
            for (auto& tr : fromState) c.transitions.push_back(std::move(tr));
        }
    } catch (const GameError& e) {
        throw GameError("controller \"" + c.path + "\": " + e.what());
    }
    return c;
}

}  // namespace host
