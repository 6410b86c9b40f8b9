// Tweens: a scene object's local scale goes to a uniform value over a
// duration of game time along an easing curve (ScaleTo), or a value the
// object owns (an element's fade, a counter's shown amount) runs from one
// figure to another through a setter (ValueTo). One tween per object and
// kind: a new scale tween on the same object replaces the running scale
// tween, a new value tween the running value tween (whose OnComplete does not
// run), so a picture that pops on every change restarts cleanly, and a panel
// may fade in while it grows in:
//
//   img.SetLocalScale({2.4f, 2.4f, 2.4f});
//   host::Tweens::ScaleTo(img, 1.2f, 0.1f);  // default easing: OutQuad
//   host::Tweens::ValueTo(panel, 0, 1, 0.2f, host::Ease::OutQuad,
//                         [rt](float a) { rt->SetGroupAlpha(a); });
//
// Rules a caller must know:
// - The tween starts from the object's local scale at the call; it advances in
//   the tween phase of the frame (after ticks and routines, before timers), a
//   tween started earlier in a frame first writes the scale in that frame.
//   The last step writes exactly the target, then OnComplete runs. A value
//   tween's setter gets `from` at the call and exactly `to` at its last step.
// - It follows game time: it stands still while the time scale is 0.
// - It ends without calling anything, leaving the scale where it is, when its
//   object is destroyed (at the call of Destroy, not at the end of the frame)
//   or stops being active in hierarchy, as routines do. On an object that is
//   not active in hierarchy nothing starts (empty handle, scale untouched).
// - Objects are held by weak handle: a tween never touches a freed object.
// Main thread only. Once the tween list has grown to its working size neither
// a frame nor a new tween allocates (OnComplete callables beyond the standard
// function's small buffer aside).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/core/scene.h"
#include "host/core/world.h"

namespace host {

// Easing curves: progress t in [0, 1] to eased progress (0 at 0, 1 at 1).
//   Linear   t
//   InQuad   t^2                       (slow start)
//   OutQuad  1 - (1 - t)^2             (fast start, slows into the target)
//   InOutQuad  quad in, then quad out
//   OutBack  overshoots the target by about 10% and settles back
//            (1 + c3 (t - 1)^3 + c1 (t - 1)^2 with c1 = 1.70158, c3 = c1 + 1)
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack };
float Eased(Ease ease, float t);

// One started tween; answers "not running" once it completed, was replaced or
// cancelled, or its object went.
// NOTE: valid for the life of its world, like TimerHandle.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(World* world, std::uint64_t id) : world_(world), id_(id) {}
    explicit operator bool() const { return id_ != 0; }
    bool IsRunning() const;
    void Cancel() const;  // ends it where it is, without OnComplete
    std::uint64_t id() const { return id_; }

private:
    World* world_ = nullptr;
    std::uint64_t id_ = 0;
};

// The tween phase of one world; reach it with Tweens::Of(world) or through the
// functions in namespace Tweens.
class TweenSystem final : public FrameSystem, public WorldService {
public:
    explicit TweenSystem(World& world);
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    TweenHandle ScaleTo(SceneObject& object, float target, float duration, Ease ease = Ease::OutQuad,
                        std::function<void()> onComplete = {});
    // `apply(from)` at once, then the eased value every tween phase, `apply(to)`
    // at the end; bound to `owner` (it ends, leaving the last value, when the
    // owner goes or stops being active). A duration of 0 applies `to` at once
    // and runs OnComplete (empty handle). Keep `apply` small (a pointer or
    // two) so the standard function holds it without allocating.
    TweenHandle ValueTo(SceneObject& owner, float from, float to, float duration, Ease ease,
                        std::function<void(float)> apply, std::function<void()> onComplete = {});
    bool IsRunning(std::uint64_t id) const;
    void Cancel(std::uint64_t id);
    // Ends the object's tweens (both kinds), if any, without OnComplete.
    void Cancel(const SceneObject& object);
    bool IsTweening(const SceneObject& object) const;
    std::size_t RunningCount() const;

    void RunPhase(World& world) override;

private:
    enum class Kind : std::uint8_t { Scale, Value };
    struct Record {
        std::uint64_t id = 0;
        Kind kind = Kind::Scale;
        ObjectRef target;
        Vec3 from;  // a value tween's start in x
        float to = 1;
        std::int64_t start = 0;   // game ticks at the call
        std::int64_t length = 0;  // duration in ticks
        Ease ease = Ease::OutQuad;
        bool done = false;  // completed, replaced or cancelled; dropped after the pass
        std::function<void()> onComplete;
        std::function<void(float)> apply;  // value tweens
    };
    void CancelKind(const SceneObject& object, Kind kind);
    void Complete(Record& r, SceneObject* o);
    Record* Find(std::uint64_t id);
    const Record* Find(std::uint64_t id) const;
    void Compact();

    World& world_;
    std::vector<Record> records_;
    std::uint64_t nextId_ = 1;
    bool running_ = false;  // inside RunPhase: records stay, dropped after the pass
};

namespace Tweens {
// The tween system of `world`, made and registered on first use.
TweenSystem& Of(World& world);
// Tweens `object` (in its world) to the uniform local scale `target`.
TweenHandle ScaleTo(SceneObject& object, float target, float duration, Ease ease = Ease::OutQuad,
                    std::function<void()> onComplete = {});
// A value tween bound to `owner` (in its world); see TweenSystem::ValueTo.
TweenHandle ValueTo(SceneObject& owner, float from, float to, float duration, Ease ease,
                    std::function<void(float)> apply, std::function<void()> onComplete = {});
}  // namespace Tweens

}  // namespace host
