// The game's one face for its front ends: a read-only view of a running game
// (GameView, filled by GameFace::Read) and the few commands a player has
// (the pointer, the back key, resetting progress, pausing). The window, the
// headless run, the page's front end and its status, the level report and
// the autoplay read the game through this face only; none of them looks up
// panels, buttons or components by name.
//
//   game::GameFace face(world);
//   game::GameView view;               // keep it: its buffers are reused
//   face.Read(view);
//   if (view.screen == game::Screen::MainPage && view.start.ok) face.Pointer(...);
//
// What the view holds comes in two kinds. What a person sees on screen: the
// screen shown, the buttons' spots, the texts of the main page (the shown
// gold "4.3k", the cards' labels and prices), the gear the HUD shows, the
// pieces on the belt with their kind and box, the cup row. And the real
// figures behind the rounded texts: the gold, the level, the current cup's
// fill and pass capacity. A player that should act as a person does (the
// autoplay) names the real figures it reads.
// Screen changes fade (host/ui/ui_transition.h), but the view reports the
// new screen, its spots and texts from the change's first frame: the panel
// that leaves is gone at once (only its picture fades), the one that comes in
// takes input while it fades in, so what the view says can be pressed is
// what a person's tap would reach.
// Rule for callers: Read allocates nothing once the view's buffers have held
// a main page and a full belt; the save fault's pointer holds until the next
// SetSaveFault. Commands act as the player's own input would: Back clicks
// the button a back key means, Pointer queues an event for the next frame.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/save_fault.h"
#include "game/named_search.h"
#include "host/core/math.h"
#include "host/systems/input.h"

namespace host {
class World;
class SceneObject;
}  // namespace host

namespace game {

enum class Screen : std::uint8_t {
    Other,     // none of the below (the scene is loading, the save fault screen)
    MainPage,  // the main page with its card list
    Settings,  // the main page with the settings sub-panel open
    Run,       // the level HUD: a level run is under way
    Won,       // the win popup
    Lost,      // the loss popup
};
// "other", "main", "settings", "run", "won", "lost": the page's status names.
const char* ScreenName(Screen screen);

// How the last level run ended (None before the first one has ended).
enum class RunResult : std::uint8_t { None, Won, Lost, Left };

enum class PieceKind : std::uint8_t { Fruit, Board, Obstacle, Used };

struct PieceView {
    float minX = 0, maxX = 0;  // the piece's boxes along the belt (all the hammer can touch), world units
    float x = 0;               // the piece's own place along the belt
    PieceKind kind = PieceKind::Fruit;
};

// A button or area on screen: its centre in the world's pointer coordinates
// (the UI screen's pixels, y up), `ok` when it is shown and topmost there.
struct Spot {
    bool ok = false;
    host::Vec2 at;
};

// One card of the main page's list, as it shows.
struct CardView {
    Spot button;
    bool below = false;       // its button is under the list's visible part
    std::string label;        // "Upgrade", "Max", "Unlock"
    std::int64_t price = -1;  // the shown price read back ("4.3k" is 4300); -1 when none shows
    int group = 0;            // the card's object group
    bool current = false;     // the player's current group
};

struct GameView {
    std::uint64_t frame = 0;     // frames run when the view was read
    std::int64_t ticks = 0;      // real time then, in nanosecond ticks
    std::int64_t gameTicks = 0;  // game time then
    Screen screen = Screen::Other;
    bool settling = false;  // the main page or a card has not had its first frame: texts not yet set
    RunResult lastResult = RunResult::None;
    bool paused = false;  // by the Pause command
    bool soundOn = true;  // the settings' sound switch

    // Real figures of the player (the data center's); -1 / 0 while no data center is published.
    std::int64_t gold = -1;
    int level = 0;       // the saved level
    int shownLevel = 0;  // the level number the game shows
    int group = 0;       // the current object group
    int upgrade = 0;     // its upgrade number

    // The main page.
    std::int64_t shownGold = -1;  // the gold text read back ("4.3k" is 4300); -1 when none shows
    Spot start, video, setClose;
    std::vector<CardView> cards;
    Spot listCentre;
    float listHeight = 0;  // the list's visible height in pointer pixels

    // The result popups and the HUD.
    Spot collect, cont, back;
    // The run cannot be won any more: the HUD's notice shows, with its one
    // button (leave) that leaves exactly as back does.
    bool cannotBeWon = false;
    Spot leave;
    // Fruit and boards on the belt not yet crushed, also those not yet on
    // screen (the count the HUD's readout shows as pieces left).
    int piecesLeft = 0;
    Spot touch;  // a point in the lower part of the touch area, below the belt and the cups

