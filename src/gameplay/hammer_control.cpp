// The hammer's controller: scene look-ups, listeners, the machine, the gear
// and its two timers, and the strike's contacts.
#include "gameplay/hammer_control.h"

#include <string>

#include "data/data_center.h"
#include "framework/callback.h"
#include "framework/event_center.h"
#include "framework/value_forms.h"
#include "gameplay/hammer_states.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/io/template.h"
#include "host/systems/collider.h"

namespace gameplay {

namespace {
// Turns pointer edges, game events and trigger contacts into strokes and gear changes of the
// hammer. OnCreate resolves the scene objects and registers listeners, OnStart builds the machine
// from the animator found there, and OnTick then runs the machine before it looks at the pointer.
// The states come back through SetTransition, so control loops from OnTick into a state and back
// into the machine. Timers, obstacle contacts and resets share gearNum and end in AnnounceGear,
// which passes the number to the data center and to listeners.
constexpr const char* kDownTimer = "MouseDownTimer";
constexpr const char* kUpTimer = "MouseUpTimer";
}  // namespace

void HammerControl::Configure(host::Settings& settings) {
    BoLangAniObj = settings.Object("BoLangAniObj");
    TouchArea = settings.ComponentOf<InteractiveExtension>("TouchArea");
}

void HammerControl::OnCreate() {
    host::World& world = GetWorld();
    hams = world.Find("Hammers");
    ham = world.Find("Hammer");
    if (hams) hamAni = hams->GetComponent<host::Animator>();
    if (!hams) host::log::Error("HammerControl: no scene object \"Hammers\"", &Object());
    if (hams && !hamAni) host::log::Error("HammerControl: \"Hammers\" has no Animator", &Object());
    if (!ham) host::log::Error("HammerControl: no scene object \"Hammer\"", &Object());

    // Each event listener added here has a matching RemoveListener in OnDestroy, bound to the same
    // method. A new one needs both halves, or the event center would keep a callback to a
    // destroyed component.
    fw::EventCenter::AddListener(fw::EventCode::GameEnter,
                                 fw::CallBack<std::string>::Bind<&HammerControl::GameEnter>(this));
    fw::EventCenter::AddListener(fw::EventCode::GameExit, fw::CallBack<>::Bind<&HammerControl::GameExit>(this));
    fw::EventCenter::AddListener(fw::EventCode::GamePause, fw::CallBack<>::Bind<&HammerControl::GamePause>(this));

    if (InteractiveExtension* area = TouchArea.get()) {
        area->onClick.AddListener(fw::CallBack<>::Bind<&HammerControl::Click>(this));
        area->onPress.AddListener(fw::CallBack<>::Bind<&HammerControl::Press>(this));
        area->onDoubleClick.AddListener(fw::CallBack<>::Bind<&HammerControl::DoubleClick>(this));
    } else {
        host::log::Error("HammerControl: TouchArea is not assigned; the hammer hears no gestures", &Object());
    }
}

void HammerControl::OnEnable() {
    NormalizingGear();
    // An obstacle in an earlier run may have left this false; without the reset, the first dwell
    // would end in the bounce instead of the rise.
    if (host::Animator* ani = hamAni.get()) ani->SetBool("IsBottom", true);
}

void HammerControl::OnStart() { MakeFSM(); }

void HammerControl::OnTick() {
    // The machine is null until OnStart has run. The owner may be null too: the states then
    // perform no transition.
    if (fsm) {
        host::SceneObject* owner = ham.get();
        fsm->Reason(owner);
        fsm->Act(owner);
    }
    const host::PointerState& pointer = GetWorld().PointerInput().State();
    // Stopping both timers first restarts the count from zero and keeps raising and lowering from
    // running together. Down is handled before up, so a tap with both edges in one tick ends with
    // only the lowering timer running.
    if (pointer.wentDown) {
        StopRoutine(kUpTimer);
        StopRoutine(kDownTimer);
        StartRoutine(kDownTimer, MouseDownTimer());
    }
    if (pointer.wentUp) {
        StopRoutine(kDownTimer);
        StopRoutine(kUpTimer);
        StartRoutine(kUpTimer, MouseUpTimer());
        // Left true, the flag would let the next touch start a stroke at once, without waiting for
        // its own press gesture.
        isLongPress = false;
    }
}

void HammerControl::OnTriggerEnter(host::BoxCollider& other) {
    const host::SceneObject* parent = other.Object().Parent();
    if (parent == nullptr) return;
    host::Animator* ani = hamAni.get();
    if (parent->CompareTag("zhangai")) {
        // The value stays false until another contact or OnEnable sets it; HamPauseState reads it
        // when the dwell ends and then picks the bounce.
        if (ani != nullptr) ani->SetBool("IsBottom", false);
        // Lowered before the splash look-up, so a missing splash still costs a gear.
        DownGear();
        host::SceneObject* splash = BoLangAniObj.get();
        if (splash == nullptr) {
            host::log::Error("HammerControl: BoLangAniObj is not assigned; no splash", &Object());
            return;
        }
        // Off and on again: its animation starts over.
        splash->SetActive(false);
        splash->SetActive(true);
        return;
    }
    if (ani != nullptr) ani->SetBool("IsBottom", true);
}

void HammerControl::OnDestroy() {
    fw::EventCenter::RemoveListener(fw::EventCode::GameEnter,
                                    fw::CallBack<std::string>::Bind<&HammerControl::GameEnter>(this));
    fw::EventCenter::RemoveListener(fw::EventCode::GameExit, fw::CallBack<>::Bind<&HammerControl::GameExit>(this));
    fw::EventCenter::RemoveListener(fw::EventCode::GamePause, fw::CallBack<>::Bind<&HammerControl::GamePause>(this));
}

void HammerControl::SetTransition(fw::Transition t) {
    if (fsm) fsm->PerformTransition(t);
}

void HammerControl::GameEnter(const std::string&) {
    // A timer still waiting from before the run would otherwise move the gear soon after it is
    // reset below.
    StopRoutine(kUpTimer);
    StopRoutine(kDownTimer);
    if (host::Animator* ani = hamAni.get()) {
        ani->SetInteger("HammerInt", 0);
        ani->SetBool("HammerBool", true);
    }
    if (host::SceneObject* h = ham.get()) {
        if (HammerControl* hc = h->GetComponent<HammerControl>()) {
            // Enabling resets the gear; a hammer that is enabled already (the
            // first run: enabled since creation) may have had its gear raised
            // by the pointer timers on the main page (a long drag of the card
            // list), so the run starts at gear 1 either way.
            if (hc->Enabled()) {
                hc->NormalizingGear();
            } else {
                hc->SetEnabled(true);
            }
        }
    }
}

void HammerControl::GameExit() {
    // Disabling stops the ticks, so neither the machine nor the pointer edges advance. The event
    // listeners stay registered, which is how GameEnter can enable the component again.
    if (host::Animator* ani = hamAni.get()) ani->SetBool("HammerBool", false);
    if (host::SceneObject* h = ham.get()) {
        if (HammerControl* hc = h->GetComponent<HammerControl>()) hc->SetEnabled(false);
    }
}

// A pause takes the same path as an exit, so coming back through GameEnter starts at gear 1 and
// does not restore the gear held before.
void HammerControl::GamePause() { GameExit(); }

void HammerControl::Press() {
    // HamStayState polls this flag together with the held pointer; the press itself performs no
    // transition.
    isLongPress = true;
    host::log::Info("长按");
}

void HammerControl::MakeFSM() {
    host::Animator* ani = hamAni.get();
    // The stroke is a cycle: stay, down, pause, then up or shake, and back to stay. A state can
    // only leave through the transitions added here, so a new Perform call in a state needs its
    // pair in this table.
    auto stay = std::make_shared<HamStayState>(ani);
    stay->AddTransition(fw::Transition::HamClick, fw::StateID::HamDownState);
    auto down = std::make_shared<HamDownState>(ani);
    down->AddTransition(fw::Transition::HamPause, fw::StateID::HamPauseState);
    auto pause = std::make_shared<HamPauseState>(ani);
    pause->AddTransition(fw::Transition::HamBottom, fw::StateID::HamUpState);
    pause->AddTransition(fw::Transition::HamNoBottom, fw::StateID::HamShakeUpState);
    auto up = std::make_shared<HamUpState>(ani);
    up->AddTransition(fw::Transition::HamTop, fw::StateID::HamStayState);
    auto shake = std::make_shared<HamShakeUpState>(ani);
    shake->AddTransition(fw::Transition::HamTop, fw::StateID::HamStayState);

    auto machine = std::make_unique<fw::FSMSystem>();
    machine->AddState(stay);  // current, without DoBeforeEntering: no StaySpeed yet
    machine->AddState(down);
    machine->AddState(pause);
    machine->AddState(up);
    machine->AddState(shake);
    // Assigned only once complete, so SetTransition and OnTick see either no machine or one with
    // its five states.
    fsm = std::move(machine);
}

void HammerControl::UpGear() {
    // The test is on the old value: 4 becomes 5, and 5 stays 5. DownGear mirrors it, with 2
    // becoming 1 and 1 staying 1.
    if (gearNum <= 4) ++gearNum;
    AnnounceGear();
}

void HammerControl::DownGear() {
    if (gearNum >= 2) --gearNum;
    AnnounceGear();
}

void HammerControl::NormalizingGear() {
    gearNum = 1;
    AnnounceGear();
}

void HammerControl::AnnounceGear() {
    // A missing gear row raises here: the gear keeps its new number unannounced.
    const std::string gear = std::to_string(gearNum);
    // The data center is updated before the broadcast, so a ShowGear listener that reads it finds
    // the new gear already set.
    data::DataCenter::Instance().SetGearData(gear);
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::ShowGear, gear);
}

