// The game's face: the view read from the scene and the data center, and
// the commands turned into the player's own input.
#include "game/face.h"

#include <algorithm>

#include "data/data_center.h"
#include "framework/sys_convert.h"
#include "framework/value_forms.h"
#include "gameplay/cup_control.h"
#include "gameplay/cups_ctr_manager.h"
#include "gameplay/hammer_control.h"
#include "host/audio/audio.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/io/app.h"
#include "host/systems/collider.h"
#include "host/ui/button.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_text.h"
#include "ui/panel/game_panel.h"
#include "ui/panel/main_page_panel.h"
#include "ui/panel/obj_group_grid_panel.h"

namespace game {

namespace {

// Pieces right of the screen's edge are not seen.
constexpr float kScreenRight = 2.85f;
// The hammer clips' lengths at speed 1 (fall, dwell, rise): a stroke takes
// their sum with each scaled by its gear factor.
constexpr float kFall = 0.3f, kDwell = 0.12f, kRise = 0.4f;
// The falling hammer drops 1.2 below its rest; its box meets a piece's trigger
// after about 1.0 of that, so a stroke can touch a piece from about four
// fifths of its fall on.
constexpr float kReach = 0.8f;

const std::string& TextOf(const host::SceneObject* o) {
    static const std::string kNone;
    const host::Text* t = o != nullptr ? o->GetComponent<host::Text>() : nullptr;
    return t != nullptr ? t->GetText() : kNone;
}

host::SceneObject* Below(host::SceneObject* o, std::string_view name) {
    return o != nullptr ? o->FindActiveDescendant(name) : nullptr;
}

// A shown amount ("1.23k"), or -1 when the text is not one.
std::int64_t AmountOf(const std::string& text) {
    if (text.empty()) return -1;
    try {
        return fw::SysConvert::StrToNum(text);
    } catch (const host::GameError&) {
        return -1;
    }
}

// A group key or level id as its number, or 0 when it is none.
int NumberOf(const std::string& text) {
    try {
        return fw::ParseInt(text);
    } catch (const host::GameError&) {
        return 0;
    }
}

bool ClickButton(host::SceneObject* o) {
    host::Button* b = o != nullptr ? o->GetComponent<host::Button>() : nullptr;
    if (b == nullptr || !b->IsActiveAndEnabled() || !b->Interactable()) return false;
    b->Click();
    return true;
}

}  // namespace

const char* ScreenName(Screen screen) {
    switch (screen) {
        case Screen::MainPage: return "main";
        case Screen::Settings: return "settings";
        case Screen::Run: return "run";
        case Screen::Won: return "won";
        case Screen::Lost: return "lost";
        case Screen::Other: break;
    }
    return "other";
}

GameFace::GameFace(host::World& world)
    : world_(world),
      // In the order of the enum in face.h.
      search_({"PopFullPanel", "PopUnFullPanel", "GamePanel", "TouchArea", "ConveyorEnity", "Hammer", "Cups",
               "MainPagePanel"}),
      screens_({"PopFullPanel", "PopUnFullPanel", "GamePanel", "MainPagePanel", "ConveyorEnity"}) {}

std::uint64_t GameFace::Frame() const { return world_.FrameCount(); }
std::int64_t GameFace::RealTicks() const { return world_.RealTicks(); }

Spot GameFace::SpotOf(const host::SceneObject* o) const {
    Spot spot;
    if (o == nullptr || !o->ActiveInHierarchy()) return spot;
    const host::RectTransform* rt = host::RectTransform::Of(*o);
    const host::Canvas* canvas = o->GetComponentInParent<host::Canvas>();
    if (rt == nullptr || canvas == nullptr) return spot;
    spot.at = canvas->CanvasToScreen(rt->CanvasRect().Center());
    spot.ok = host::UiSystem::Of(world_).Router().TopmostAt(spot.at) == o;
    return spot;
}

void GameFace::Read(GameView& v) {
    // The view's buffers are kept from the last read: reading allocates nothing once warm.
    std::vector<CardView> cards = std::move(v.cards);
    std::vector<PieceView> pieces = std::move(v.pieces);
    v = GameView{};
    cards.clear();
    pieces.clear();
    v.cards = std::move(cards);
    v.pieces = std::move(pieces);
    host::UiSystem::Of(world_).Refresh();
    ReadScreen(v, true);
}

void GameFace::ReadBrief(GameView& v) {
    v.cards.clear();
    v.pieces.clear();
    ReadScreen(v, false);
}

void GameFace::ReadScreen(GameView& v, bool detailed) {
    v.frame = world_.FrameCount();
    v.ticks = world_.RealTicks();
    v.gameTicks = world_.GameTicks();
    v.paused = paused_;
    v.soundOn = host::Audio::SoundOn();
    v.saveFault = saveFault_ ? &*saveFault_ : nullptr;
    if (const data::DataCenter* dc = data::DataCenter::InstanceOrNull()) {
        v.gold = dc->Gold;
        v.level = NumberOf(dc->SceneId);
        v.shownLevel = dc->ShowId;
        v.group = NumberOf(dc->ObjGrpID);
        v.upgrade = NumberOf(dc->ObjGrpUpgNum);
        v.unsaved = dc->WriteFault();
        v.unsavedGold = v.unsaved != nullptr ? dc->UnsavedEarnings() : 0;
    } else {
        v.unsaved = nullptr;
        v.unsavedGold = 0;
        v.gold = -1;
        v.level = v.shownLevel = v.group = v.upgrade = 0;
    }
    NamedSearch& search = detailed ? search_ : screens_;
    search.Run(world_);
    const std::size_t mainPage = detailed ? std::size_t{kMainPage} : kScreensMainPage;
    v.screen = Screen::Other;
    v.cannotBeWon = false;  // a brief read keeps the view: nothing of the last run may stay
    v.piecesLeft = 0;
    if (const host::SceneObject* carrier = search.Found(kCarrier)) {
        for (const host::SceneObject* piece : carrier->Children()) {
            if (piece->ActiveSelf() && piece->CompareTag("Untagged")) ++v.piecesLeft;
        }
    }
    if (host::SceneObject* win = search.Found(kWin)) {
        v.screen = Screen::Won;
        if (detailed) v.collect = SpotOf(Below(win, "CollectBtn"));
    } else if (host::SceneObject* loss = search.Found(kLoss)) {
        v.screen = Screen::Lost;
        if (detailed) v.cont = SpotOf(Below(loss, "ContinueBtn"));
    } else if (host::SceneObject* hud = search.Found(kHud)) {
        v.screen = Screen::Run;
        if (const auto* panel = hud->GetComponent<My::UI::Panel::GamePanel>()) {
            v.cannotBeWon = panel->ShowsRunCannotBeWon();
        }
        if (detailed) {
            v.back = SpotOf(Below(hud, "BackBtn"));
            v.leave = SpotOf(Below(hud, "DeadEndBtn"));  // found only while the notice shows
        }
    } else if (host::SceneObject* page = search.Found(mainPage)) {
        v.screen = Below(page, "SetPanel") != nullptr ? Screen::Settings : Screen::MainPage;
        if (detailed) ReadMainPage(v, *page);
    }
    if (detailed && (v.screen == Screen::Won || v.screen == Screen::Lost || v.screen == Screen::Run)) ReadRun(v);
    // The last run's result, from the screens this face has seen.
    if (v.screen != lastScreen_) {
        if (v.screen == Screen::Won) lastResult_ = RunResult::Won;
        if (v.screen == Screen::Lost) lastResult_ = RunResult::Lost;
        if (lastScreen_ == Screen::Run && (v.screen == Screen::MainPage || v.screen == Screen::Settings)) {
            lastResult_ = RunResult::Left;
        }
        lastScreen_ = v.screen;
    }
    v.lastResult = lastResult_;
}

void GameFace::ReadRun(GameView& v) {
    if (host::SceneObject* touch = search_.Found(kTouch)) {
        // A point in the lower part of the touch area, below the belt and the cups.
        const host::RectTransform* rt = host::RectTransform::Of(*touch);
        const host::Canvas* canvas = touch->GetComponentInParent<host::Canvas>();
        if (rt != nullptr && canvas != nullptr) {
            const host::Rect r = rt->CanvasRect();
            v.touch.at = canvas->CanvasToScreen({r.Center().x, r.min.y + 0.12f * r.Size().y});
            v.touch.ok = host::UiSystem::Of(world_).Router().TopmostAt(v.touch.at) == touch;
        }
    }
    if (host::SceneObject* carrier = search_.Found(kCarrier)) {
        v.carrierX = carrier->Position().x;
        for (const host::SceneObject* p : carrier->Children()) {
            if (!p->ActiveInHierarchy()) continue;
            // The piece's extent along the belt is every box the hammer can
            // touch on its "_base" child (the body, the trigger, the box the
            // spawner gives a gap piece), not only the first one.
            PieceView pv;
            pv.x = p->Position().x;
            bool boxed = false;
            for (const host::SceneObject* part : p->Children()) {
                for (const auto& c : part->Components()) {
                    const auto* box = dynamic_cast<const host::BoxCollider*>(c.get());
                    if (box == nullptr) continue;
                    // The world box once (WorldMin and WorldMax would each work it out again).
                    const host::OrientedBox b = box->WorldBox();
                    const host::Vec3 extent = b.Extent();
                    const float minX = (b.center - extent).x, maxX = (b.center + extent).x;
                    if (!(maxX > minX)) continue;
                    pv.minX = boxed ? std::min(pv.minX, minX) : minX;
                    pv.maxX = boxed ? std::max(pv.maxX, maxX) : maxX;
                    boxed = true;
                }
            }
            if (!boxed) {
                pv.minX = pv.x - 0.2f;
                pv.maxX = pv.x + 0.2f;
            }
            if (pv.minX > kScreenRight) continue;
            if (p->Tag() == "zhangai") {
                pv.kind = PieceKind::Obstacle;
            } else if (p->Tag() == "objUsed") {
                pv.kind = PieceKind::Used;
            } else if (p->Name().rfind("muban", 0) == 0) {
                pv.kind = PieceKind::Board;
            }
            v.pieces.push_back(pv);
        }
    }
    if (host::SceneObject* hammer = search_.Found(kHammer)) {
        if (const auto* hc = hammer->GetComponent<gameplay::HammerControl>()) {
            v.gear = hc->GearNum();
            const host::SceneObject* splash = hc->BoLangAniObj.get();
            v.hitShows = splash != nullptr && splash->ActiveInHierarchy();
        }
    }
    const data::DataCenter* dc = data::DataCenter::InstanceOrNull();
    if (dc != nullptr && dc->GeaValue.size() >= 3) {
        v.strokeSeconds = kFall * dc->GeaValue[0] + kDwell * dc->GeaValue[1] + kRise * dc->GeaValue[2];
        v.reachSeconds = kReach * kFall * dc->GeaValue[0];
    }
    if (host::SceneObject* cups = search_.Found(kCups)) {
        if (const auto* manager = cups->GetComponent<gameplay::CupsCtrManager>()) {
            const host::SceneObject* effect = manager->FullAniObj.get();
            v.cupFullShows = effect != nullptr && effect->ActiveInHierarchy();
        }
        const gameplay::CupControl* current = nullptr;
        std::size_t index = 0;
        for (std::size_t i = 0; i < cups->ChildCount(); ++i) {
            const auto* c = cups->Child(i)->GetComponent<gameplay::CupControl>();
            if (c == nullptr) continue;
            if (c->Enabled()) {
                current = c;
                index = i;
            }
            if (c->pourNum > 0) {
                // As the cup shows its juice: pours over the pass capacity.
                v.cupsFilled +=
                    c->CupPassCapt > 0 ? static_cast<double>(c->pourNum) / static_cast<double>(c->CupPassCapt) : 1.0;
            }
        }
        v.cupCount = static_cast<int>(cups->ChildCount());
        if (current != nullptr) {
            v.hasCup = true;
            v.cupIndex = static_cast<int>(index);
            v.cupFill = current->pourNum;
            v.cupCapacity = current->CupPassCapt;
        }
    }
}

void GameFace::ReadMainPage(GameView& v, host::SceneObject& page) {
    host::SceneObject* settings = Below(&page, "SetPanel");
    const auto* panel = page.GetComponent<My::UI::Panel::MainPagePanel>();
    v.settling = panel == nullptr || !panel->Started();
    if (settings != nullptr) v.setClose = SpotOf(Below(settings, "SetCloseBtn"));
    v.start = SpotOf(Below(&page, "StartGameBtn"));
    v.video = SpotOf(Below(&page, "AdBtn"));
    v.shownGold = AmountOf(TextOf(Below(&page, "GoldTex")));
    host::SceneObject* list = Below(&page, "ActSV");
    host::SceneObject* content = list != nullptr ? list->FindChild("Content") : nullptr;
    const host::RectTransform* listRect = list != nullptr ? host::RectTransform::Of(*list) : nullptr;
    const host::Canvas* canvas = page.GetComponentInParent<host::Canvas>();
    if (content == nullptr || listRect == nullptr || canvas == nullptr) return;
    const host::Rect view = listRect->CanvasRect();
    v.listCentre.at = canvas->CanvasToScreen(view.Center());
    v.listCentre.ok = true;
    v.listHeight = canvas->CanvasToScreen(view.max).y - canvas->CanvasToScreen(view.min).y;
    for (const host::SceneObject* card : content->Children()) {
        const auto* grid = card->GetComponent<My::UI::Panel::ObjGroupGridPanel>();
        host::SceneObject* button = card->FindActiveDescendant("UpgExpeBtn");
        if (grid == nullptr || button == nullptr) continue;
        // A card made in the last frame shows its template's texts until its first frame.
        if (!grid->Started()) v.settling = true;
        CardView c;
        c.label = TextOf(Below(button, "UpgExpeLabel"));
        c.price = AmountOf(TextOf(Below(button, "UpgExpeText")));
        c.group = NumberOf(grid->objGrpId);
        c.current = grid->IsCurrentCard();
        const host::RectTransform* brt = host::RectTransform::Of(*button);
        if (brt != nullptr) {
            const host::Vec2 centre = brt->CanvasRect().Center();
            c.below = centre.y < view.min.y + 20;
            if (view.Contains(centre)) c.button = SpotOf(button);
        }
        v.cards.push_back(std::move(c));
    }
}

void GameFace::Pointer(const host::PointerEvent& event) { world_.PointerInput().Queue(event); }

void GameFace::PointerFromTop(host::PointerPhase phase, host::Vec2 fromTop) {
    world_.PointerInput().Queue(host::PointerFromTop(phase, fromTop, host::UiSystem::Of(world_).ScreenSize().y));
}

bool GameFace::Back() {
    // The HUD first, even under a result popup: its back button is what the key means there.
    screens_.Run(world_);
    if (host::SceneObject* hud = screens_.Found(kHud)) return ClickButton(Below(hud, "BackBtn"));
    if (host::SceneObject* main = screens_.Found(kScreensMainPage)) {
        if (Below(main, "SetPanel") != nullptr) return ClickButton(Below(main, "SetCloseBtn"));
    }
    return false;
}

bool GameFace::ResetProgress() {
    if (!onReset_) {
        host::log::Error("reset progress: no save fault to reset");
        return false;
    }
    return onReset_();
}

void GameFace::Pause(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    host::app::SetAudioPaused(paused);
    world_.NotifyAppPause(paused);
}

}  // namespace game
