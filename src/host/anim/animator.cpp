// The Animator component and the frame system that steps the live ones.
#include "host/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "host/core/log.h"
#include "host/core/world.h"
#include "host/io/resources.h"
#include "host/io/template.h"

namespace host {

// One per world, made by the first animator created in it and gone with the
// last one. Keeps the list of live animators (active, enabled, with a
// controller) and steps them in the animation phase.
// NOTE: stepping writes "active" channels, which runs enable / disable hooks
// of other components; those may enable, disable or destroy animators
// (this one too). The list is then patched with holes, never reordered while
// it is walked, and animators added meanwhile wait for the next frame.
class AnimatorSystem final : public FrameSystem {
public:
    // Finds the world's system by a linear search or makes one, and counts the caller as a member
    // in both cases, so each Join must be matched by one Leave. The new object is held by raw
    // pointer and frees itself in Retire.
    static AnimatorSystem& Join(World& world) {
        for (AnimatorSystem* s : All()) {
            if (s->world_ == &world) {
                s->AddMember();
                return *s;
            }
        }
        auto* s = new AnimatorSystem(world);
        All().push_back(s);
        world.AddSystem(FramePhase::Animation, s);
        s->AddMember();
        return *s;
    }

    // Looks up without creating or counting a member, so asking about a world that has no
    // animators leaves it without a system.
    static const AnimatorSystem* For(const World& world) {
        for (AnimatorSystem* s : All()) {
            if (s->world_ == &world) return s;
        }
        return nullptr;
    }

    // The live list keeps room for every animator of the world, so one going
    // live again (a pooled piece taken from its pool) never grows it in a
    // frame; it grows when animators are made, as they are.
    void AddMember() {
        // Growth at least doubles, so making animators one by one does not reallocate each time:
        // with room for 4, the fifth member reserves max(5, 8) = 8.
        ++members_;
        if (live_.capacity() < members_) live_.reserve(std::max<std::size_t>(members_, 2 * live_.capacity()));
    }

    void Leave() {
        // The last member may go from inside a Step that RunPhase is still executing. Deleting the
        // system then would pull the list from under the loop, so RunPhase retires it after the
        // walk instead. When this does retire, the system is gone on return.
        if (--members_ == 0 && !running_) Retire();
    }

    void AddLive(Animator* a) {
        // UINT32_MAX marks an animator that is not in the list, which makes a second AddLive
        // harmless and stops one animator from being stepped twice a frame.
        if (a->liveIndex_ != UINT32_MAX) return;
        a->liveIndex_ = static_cast<std::uint32_t>(live_.size());
        live_.push_back(a);
        ++count_;
    }

    // The index kept in the animator finds its slot without a search. Calling this for an animator
    // that is not live does nothing, so the disable, destroy and controller-change paths can all
    // call it freely.
    void RemoveLive(Animator* a) {
        const std::uint32_t i = a->liveIndex_;
        if (i == UINT32_MAX) return;
        a->liveIndex_ = UINT32_MAX;
        --count_;
        // During the walk the slot is only blanked. Moving the last entry into it could put an
        // animator not yet stepped behind the loop's position, and it would miss this frame.
        if (running_) {
            live_[i] = nullptr;
            holes_ = true;
            return;
        }
        // Outside the walk the last entry fills the gap: removing index 1 of 5 moves the entry at
        // 4 to 1 and updates its index. Step order therefore changes with removals and must not be
        // relied on.
        if (i + 1 != live_.size()) {
            live_[i] = live_.back();
            live_[i]->liveIndex_ = i;
        }
        live_.pop_back();
    }

    // Uses count_ and not the list's size, because the list can contain holes while a frame is
    // being stepped.
    std::size_t LiveCount() const { return count_; }