host::Routine HammerControl::MouseDownTimer() {
    // Read again for each round, so a changed GearChangeTime counts from the next round, not the
    // current one.
    const float t = fw::At(data::DataCenter::Instance().GearChangeTime, 0, "GearChangeTime");
    // NOTE: not only 0: a negative or NaN time would never wait and restart
    // the timer inside its own first step, without end.
    if (!(t > 0)) co_return;
    float s = 0;
    // With t = 0.25, s goes 0.1, 0.2, 0.3 and the loop makes three waits, so the gear changes
    // after about 0.3 seconds.
    while (s < t) {
        s += 0.1f;
        co_await host::WaitSeconds(0.1f);
    }
    UpGear();
    // Restarting under the same name keeps the chain stoppable through kDownTimer. It goes on at
    // gear 5, announcing that gear each round until the pointer is released or a run starts.
    StartRoutine(kDownTimer, MouseDownTimer());
}

host::Routine HammerControl::MouseUpTimer() {
    const float t = fw::At(data::DataCenter::Instance().GearChangeTime, 1, "GearChangeTime");
    if (!(t > 0)) co_return;  // see MouseDownTimer
    float s = 0;
    while (s < t) {
        s += 0.1f;
        co_await host::WaitSeconds(0.1f);
    }
    DownGear();
    StartRoutine(kUpTimer, MouseUpTimer());
}

}  // namespace gameplay
