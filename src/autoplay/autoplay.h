// The autoplay player: plays the game as a person would, only through
// pointer events at screen positions taken from the elements' rects (the
// touch area, the panels' buttons, the cards of the main page's list), and
// no faster than a person reacts: every decision is made from a snapshot of
// the screen at least `reactionSeconds` old (150 ms by default), extrapolated
// where a person would anticipate (the belt moves at a steady speed). It
// takes a snapshot every `lookSeconds` (50 ms by default), not every frame:
// a person does not take in each frame apart, and a look (a walk of the
// scene, the belt's pieces' boxes, hit tests) costs a good part of a frame.
//
//   autoplay::Autoplay player(world, {.seed = 7});
//   while (...) { player.BeforeStep(); world.Step(1.0 / 60); }
//
// What it does: on the main page it buys the upgrade of its group's card
// when its gold covers the shown price (an unlock only when the current
// card is maxed and the unlock keeps the level), now and then watches the
// rewarded video, then presses start. During a level run it holds the touch
// area while no obstacle ("zhangai") will come under the hammer within a
// stroke, lets go before one does, taps to swap a full cup while it is not
// holding, collects the winnings on the win popup and continues on the loss
// popup, and leaves a run that cannot be won any more by the HUD's notice
// button as soon as the notice shows. A run that has not ended after
// kGiveUpSeconds is left by the HUD's back button: a guard only, counted
// (GiveUps), which no shipped level should ever reach.
// Rule for callers: call BeforeStep once before every World::Step; the
// player queues its events for that step through the sink (default:
// World::QueuePointer), and never touches the game any other way.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "autoplay/named_search.h"
#include "host/core/math.h"
#include "host/core/random.h"
#include "host/systems/input.h"

namespace host {
class World;
class SceneObject;
}  // namespace host

namespace autoplay {

struct AutoplaySettings {
    std::uint64_t seed = 1;         // the player's own choices (the video), not the world's
    double reactionSeconds = 0.15;  // age of the snapshot decisions are made from
    double lookSeconds = 0.05;      // time between two snapshots (0: one every frame)
    float videoChance = 0.25f;      // chance per main-page visit to watch the rewarded video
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
    // Runs left by the dead-end notice's button, and by the give-up guard.
    int DeadEndsLeft() const { return deadEndsLeft_; }
    int GiveUps() const { return giveUps_; }

private:
    enum class Screen { None, MainPage, Settings, Run, Won, Lost };
    enum class Kind { Fruit, Board, Obstacle, Used };
    struct PieceView {
        float minX = 0, maxX = 0;
        Kind kind = Kind::Fruit;
    };
    struct Spot {
        bool ok = false;  // on screen and the topmost element there
        host::Vec2 at;
    };
    struct CardView {
        Spot button;
        bool below = false;  // under the list's visible part
        std::string label;   // "Upgrade", "Max", "Unlock"
        std::int64_t price = -1;
        int group = 0;
        bool current = false;
    };
    struct Snapshot {
        std::uint64_t frame = 0;
        std::int64_t ticks = 0;
        Screen screen = Screen::None;
        bool settling = false;  // the page or a card has not had its first frame: its texts are not yet set
        std::int64_t gold = -1;
        int shownLevel = 0;
        Spot start, video, setClose, collect, cont, back, touch, deadEnd;
        std::vector<CardView> cards;
        Spot listCentre;
        float listHeight = 0;
        float carrierX = 0;
        std::vector<PieceView> pieces;
        int gear = 1;
        float strokeSeconds = 1;
        bool hasCup = false, cupFull = false, cupLast = false;
    };

    // The objects a snapshot starts from (screens_'s names, in this order).
    struct Screens {
        enum : std::size_t { kWin, kLoss, kHud, kTouch, kCarrier, kHammer, kCups, kMainPage };
    };
    void Look(Snapshot& s);        // fills `s` anew, keeping its buffers
    const Snapshot* Seen() const;  // the newest snapshot old enough to act on
    void Decide(const Snapshot& s);
    void DecideMainPage(const Snapshot& s);
    void DecideRun(const Snapshot& s);
    bool ObstacleWithin(const Snapshot& s, double from, double to) const;
    float BeltSpeed(const Snapshot& s) const;

    void Send(host::PointerPhase phase, host::Vec2 at, std::uint64_t frame);
    void Tap(host::Vec2 at);
    void Drag(host::Vec2 from, host::Vec2 to);
    void Press(host::Vec2 at);
    void Release();
    Spot SpotOf(const host::SceneObject* o) const;

    host::World& world_;
    AutoplaySettings settings_;
    host::Random rng_;
    PointerSink sink_;
    std::vector<Snapshot> seen_;   // oldest first
    std::vector<Snapshot> spare_;  // dropped snapshots, their buffers kept for the next look
    NamedSearch screens_;
    struct Planned {
        std::uint64_t frame;
        host::PointerEvent event;
    };
    std::deque<Planned> plan_;
    bool holding_ = false;
    host::Vec2 holdAt_;
    std::uint64_t lastActionFrame_ = 0;  // a UI press waits to see this frame's outcome
    std::uint64_t sent_ = 0;
    std::uint64_t looks_ = 0;
    // Per main-page visit.
    bool visitDecided_ = false;
    bool watchVideo_ = false;
    std::int64_t goldBeforeVideo_ = -1;
    std::int64_t videoPressedTicks_ = -1;
    Screen lastScreen_ = Screen::None;
    std::int64_t runStartTicks_ = 0;
    int deadEndsLeft_ = 0;
    int giveUps_ = 0;
};

}  // namespace autoplay
