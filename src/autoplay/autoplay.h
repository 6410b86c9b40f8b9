// The autoplay player: plays the game as a person would, only through the
// pointer command of the game's face (game/face.h) at the spots its view
// gives (the touch area, the panels' buttons, the cards of the main page's
// list), and no faster than a person reacts: every decision is made from a snapshot of
// the screen at least `reactionSeconds` old (150 ms by default), extrapolated
// where a person would anticipate (the belt moves at a steady speed). It
// takes a snapshot every `lookSeconds` (50 ms by default), not every frame:
// a person does not take in each frame apart, and a look (a walk of the
// scene, the belt's pieces' boxes, hit tests) costs a good part of a frame.
//
//   autoplay::Autoplay player(world, {.seed = 7});
//   while (...) { player.BeforeStep(); world.Step(1.0 / 60); }
//
// How it plays a level run is its profile (profiles.h: "skilled", "novice",
// "hold always", "tap only"); the default is the skilled player.
//
// What it reads: what a person sees on screen (the view's screen, spots,
// cards with their shown labels and prices, pieces, gear, cup row), with two
// named exceptions a person would see only rounded: the real gold (the page
// shows "4.3k") and the current cup's fill and pass capacity.
//
// What it does: on the main page it buys the upgrade of its group's card
// when its gold covers the shown price (an unlock only when the current
// card is maxed and the unlock keeps the level); a purchase the game refused
// (the gold did not go down) is not tapped again until the gold has grown.
// Now and then it watches the rewarded video, then presses start. During a level run it holds the touch
// area while no obstacle ("zhangai") will come under the hammer within a
// stroke, lets go before one does, taps to swap a full cup while it is not
// holding (the other profiles: see Strategy), collects the winnings on the win popup and continues on the loss
// popup, and leaves a run that cannot be won any more by the HUD's notice
// button as soon as the notice shows. A run that has not ended after
// kGiveUpSeconds is left by the HUD's back button: a guard only, counted
// (GiveUps), which no shipped level should ever reach.
// Rule for callers: call BeforeStep once before every World::Step; the
// player queues its events for that step through the sink (default: the
// face's Pointer), and never touches the game any other way.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "autoplay/profiles.h"
#include "game/face.h"
#include "host/core/math.h"
#include "host/core/random.h"
#include "host/systems/input.h"

namespace host {
class World;
}  // namespace host

namespace autoplay {

struct AutoplaySettings {
    std::uint64_t seed = 1;              // the player's own choices (the video, its noise), not the world's
    double lookSeconds = 0.05;           // time between two snapshots (0: one every frame)
    Profile profile = SkilledProfile();  // how it plays: reaction, lateness, strategy
};

class Autoplay {
public:
    static constexpr double kGiveUpSeconds = 400;
    using PointerSink = std::function<void(const host::PointerEvent&)>;

    explicit Autoplay(host::World& world, AutoplaySettings settings = {});
    void SetSink(PointerSink sink) { sink_ = std::move(sink); }

    // Looks at the screen, decides from an old enough snapshot and queues
    // the pointer events of this frame.
    void BeforeStep();

    std::uint64_t EventsSent() const { return sent_; }
    std::uint64_t Looks() const { return looks_; }  // snapshots taken so far
    bool Holding() const { return holding_; }
    // Lets go of the touch area at once (through the sink) when holding:
    // for a caller that stops calling BeforeStep.
    void LetGo();
    // Runs left by the dead-end notice's button, and by the give-up guard.
    int DeadEndsLeft() const { return deadEndsLeft_; }
    int GiveUps() const { return giveUps_; }

private:
    using Snapshot = game::GameView;  // what the player saw, and when
    void Look(Snapshot& s);           // fills `s` anew, keeping its buffers
    const Snapshot* Seen() const;     // the newest snapshot old enough to act on
    void Decide(const Snapshot& s);
    void DecideMainPage(const Snapshot& s);
    void DecideRun(const Snapshot& s);
    bool ObstacleWithin(const Snapshot& s, double from, double to);
    bool Noticed(float localX);  // whether the obstacle at this carrier-local x is seen (the profile's misses)
    double Late(double base);    // base plus the profile's random spread, in seconds
    float BeltSpeed(const Snapshot& s) const;

    // `delay`: seconds of game time from now before the event is sent (a late hand).
    void Send(host::PointerPhase phase, host::Vec2 at, std::uint64_t frame, double delay = 0);
    void Tap(host::Vec2 at, double delay = 0);
    void Drag(host::Vec2 from, host::Vec2 to);
    void Press(host::Vec2 at, double delay = 0);
    void Release(double delay = 0);

    game::GameFace face_;
    AutoplaySettings settings_;
    host::Random rng_;
    host::Random noise_;  // the profile's lateness and misses: apart, so a profile without them draws nothing
    PointerSink sink_;
    std::vector<Snapshot> seen_;   // oldest first
    std::vector<Snapshot> spare_;  // dropped snapshots, their buffers kept for the next look
    struct Planned {
        std::uint64_t frame;
        std::int64_t dueTicks;  // and not before this game time (real ticks)
        host::PointerEvent event;
    };
    std::deque<Planned> plan_;
    bool holding_ = false;
    host::Vec2 holdAt_;
    std::int64_t pressTicks_ = 0;        // real time the last press is (or was) sent
    std::uint64_t lastActionFrame_ = 0;  // a UI press waits to see this frame's outcome
    std::uint64_t sent_ = 0;
    std::uint64_t looks_ = 0;
    // Per main-page visit.
    bool visitDecided_ = false;
    bool watchVideo_ = false;
    std::int64_t goldBeforeVideo_ = -1;
    std::int64_t videoPressedTicks_ = -1;
    game::Screen lastScreen_ = game::Screen::Other;
    std::int64_t runStartTicks_ = 0;
    // A purchase tapped (group 0: none) with the gold at the tap, and the
    // last one the game refused (the gold did not go down).
    struct Purchase {
        int group = 0;
        std::string label;
        std::int64_t gold = -1;
    };
    Purchase buying_, refused_;
    int deadEndsLeft_ = 0;
    int giveUps_ = 0;
    std::int64_t nextTapTicks_ = 0;  // the tapping player's next tap
    struct Sighting {
        std::int32_t at;  // carrier-local x in hundredths
        bool noticed;
    };
    std::vector<Sighting> sightings_;  // this run's obstacles and whether the player sees them
};

}  // namespace autoplay
