// The hammer: a five-state machine (hammer_states.h) that follows the stroke
// animation of "Hammers", a gear from 1 to 5, and two timers that raise the
// gear while the screen is held and lower it after release. Rule for callers:
// the scene provides "Hammers" (with its Animator, controller
// "Animations/Hammer") and "Hammer" (this component and the striking trigger
// volume); the layout assigns BoLangAniObj (the splash) and TouchArea (the
// gestures of the touch area); the data center must be published before the
// component is enabled, since enabling resets the gear through it.
//
// Per tick, while enabled: the machine's Reason then Act; then the primary
// pointer's edges anywhere on the screen: going down restarts "MouseDownTimer",
// going up restarts "MouseUpTimer" and ends the long press. The press gesture
// of the touch area starts the long press (isLongPress, one flag for the
// process). Every gear change, the unchanged ones at the ends included, calls
// SetGearData and broadcasts ShowGear with the gear as text.
//
// The timers are routines by name on this component: "MouseDownTimer" waits
// GearChangeTime[0] in tenths of a second of game time (the tenths summed in
// single precision, so a step takes its time rounded up to tenths, or a tenth
// more where the sum falls short), then raises the gear and starts itself
// again; "MouseUpTimer" does the same with GearChangeTime[1], lowering it.
// A change time of 0 or below (or not a number) ends the timer at once.
// NOTE: disabling the component does not stop the timers; GameEnter does.
// GameEnter also starts every run at gear 1: through the enable step, or, on
// a hammer that is enabled already (its ticks ran the timers on the main
// page), by resetting and announcing the gear itself.
//
// A contact of the hammer's volume with a volume whose object's parent is
// tagged "zhangai" (an obstacle) sets "IsBottom" false, lowers the gear and
// restarts the splash; any other parent's tag sets "IsBottom" true; a volume
// whose object has no parent changes nothing.
//
// Template settings: "BoLangAniObj" ({"$object": path}), "TouchArea"
// ({"$component": path, "type": "InteractiveExtension"}).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/fsm.h"
#include "gameplay/interactive_extension.h"
#include "host/anim/animator.h"
#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/core/scene.h"
#include "host/sched/routine.h"

namespace gameplay {

class HammerControl : public host::Component {
public:
    // Performs `t` on the machine (nothing before the first frame).
    void SetTransition(fw::Transition t);

    // Level-run listeners (the text of GameEnter is ignored).
    void GameEnter(const std::string& text);
    void GameExit();
    void GamePause();

    // Gesture listeners on TouchArea; Click and DoubleClick do nothing.
    void Click() {}
    void Press();
    void DoubleClick() {}

    std::int32_t GearNum() const { return gearNum; }
    // The machine; null before the first frame.
    const fw::FSMSystem* Machine() const { return fsm.get(); }

    std::unique_ptr<fw::FSMSystem> fsm;
    host::ObjectRef hams;          // "Hammers"
    host::ObjectRef ham;           // "Hammer": the owner passed to the states
    host::ObjectRef BoLangAniObj;  // the splash, from the layout
    host::Ref<host::Animator> hamAni;
    host::Ref<InteractiveExtension> TouchArea;  // from the layout

    // True from the press gesture until the primary pointer is released.
    static inline bool isLongPress = false;

protected:
    void Configure(host::Settings& settings) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnTick() override;
    void OnTriggerEnter(host::BoxCollider& other) override;
    void OnDestroy() override;

private:
    void MakeFSM();
    void UpGear();
    void DownGear();
    void NormalizingGear();
    void AnnounceGear();
    host::Routine MouseDownTimer();
    host::Routine MouseUpTimer();

    std::int32_t gearNum = 1;
};

}  // namespace gameplay