    void RunPhase(World& world) override {
        const std::int64_t now = world.GameTicks();
        // The step is the game time passed since this system last ran, and zero when the clock has
        // not advanced, so state times do not run backwards.
        const std::int64_t delta = now > lastTicks_ ? now - lastTicks_ : 0;
        lastTicks_ = now;
        running_ = true;
        // The size is taken once: animators appended by hooks lie past n and are first stepped
        // next frame. Slots are read by index because such an append may reallocate the list.
        const std::size_t n = live_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (Animator* a = live_[i]) a->Step(delta);
        }
        running_ = false;
        // Closes the holes in place, keeping the order. The write position w cannot pass the read
        // position, so no entry is overwritten before it is read. Each survivor's stored index has
        // to follow its move, or a later RemoveLive would hit the wrong slot.
        if (holes_) {
            std::size_t w = 0;
            for (Animator* a : live_) {
                if (a == nullptr) continue;
                a->liveIndex_ = static_cast<std::uint32_t>(w);
                live_[w++] = a;
            }
            live_.resize(w);
            holes_ = false;
        }
        if (members_ == 0) Retire();  // WARNING: deletes this; nothing may follow
    }

private:
    // Backdates the last run by one frame, so the first phase steps animators by about a frame's
    // time and not by the whole age of the world.
    explicit AnimatorSystem(World& world)
        : world_(&world), lastTicks_(world.GameTicks() - WorldClock::SecondsToTicks(world.DeltaTime())) {}

    static std::vector<AnimatorSystem*>& All() {
        static std::vector<AnimatorSystem*> all;
        return all;
    }

    // Unregisters from the world and from All() before deleting, so neither keeps a dangling
    // pointer. Callers must not touch the system afterwards.
    void Retire() {
        world_->RemoveSystem(this);
        auto& all = All();
        all.erase(std::find(all.begin(), all.end(), this));
        delete this;
    }

    World* world_;
    // Each non-null entry's liveIndex_ equals its position here.
    std::vector<Animator*> live_;
    // members_ counts joined animators, live or not, and decides the system's lifetime; count_
    // counts only the live ones.
    std::size_t members_ = 0, count_ = 0;
    std::int64_t lastTicks_;
    bool running_ = false, holes_ = false;
};

namespace {
// Speed 1 skips the round trip through double and keeps the ticks exact. The negated test sends
// NaN to 0 along with zero and negative speeds. Otherwise the result is rounded to a whole tick:
// 16,000,000 ticks at 0.5 give 8,000,000.
std::int64_t Scaled(std::int64_t ticks, double speed) {
    if (speed == 1.0) return ticks;
    if (!(speed > 0)) return 0;
    return static_cast<std::int64_t>(std::llround(static_cast<double>(ticks) * speed));
}

// Seconds into the clip for a state time: wrapped when looping, else held at the end.
float ClipSeconds(const AnimState& s, std::int64_t ticks) {
    // State times are not wrapped when stored, so it is done here. For a clip of 150,000,000
    // ticks, a time of 400,000,000 reads as 0.1 s when looping and 0.15 s when not. The modulo
    // needs lengthTicks to be non-zero.
    const std::int64_t t = s.loop ? ticks % s.lengthTicks : std::min(ticks, s.lengthTicks);
    return static_cast<float>(static_cast<double>(t) * 1e-9);
}

// Blends component by component and then normalizes, which is cheaper than a slerp but does not
// turn at a perfectly even rate.
Quat Nlerp(Quat a, Quat b, float w) {
    // A quaternion and its negation are the same rotation. Flipping b when the dot product is
    // negative makes the blend take the shorter way round.
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quat q{a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.z + (b.z - a.z) * w, a.w + (b.w - a.w) * w};
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Opposed inputs could cancel to zero length; the test avoids dividing by it.
    if (len > 0) q = {q.x / len, q.y / len, q.z / len, q.w / len};
    return q;
}

const char* TypeText(ParamType t) {
    switch (t) {
        case ParamType::Int: return "an int";
        case ParamType::Float: return "a float";
        case ParamType::Bool: return "a bool";
    }
    return "?";
}
}  // namespace

Animator::Animator() = default;