    // The level run: the belt, the hammer and the cups.
    float carrierX = 0;             // the carrier's position along the belt
    std::vector<PieceView> pieces;  // on the belt and not right of the screen's edge
    int gear = 1;
    float strokeSeconds = 1;         // one stroke of the hammer at the current gear's factors
    float reachSeconds = 0.8f;       // from a stroke's start until the falling hammer can first touch a piece
    bool hitShows = false;           // the splash of an obstacle hit plays under the hammer
    bool hasCup = false;             // a current cup exists
    int cupIndex = 0, cupCount = 0;  // the current cup's place in the row, and the row's length
    std::int64_t cupFill = 0;        // the current cup's pours (real figure)
    std::int64_t cupCapacity = 0;    // its pass capacity (real figure)
    bool CupFull() const { return hasCup && cupCapacity > 0 && cupFill >= cupCapacity; }
    bool CupLast() const { return hasCup && cupIndex + 1 == cupCount; }
    double cupsFilled = 0;      // the row's fill: each cup's pours over its pass capacity, summed
    bool cupFullShows = false;  // the effect of a cup that has just filled plays

    // The save file that stopped the start, if any (file, kind, message).
    const data::SaveFault* saveFault = nullptr;
    // Progress that cannot be saved: the last write that failed (file, kind
    // WriteFailed, message), while the data center keeps what it could not
    // write; the main page's notice says so. Null while everything is saved.
    // The pointer holds until the next progress change or refresh.
    const data::SaveFault* unsaved = nullptr;
    std::int64_t unsavedGold = 0;  // gold earned that only memory holds (see DataCenter::UnsavedEarnings)
};

class GameFace {
public:
    explicit GameFace(host::World& world);

    // Fills `view` anew, keeping its buffers.
    void Read(GameView& view);
    // Only the times, the screen, the last result, the player's figures and
    // the run's two counts (cannotBeWon, piecesLeft; no spots, cards, pieces
    // or cups): for watchers that look every frame.
    void ReadBrief(GameView& view);
    host::World& World() const { return world_; }
    std::uint64_t Frame() const;
    std::int64_t RealTicks() const;

    // --- commands --------------------------------------------------------
    // The primary pointer in the world's pointer coordinates (y up), for the next frame.
    void Pointer(const host::PointerEvent& event);
    // The same from a front end's screen: x right, y down from the top-left
    // corner of the UI screen (the window's game area, the page's canvas).
    void PointerFromTop(host::PointerPhase phase, host::Vec2 fromTop);
    // The back key: during a level run the HUD's back button; on the main
    // page with the settings sub-panel open, its close button; nothing
    // else. Clicks the button as a tap would (when interactable); false when
    // nothing took the key.
    bool Back();
    // Moves the faulty save aside and starts anew (what the save fault
    // screen's button does); false with one error line when it cannot.
    bool ResetProgress();
    // The app going to the background (true) and back: sound paused, every
    // component told (OnAppPause). A repeat of the current state does nothing.
    void Pause(bool paused);

    // --- for the session that runs the game --------------------------------
    void SetSaveFault(std::optional<data::SaveFault> fault) { saveFault_ = std::move(fault); }
    const std::optional<data::SaveFault>& SaveFault() const { return saveFault_; }
    void SetResetHandler(std::function<bool()> handler) { onReset_ = std::move(handler); }

private:
    // The objects a view starts from (search_'s names, in this order); a
    // brief read's screens_ has the first three and the carrier at the same
    // places, and the main page at its own.
    enum : std::size_t { kWin, kLoss, kHud, kTouch, kCarrier, kHammer, kCups, kMainPage };
    static constexpr std::size_t kScreensMainPage = 3;  // the main page's place in screens_
    Spot SpotOf(const host::SceneObject* o) const;
    void ReadScreen(GameView& v, bool detailed);
    void ReadRun(GameView& v);
    void ReadMainPage(GameView& v, host::SceneObject& page);

    host::World& world_;
    NamedSearch search_;
    NamedSearch screens_;  // the screens and the carrier: all a brief read needs
    Screen lastScreen_ = Screen::Other;
    RunResult lastResult_ = RunResult::None;
    bool paused_ = false;
    std::optional<data::SaveFault> saveFault_;
    std::function<bool()> onReset_;
};

}  // namespace game
