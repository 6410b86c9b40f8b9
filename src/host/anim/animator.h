// The Animator component: plays an AnimationController on its object's
// children (one layer, layer 0). Rule for callers: enabling the component or
// activating its object (again) restarts it from the default state at time 0
// with every parameter at its default, and writes that pose at once; so a
// pooled or re-shown object never comes back in the pose it left with.
//
//   auto* ani = obj->GetComponent<host::Animator>();   // "controller" set in the template
//   ani->SetInteger("HammerInt", 1);
//   if (ani->GetCurrentStateInfo().normalizedTime >= 1.0f) { ... }
//   ani->Play("liushui", 0, 0.1f);
//
// Stepping: one frame system per world, in the animation phase, steps the
// active and enabled animators only, by the frame's game time times Speed(),
// without allocating or comparing strings (child paths and names are resolved
// when the controller is set and on every enable). Per step: the clip times
// advance, a running transition finishes once its duration has passed (never
// in the step it began, so game code sees its source state at least once), a
// new transition is looked for (any-state ones first, then the current
// state's, in file order; the first whose exit time is reached and whose
// conditions hold wins), and the pose is written (a running transition blends
// the two states' poses). A state whose pose holds (every track one key, none
// "active") and that no transition can leave is not written again while its
// targets' local transforms stay as the animator wrote them
// (SceneObject::LocalStamp): an idle piece's animator only counts its time
// (without the speed arithmetic when its speed is exactly 1).
//
// Normalized time counts whole plays of the state's clip since the state was
// entered (or Play'd): 1.0 is one full play; it keeps growing past 1 for
// looping clips and for clips that do not loop (whose pose holds the last
// key); it is not clamped. Negative speeds count as 0.
//
// Bad names (unknown parameter or state, a parameter of another type, a layer
// other than 0, no controller) log one error line per name per animator and
// change nothing; getters then answer 0 / false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/anim/animation_controller.h"
#include "host/core/component.h"
#include "host/core/scene.h"

namespace host {

class AnimatorSystem;

// The state of layer 0, as a small copyable record (no reference into the controller).
struct AnimatorStateInfo {
    int stateIndex = -1;  // index in the controller's states; -1: none
    std::int32_t nameHash = 0;
    float normalizedTime = 0;  // whole plays since the state was entered
    float length = 0;          // seconds of one play
    float speed = 0;           // the state's speed times the animator's, at the present parameters
    bool loop = false;
    bool IsName(std::string_view name) const { return stateIndex >= 0 && nameHash == AnimatorHash(name); }
};

class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    // From the resource cache; false (and an error line naming the path and
    // the fault) when there is none, which leaves the animator without one.
    bool SetController(std::string_view resourcePath);
    void SetController(std::shared_ptr<const AnimationController> controller);
    const std::shared_ptr<const AnimationController>& Controller() const { return controller_; }

    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    int GetInteger(std::string_view name);
    bool GetBool(std::string_view name);
    float GetFloat(std::string_view name);

    // Switches layer 0 to the state now (a running transition is dropped), at
    // normalizedTime whole plays into it; the pose follows in this frame's
    // animation phase. On a component that is not active and enabled the next
    // enable resets it anyway.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);

    AnimatorStateInfo GetCurrentStateInfo(int layer = 0);
    // The destination of a running transition (stateIndex -1 when none).
    AnimatorStateInfo GetNextStateInfo(int layer = 0);
    bool IsInTransition(int layer = 0);

    // Playback speed of the whole animator (1 by default); kept across enables.
    float Speed() const { return speed_; }
    void SetSpeed(float speed) {
        speed_ = speed;
        holdFast_ = false;
    }

    // Animators stepped per frame in `world` (active and enabled, with a controller).
    static std::size_t LiveCount(const World& world);

protected:
    // Settings: "controller" (resource path), "speed" (float).
    void Configure(Settings& settings) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AnimatorSystem;

    struct Param {
        int i = 0;
        float f = 0;
        bool b = false;
    };
    // Scratch for blending two states' poses during a transition.
    struct Blend {
        Vec3 v;
        Quat q;
        bool active = false;
        std::uint8_t from = 0;  // bit 1: the source wrote it; bit 2: the destination
    };

    inline void Step(std::int64_t deltaTicks);  // defined (and only used) in animator.cpp
    void StepOn(std::int64_t deltaTicks);       // a step past the held-pose check
    // The object a controller path animates (null when missing or gone); the
    // animator's own object (path "") lives as long as the animator does.
    SceneObject* Target(std::uint32_t path) const {
        return static_cast<int>(path) == selfPath_ ? &Object() : targets_[path].get();
    }
    void Restart();
    void Bind();
    void ApplyPose();
    void ApplyBlend();
    // After a pose write of the present state: when it is a held pose (every
    // track one key, none "active", no transition can leave the state), keeps
    // each written target's local stamp so the next steps can tell that
    // writing it again would change nothing.
    void NoteHold(const AnimState& s);
    bool PoseStillHeld() const {
        return holdSelfOnly_ ? Object().LocalStamp() == holdSelfStamp_ : HeldTargetsUnchanged();
    }
    bool HeldTargetsUnchanged() const;
    bool WriteActive(SceneObject* target, bool active);
    void StartTransition(const AnimTransition& t);
    bool Holds(const AnimTransition& t) const;
    double StateSpeed(int state) const;
    AnimatorStateInfo Info(int state, std::int64_t ticks) const;
    int ParamFor(std::string_view name, ParamType type, const char* use);
    bool CheckLayer(int layer);
    void ReportOnce(std::string key, const std::string& text);
    void Join();
    void Leave();
    void GoLive();

    std::shared_ptr<const AnimationController> controller_;
    std::vector<Param> params_;
    std::vector<ObjectRef> targets_;  // per controller path
    int selfPath_ = -1;               // the path of the animator's own object, if the controller has it
    std::vector<Blend> blend_;        // per controller channel
    // The held pose (NoteHold): the state it belongs to (-1: none) and, per
    // controller channel, the target's local stamp right after it was written.
    // When every track of the held state animates the animator's own object
    // (an idle piece), that object's one stamp stands for them all.
    int holdState_ = -1;
    bool holdSelfOnly_ = false;
    // A held pose on the own object only, at a speed of exactly 1 that no
    // parameter scales: a step then only adds the frame's ticks, once the
    // one stamp compare says nothing moved the object.
    bool holdFast_ = false;
    std::uint64_t holdSelfStamp_ = 0;
    std::vector<std::uint64_t> holdStamps_;
    std::vector<std::string> reported_;
    AnimatorSystem* system_ = nullptr;
    std::uint32_t liveIndex_ = UINT32_MAX;
    int current_ = 0, next_ = -1;
    std::int64_t curTicks_ = 0, nextTicks_ = 0;  // clip time, nanoseconds
    std::int64_t transElapsed_ = 0, transDuration_ = 0;
    float speed_ = 1;
};

}  // namespace host