Animator::~Animator() {
    // Freed without its destroy hook (a failed build, the end of a world).
    Leave();
}

std::size_t Animator::LiveCount(const World& world) {
    const AnimatorSystem* s = AnimatorSystem::For(world);
    return s != nullptr ? s->LiveCount() : 0;
}

// ---------------------------------------------------------------------------
// lifecycle

void Animator::Configure(Settings& settings) {
    speed_ = settings.Float("speed", speed_);
    const std::string path = settings.Resource("controller");
    if (!path.empty()) SetController(path);
}

// Idempotent: system_ doubles as the "already counted" flag, so OnCreate and OnEnable can both
// call this and add one member.
void Animator::Join() {
    if (system_ == nullptr) system_ = &AnimatorSystem::Join(GetWorld());
}

// system_ is cleared first, so the destructor's call after OnDestroy does nothing. The animator
// must come off the live list before it gives up its membership, since s->Leave() may delete the
// system.
void Animator::Leave() {
    if (system_ == nullptr) return;
    AnimatorSystem* s = system_;
    system_ = nullptr;
    s->RemoveLive(this);
    s->Leave();
}

void Animator::OnCreate() { Join(); }

void Animator::OnEnable() {
    // Enabling resolves the child paths again and starts over from the default state with default
    // parameters. Values set, or a state played, while disabled do not survive it.
    Join();
    if (!controller_) return;
    Bind();
    // Restart writes a pose, and an "active" write can run hooks that destroy this animator. The
    // id is copied to a local so the check afterwards reads no member of a freed object.
    const SlotId self = Id();
    Restart();
    if (SlotTable::Alive(self)) GoLive();
}

void Animator::OnDisable() {
    if (system_ != nullptr) system_->RemoveLive(this);
}

void Animator::OnDestroy() { Leave(); }

// The single way onto the live list, entered after a restart; it tests every condition for being
// live again at that moment.
void Animator::GoLive() {
    // Restart may have written "active" channels whose hooks disabled us.
    if (system_ != nullptr && controller_ && IsActiveAndEnabled() && Created()) system_->AddLive(this);
}

bool Animator::SetController(std::string_view resourcePath) {
    std::string fault;
    auto c = Resources::LoadController(resourcePath, &fault);
    if (!c) {
        log::Error("Animator on \"" + Object().Name() +
                       "\": " + (fault.empty() ? "no controller at \"" + std::string(resourcePath) + "\"" : fault),
                   &Object());
        return false;
    }
    SetController(std::move(c));
    return true;
}

// Drops everything tied to the old controller, whose indices mean nothing in the new one. A null
// controller is allowed and leaves the animator idle and off the live list.
void Animator::SetController(std::shared_ptr<const AnimationController> controller) {
    if (system_ != nullptr) system_->RemoveLive(this);
    controller_ = std::move(controller);
    // Faults are remembered per controller, so the same mistake is reported again after a change
    // of controller.
    reported_.clear();
    params_.clear();
    targets_.clear();
    selfPath_ = -1;
    blend_.clear();
    holdState_ = -1;
    holdFast_ = false;
    holdStamps_.clear();
    current_ = 0;
    next_ = -1;
    curTicks_ = nextTicks_ = 0;
    if (!controller_) return;
    params_.resize(controller_->params.size());
    // Both arrays are indexed by channel, so they are sized here once and stepping does not have
    // to grow them.
    blend_.resize(controller_->channels.size());
    holdStamps_.resize(controller_->channels.size());
    current_ = controller_->defaultState;
    // Parameters get their defaults even while disabled, so the getters answer correctly before
    // the first enable.
    for (std::size_t i = 0; i < params_.size(); ++i) {
        const AnimParam& p = controller_->params[i];
        params_[i] = {p.defaultInt, p.defaultFloat, p.defaultBool};
    }
    // If not yet created or not enabled, binding and the first pose are left to OnEnable.
    if (Created() && IsActiveAndEnabled()) {
        Bind();
        const SlotId self = Id();
        Restart();
        if (SlotTable::Alive(self)) GoLive();
    }
}

// Turns the controller's paths into object references, in the same order, so a channel's path
// index also indexes targets_. Held-pose knowledge is dropped because the targets may now be other
// objects.
void Animator::Bind() {
    const AnimationController& c = *controller_;
    targets_.assign(c.paths.size(), ObjectRef());
    selfPath_ = -1;
    holdState_ = -1;
    holdFast_ = false;
    for (std::size_t i = 0; i < c.paths.size(); ++i) {
        const std::string& path = c.paths[i];
        // Children are looked up only here; one added or renamed later is not picked up until the
        // next bind. A missing child is reported and its tracks are skipped when posing.
        SceneObject* o = path.empty() ? &Object() : Object().FindChild(path);
        if (o == nullptr) {
            ReportOnce("path:" + path, "controller \"" + c.path + "\" animates \"" + path + "\", which \"" +
                                           Object().Name() + "\" does not have");
        }
        targets_[i] = ObjectRef(o);
        if (path.empty()) selfPath_ = static_cast<int>(i);
    }
}

void Animator::Restart() {
    const AnimationController& c = *controller_;
    for (std::size_t i = 0; i < params_.size(); ++i) {
        const AnimParam& p = c.params[i];
        params_[i] = {p.defaultInt, p.defaultFloat, p.defaultBool};
    }
    current_ = c.defaultState;
    next_ = -1;
    // Time starts at zero and the pose is written at once, so the object shows its default state
    // without waiting for the animation phase.
    curTicks_ = nextTicks_ = transElapsed_ = transDuration_ = 0;
    ApplyPose();
}

// ---------------------------------------------------------------------------
// stepping

double Animator::StateSpeed(int state) const {
    const AnimState& s = controller_->states[static_cast<std::size_t>(state)];
    double v = static_cast<double>(speed_) * static_cast<double>(s.speed);
    if (s.speedParam >= 0) v *= static_cast<double>(params_[static_cast<std::size_t>(s.speedParam)].f);
    return v > 0 ? v : 0;  // NaN too
}

bool Animator::Holds(const AnimTransition& t) const {
    if (t.hasExitTime) {
        const AnimState& s = controller_->states[static_cast<std::size_t>(current_)];
        // Exit time is compared with the unwrapped state time, so it can span several plays: 2.5
        // on a clip of 150,000,000 ticks is reached at 375,000,000. It is a lower bound and stays
        // satisfied afterwards.
        const auto exit = static_cast<std::int64_t>(std::llround(t.exitTimeValue * static_cast<double>(s.lengthTicks)));
        if (curTicks_ < exit) return false;
    }
    // All conditions must hold; with none listed, the exit time alone decides.
    for (const AnimCondition& k : t.conditions) {
        const Param& p = params_[static_cast<std::size_t>(k.param)];
        const ParamType type = controller_->params[static_cast<std::size_t>(k.param)].type;
        bool ok = false;
        switch (k.mode) {
            case ConditionMode::Equals: ok = p.i == k.intValue; break;
            case ConditionMode::NotEqual: ok = p.i != k.intValue; break;
            // Greater and Less serve both number types, so the parameter's type picks which stored
            // value is compared.
            case ConditionMode::Greater: ok = type == ParamType::Int ? p.i > k.intValue : p.f > k.floatValue; break;
            case ConditionMode::Less: ok = type == ParamType::Int ? p.i < k.intValue : p.f < k.floatValue; break;
            case ConditionMode::True: ok = p.b; break;
            case ConditionMode::False: ok = !p.b; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::StartTransition(const AnimTransition& t) {
    // Without a duration the state is switched on the spot and next_ stays -1, so the pose applied
    // in this same step is already the new state's.
    if (t.durationTicks <= 0) {
        current_ = t.to;
        curTicks_ = 0;
        return;
    }
    // current_ remains the source state until the blend is over. The first pose of a transition
    // has weight 0 and so still shows the source.
    next_ = t.to;
    nextTicks_ = 0;
    transElapsed_ = 0;
    transDuration_ = t.durationTicks;
}

// Small enough to inline into the system's loop, so a held animator costs
// no call of its own; the rest of a step is StepOn.
[[gnu::always_inline]] inline void Animator::Step(std::int64_t deltaTicks) {
    // The same as the general check below when the speed is exactly 1 (Scaled
    // then returns the ticks unchanged), with fewer loads: most pieces are here.
    if (holdFast_ && Object().LocalStamp() == holdSelfStamp_) {
        curTicks_ += deltaTicks;
        return;
    }
    // This runs during a transition too, so the source clip keeps playing while it is blended out.
    curTicks_ += Scaled(deltaTicks, StateSpeed(current_));
    // A held pose (an idle piece's) that nobody changed since it was written:
    // no transition can start and writing it again would change nothing.
    if (next_ < 0 && holdState_ == current_ && PoseStillHeld()) return;
    StepOn(deltaTicks);
}

void Animator::StepOn(std::int64_t deltaTicks) {
    if (next_ >= 0) {
        nextTicks_ += Scaled(deltaTicks, StateSpeed(next_));
        // Blend time follows the animator's speed alone, not the speed of either state, so a state
        // slowed to 0 by its parameter can still be left.
        transElapsed_ += Scaled(deltaTicks, speed_ > 0 ? static_cast<double>(speed_) : 0.0);
        // The target keeps the time it played during the blend. With a 20 ms transition and 16 ms
        // steps at speed 1, the second step ends it and the new state goes on from 32 ms.
        if (transElapsed_ >= transDuration_) {
            current_ = next_;
            curTicks_ = nextTicks_;
            next_ = -1;
        }
    }
    // Reached in the same step that a blend ends, so the next transition can follow without a
    // frame between. While a blend is running none is looked for, so conditions cannot interrupt
    // it.
    if (next_ < 0) {
        // The first match in the controller's order wins, and at most one starts per step. An
        // any-state transition into the current state is skipped, or it would restart that state
        // for as long as its conditions held.
        for (const AnimTransition& t : controller_->transitions) {
            if (t.from >= 0 ? t.from != current_ : t.to == current_) continue;
            if (!Holds(t)) continue;
            StartTransition(t);
            break;
        }
    }
    ApplyPose();
}

// Returns whether the caller may go on writing its pose. False means a hook destroyed this
// animator or changed its controller or state; the caller must then return without touching
// members.
bool Animator::WriteActive(SceneObject* target, bool active) {
    if (target->ActiveSelf() == active) return true;
    // The hooks this runs may change this animator or destroy it.
    const SlotId self = Id();
    const int state = current_, next = next_;
    const AnimationController* c = controller_.get();
    target->SetActive(active);
    // Alive has to be tested first, as the other operands read members. Comparing controller
    // addresses is meaningful because the callers hold a reference, so a new controller cannot
    // take the old one's address.
    return SlotTable::Alive(self) && controller_.get() == c && current_ == state && next_ == next;
}

// Called right after a pose without "active" tracks was written. Decides whether that pose can be
// held, meaning later steps only advance time, and records the stamps that show whether someone
// else has moved the targets.
void Animator::NoteHold(const AnimState& s) {
    const AnimationController& c = *controller_;
    holdFast_ = false;
    // Whether a state can be held depends only on the controller, so it is worked out once on
    // entering the state. An early return leaves holdState_ at -1 and the state is posed in full
    // every step.
    if (holdState_ != current_) {
        holdState_ = -1;
        for (const AnimTrack& track : s.tracks) {
            // More than one key means the pose may change with time, so it cannot be held.
            if (track.keys.size() != 1 || c.channels[track.channel].property == PoseProperty::Active) return;
        }
        // As the transition search in Step: any-state transitions apply unless they lead here.
        for (const AnimTransition& t : c.transitions) {
            if (t.from >= 0 ? t.from == current_ : t.to != current_) return;
        }
        holdState_ = current_;
    }
    holdSelfOnly_ = true;
    for (const AnimTrack& track : s.tracks) {
        const std::uint32_t path = c.channels[track.channel].path;
        const SceneObject* target = Target(path);
        // Taken after the pose was written, so the animator's own writes do not count as a change.
        holdStamps_[track.channel] = target != nullptr ? target->LocalStamp() : 0;
        holdSelfOnly_ = holdSelfOnly_ && static_cast<int>(path) == selfPath_;
    }
    holdSelfStamp_ = Object().LocalStamp();
    // The fast path compares one stamp and adds unscaled ticks, so it is valid only if every track
    // writes the animator's own object and all speed factors are exactly 1.
    holdFast_ = holdSelfOnly_ && speed_ == 1.0f && s.speed == 1.0f && s.speedParam < 0;
}

// Valid only after NoteHold has recorded stamps for the current state. One changed stamp is enough
// to have the whole pose written again.
bool Animator::HeldTargetsUnchanged() const {
    const AnimationController& c = *controller_;
    for (const AnimTrack& track : c.states[static_cast<std::size_t>(current_)].tracks) {
        const SceneObject* target = Target(c.channels[track.channel].path);
        if (target != nullptr && target->LocalStamp() != holdStamps_[track.channel]) return false;
    }
    return true;
}

void Animator::ApplyPose() {
    if (next_ >= 0) {
        // A blend changes from step to step, so any held pose is forgotten and NoteHold must
        // qualify the next state afresh.
        holdState_ = -1;
        holdFast_ = false;
        ApplyBlend();
        return;
    }
    const AnimationController& c = *controller_;
    const AnimState& s = c.states[static_cast<std::size_t>(current_)];
    // Only tracks of more than one key read the clip time (a division for a
    // looping clip, saved on the one-key poses idle pieces hold).
    float t = 0;
    bool timed = false;
    const auto sample = [&](const AnimTrack& track) {
        if (track.keys.size() == 1) return track.keys.front().value;
        if (!timed) {
            t = ClipSeconds(s, curTicks_);
            timed = true;
        }
        return track.SampleVec(t);
    };
    // "active" tracks are only noted in this pass and written in a second one. Their hooks may
    // destroy this animator, so the position, rotation and scale writes have to be finished first.
    bool actives = false;
    for (const AnimTrack& track : s.tracks) {
        const AnimChannel ch = c.channels[track.channel];
        SceneObject* target = Target(ch.path);
        if (target == nullptr) continue;
        switch (ch.property) {
            case PoseProperty::Position: target->SetLocalPosition(sample(track)); break;
            case PoseProperty::Rotation: target->SetLocalRotation(Quat::Euler(sample(track))); break;
            case PoseProperty::Scale: target->SetLocalScale(sample(track)); break;
            case PoseProperty::Active: actives = true; break;
        }
    }
    if (!actives) {
        NoteHold(s);
        return;
    }
    holdState_ = -1;
    holdFast_ = false;
    // The clip time is still unset if every transform track had a single key.
    if (!timed) t = ClipSeconds(s, curTicks_);
    // Keeps the controller alive should a hook run by an "active" write replace it.
    const std::shared_ptr<const AnimationController> hold = controller_;
    for (const AnimTrack& track : s.tracks) {
        const AnimChannel ch = c.channels[track.channel];
        if (ch.property != PoseProperty::Active) continue;
        SceneObject* target = Target(ch.path);
        if (target != nullptr && !WriteActive(target, track.SampleActive(t))) return;
    }
}

void Animator::ApplyBlend() {
    const AnimationController& c = *controller_;
    // Only the marks are cleared. Values left from an earlier blend stay in place but are not read
    // while from is 0.
    for (Blend& b : blend_) b.from = 0;
    // Blend weight of the target state: 5 ms into a 20 ms transition gives 0.25.
    const float w = transDuration_ > 0 ? static_cast<float>(static_cast<double>(transElapsed_) / transDuration_) : 1.0f;
    for (int side = 0; side < 2; ++side) {
        const AnimState& s = c.states[static_cast<std::size_t>(side == 0 ? current_ : next_)];
        const float t = ClipSeconds(s, side == 0 ? curTicks_ : nextTicks_);
        for (const AnimTrack& track : s.tracks) {
            Blend& b = blend_[track.channel];
            const PoseProperty prop = c.channels[track.channel].property;
            // Read before this side's bit is added. Bit 1 stands for the source state and bit 2
            // for the target, so on the second side a non-zero mark means the source also wrote
            // this channel.
            const bool both = b.from != 0;
            b.from = static_cast<std::uint8_t>(b.from | (side == 0 ? 1 : 2));
            if (prop == PoseProperty::Active) {
                const bool v = track.SampleActive(t);
                // Booleans cannot be mixed, so the value switches to the target's at the halfway
                // point.
                b.active = both ? (w >= 0.5f ? v : b.active) : v;
            } else if (prop == PoseProperty::Rotation) {
                const Quat q = Quat::Euler(track.SampleVec(t));
                b.q = both ? Nlerp(b.q, q, w) : q;
            } else {
                const Vec3 v = track.SampleVec(t);
                // With weight 0.25, a source of 0 and a target of -1.2 give -0.3. A channel only
                // one state animates takes that state's value in full, with no fade.
                b.v = both ? b.v + (v - b.v) * w : v;
            }
        }
    }
    bool actives = false;
    for (std::size_t i = 0; i < blend_.size(); ++i) {
        const Blend& b = blend_[i];
        if (b.from == 0) continue;
        const AnimChannel ch = c.channels[i];
        SceneObject* target = Target(ch.path);
        if (target == nullptr) continue;
        switch (ch.property) {
            case PoseProperty::Position: target->SetLocalPosition(b.v); break;
            case PoseProperty::Rotation: target->SetLocalRotation(b.q); break;
            case PoseProperty::Scale: target->SetLocalScale(b.v); break;
            case PoseProperty::Active: actives = true; break;
        }
    }
    if (!actives) return;
    // c refers into the controller, and hooks run by WriteActive may replace it; this reference
    // keeps it alive until the loop is left.
    const std::shared_ptr<const AnimationController> hold = controller_;
    for (std::size_t i = 0; i < blend_.size(); ++i) {
        const Blend& b = blend_[i];
        const AnimChannel ch = c.channels[i];
        if (b.from == 0 || ch.property != PoseProperty::Active) continue;
        SceneObject* target = Target(ch.path);
        if (target != nullptr && !WriteActive(target, b.active)) return;
    }
}

// ---------------------------------------------------------------------------
// the game's calls

void Animator::ReportOnce(std::string key, const std::string& text) {
    // The key, not the text, identifies a fault, so a call repeated every frame logs once per
    // controller.
    if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
    reported_.push_back(std::move(key));
    log::Error("Animator on \"" + Object().Name() + "\": " + text, &Object());
}

// Shared by the setters and getters: checks that the parameter exists and has the asked type,
// returning its index or -1 after reporting. Types are not converted, so reading an int as a float
// fails.
int Animator::ParamFor(std::string_view name, ParamType type, const char* use) {
    if (!controller_) {
        ReportOnce("controller", std::string(use) + " \"" + std::string(name) + "\": the animator has no controller");
        return -1;
    }
    const int i = controller_->FindParam(name);
    if (i < 0) {
        ReportOnce("param:" + std::string(name),
                   "controller \"" + controller_->path + "\" has no parameter \"" + std::string(name) + "\"");
        return -1;
    }
    const ParamType actual = controller_->params[static_cast<std::size_t>(i)].type;
    if (actual != type) {
        ReportOnce("param:" + std::string(name), std::string(use) + ": parameter \"" + std::string(name) + "\" is " +
                                                     TypeText(actual) + ", not " + TypeText(type));
        return -1;
    }
    return i;
}

// Only stores the value; transitions see it at the animator's next step. On a bad name or type
// nothing changes.
void Animator::SetInteger(std::string_view name, int value) {
    const int i = ParamFor(name, ParamType::Int, "SetInteger");
    if (i >= 0) params_[static_cast<std::size_t>(i)].i = value;
}

void Animator::SetBool(std::string_view name, bool value) {
    const int i = ParamFor(name, ParamType::Bool, "SetBool");
    if (i >= 0) params_[static_cast<std::size_t>(i)].b = value;
}

void Animator::SetFloat(std::string_view name, float value) {
    const int i = ParamFor(name, ParamType::Float, "SetFloat");
    if (i >= 0) params_[static_cast<std::size_t>(i)].f = value;
}

// A failed lookup gives 0, which looks the same as a stored 0; the log tells them apart. The other
// getters likewise return false and 0.
int Animator::GetInteger(std::string_view name) {
    const int i = ParamFor(name, ParamType::Int, "GetInteger");
    return i >= 0 ? params_[static_cast<std::size_t>(i)].i : 0;
}

bool Animator::GetBool(std::string_view name) {
    const int i = ParamFor(name, ParamType::Bool, "GetBool");
    return i >= 0 && params_[static_cast<std::size_t>(i)].b;
}

float Animator::GetFloat(std::string_view name) {
    const int i = ParamFor(name, ParamType::Float, "GetFloat");
    return i >= 0 ? params_[static_cast<std::size_t>(i)].f : 0.0f;
}

bool Animator::CheckLayer(int layer) {
    if (layer == 0) return true;
    ReportOnce("layer:" + std::to_string(layer), "layer " + std::to_string(layer) + " does not exist (only layer 0)");
    return false;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!CheckLayer(layer)) return;
    if (!controller_) {
        ReportOnce("controller", "Play \"" + std::string(stateName) + "\": the animator has no controller");
        return;
    }
    const int s = controller_->FindState(stateName);
    if (s < 0) {
        ReportOnce("state:" + std::string(stateName),
                   "controller \"" + controller_->path + "\" has no state \"" + std::string(stateName) + "\"");
        return;
    }
    const AnimState& st = controller_->states[static_cast<std::size_t>(s)];
    // NaN, infinite and negative start times all mean the start of the clip, which also keeps the
    // rounding below away from non-finite values.
    const double n = std::isfinite(normalizedTime) && normalizedTime > 0 ? normalizedTime : 0.0;
    current_ = s;
    // A start of 0.5 in a clip of 150,000,000 ticks gives 75,000,000. The pose is not written here
    // but at the next step, after that step's time has been added.
    curTicks_ = static_cast<std::int64_t>(std::llround(n * static_cast<double>(st.lengthTicks)));
    // Abandons a running blend; the next pose comes from the new state alone.
    next_ = -1;
    // The fast path in Step does not look at the state, so left set it would go on holding the old
    // pose.
    holdFast_ = false;
}

AnimatorStateInfo Animator::Info(int state, std::int64_t ticks) const {
    AnimatorStateInfo info;
    // With no controller or no such state, as when no transition is running, the caller gets a
    // default-constructed info.
    if (!controller_ || state < 0) return info;
    const AnimState& s = controller_->states[static_cast<std::size_t>(state)];
    info.stateIndex = state;
    info.nameHash = s.hash;
    // Counts plays and is not wrapped: 375,000,000 ticks of a 150,000,000-tick clip give 2.5,
    // halfway through the third play.
    info.normalizedTime = static_cast<float>(static_cast<double>(ticks) / static_cast<double>(s.lengthTicks));
    info.length = s.length;
    info.speed = static_cast<float>(StateSpeed(state));
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) {
    if (!CheckLayer(layer)) return {};
    return Info(current_, curTicks_);
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) {
    if (!CheckLayer(layer)) return {};
    return Info(next_, nextTicks_);
}

bool Animator::IsInTransition(int layer) { return CheckLayer(layer) && controller_ && next_ >= 0; }

}  // namespace host
