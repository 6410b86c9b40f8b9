// The autoplay player: snapshots of the screen, decisions from old enough
// ones, and the pointer events they lead to.
#include "autoplay/autoplay.h"

#include <algorithm>
#include <cmath>

#include "data/data_center.h"
#include "framework/sys_convert.h"
#include "framework/value_forms.h"
#include "gameplay/cup_control.h"
#include "gameplay/hammer_control.h"
#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/systems/collider.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_text.h"
#include "ui/panel/main_page_panel.h"
#include "ui/panel/obj_group_grid_panel.h"

namespace autoplay {

namespace {

// The hammer's striking box spans x -0.25 .. 0.25; a little margin on both
// sides stands for a person's imprecise sense of "under the hammer".
constexpr float kZoneMin = -0.3f, kZoneMax = 0.3f;
// Pieces right of the screen's edge are not seen.
constexpr float kScreenRight = 2.85f;
// The hold a press needs before the hammer strikes (the touch area's press
// threshold), and a frame of slack on every prediction.
constexpr double kPressThreshold = 0.2;
constexpr double kSlack = 0.05;
// The hammer clips' lengths at speed 1 (fall, dwell, rise): a stroke takes
// their sum with each scaled by its gear factor.
constexpr float kFall = 0.3f, kDwell = 0.12f, kRise = 0.4f;
constexpr double kVideoWait = 2.0;

host::SceneObject* FindBelow(const host::SceneObject& root, std::string_view name) {
    for (host::SceneObject* c : root.Children()) {
        if (!c->ActiveInHierarchy()) continue;
        if (c->Name() == name) return c;
        if (host::SceneObject* deeper = FindBelow(*c, name)) return deeper;
    }
    return nullptr;
}

std::string TextOf(const host::SceneObject* o) {
    const host::Text* t = o != nullptr ? o->GetComponent<host::Text>() : nullptr;
    return t != nullptr ? t->GetText() : std::string();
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

double Seconds(std::int64_t ticks) { return static_cast<double>(ticks) * 1e-9; }

}  // namespace

Autoplay::Autoplay(host::World& world, AutoplaySettings settings)
    : world_(world),
      settings_(settings),
      rng_(settings.seed ^ 0xa076'1d64'78bd'642full),
      // In the order of Screens.
      screens_({"PopFullPanel", "PopUnFullPanel", "GamePanel", "TouchArea", "ConveyorEnity", "Hammer", "Cups",
                "MainPagePanel"}) {
    sink_ = [this](const host::PointerEvent& e) { world_.QueuePointer(e); };
}

Autoplay::Spot Autoplay::SpotOf(const host::SceneObject* o) const {
    Spot spot;
    if (o == nullptr || !o->ActiveInHierarchy()) return spot;
    const host::RectTransform* rt = host::RectTransform::Of(*o);
    const host::Canvas* canvas = o->GetComponentInParent<host::Canvas>();
    if (rt == nullptr || canvas == nullptr) return spot;
    spot.at = canvas->CanvasToScreen(rt->CanvasRect().Center());
    spot.ok = host::UiSystem::Of(world_).Router().TopmostAt(spot.at) == o;
    return spot;
}

void Autoplay::Look(Snapshot& s) {
    // The snapshot's buffers are kept from the one it replaces: looking allocates nothing once warm.
    std::vector<CardView> cards = std::move(s.cards);
    std::vector<PieceView> pieces = std::move(s.pieces);
    s = Snapshot{};
    cards.clear();
    pieces.clear();
    s.cards = std::move(cards);
    s.pieces = std::move(pieces);
    s.frame = world_.FrameCount();
    s.ticks = world_.RealTicks();
    host::UiSystem::Of(world_).Refresh();
    const data::DataCenter* dc = data::DataCenter::InstanceOrNull();
    screens_.Run(world_);
    if (host::SceneObject* win = screens_.Found(Screens::kWin)) {
        s.screen = Screen::Won;
        s.collect = SpotOf(FindBelow(*win, "CollectBtn"));
    } else if (host::SceneObject* loss = screens_.Found(Screens::kLoss)) {
        s.screen = Screen::Lost;
        s.cont = SpotOf(FindBelow(*loss, "ContinueBtn"));
    } else if (host::SceneObject* hud = screens_.Found(Screens::kHud)) {
        s.screen = Screen::Run;
        s.back = SpotOf(FindBelow(*hud, "BackBtn"));
        s.deadEnd = SpotOf(FindBelow(*hud, "DeadEndBtn"));  // found only while the notice shows
        if (host::SceneObject* touch = screens_.Found(Screens::kTouch)) {
            // A point in the lower part of the touch area, below the belt and the cups.
            const host::RectTransform* rt = host::RectTransform::Of(*touch);
            const host::Canvas* canvas = touch->GetComponentInParent<host::Canvas>();
            if (rt != nullptr && canvas != nullptr) {
                const host::Rect r = rt->CanvasRect();
                s.touch.at = canvas->CanvasToScreen({r.Center().x, r.min.y + 0.12f * r.Size().y});
                s.touch.ok = host::UiSystem::Of(world_).Router().TopmostAt(s.touch.at) == touch;
            }
        }
        if (host::SceneObject* carrier = screens_.Found(Screens::kCarrier)) {
            s.carrierX = carrier->Position().x;
            for (const host::SceneObject* p : carrier->Children()) {
                if (!p->ActiveInHierarchy()) continue;
                const host::BoxCollider* box = p->GetComponentInChildren<host::BoxCollider>();
                PieceView v;
                bool boxed = false;
                if (box != nullptr) {
                    // The world box once (WorldMin and WorldMax would each work it out again).
                    const host::OrientedBox b = box->WorldBox();
                    const host::Vec3 extent = b.Extent();
                    const float minX = (b.center - extent).x, maxX = (b.center + extent).x;
                    if (maxX > minX) {
                        v.minX = minX;
                        v.maxX = maxX;
                        boxed = true;
                    }
                }
                if (!boxed) {
                    const float x = p->Position().x;
                    v.minX = x - 0.2f;
                    v.maxX = x + 0.2f;
                }
                if (v.minX > kScreenRight) continue;
                if (p->Tag() == "zhangai") {
                    v.kind = Kind::Obstacle;
                } else if (p->Tag() == "objUsed") {
                    v.kind = Kind::Used;
                } else if (p->Name().rfind("muban", 0) == 0) {
                    v.kind = Kind::Board;
                }
                s.pieces.push_back(v);
            }
        }
        if (host::SceneObject* hammer = screens_.Found(Screens::kHammer)) {
            if (const auto* hc = hammer->GetComponent<gameplay::HammerControl>()) s.gear = hc->GearNum();
        }
        if (dc != nullptr && dc->GeaValue.size() >= 3) {
            s.strokeSeconds = kFall * dc->GeaValue[0] + kDwell * dc->GeaValue[1] + kRise * dc->GeaValue[2];
        }
        if (host::SceneObject* cups = screens_.Found(Screens::kCups)) {
            const gameplay::CupControl* current = nullptr;
            std::size_t index = 0;
            for (std::size_t i = 0; i < cups->ChildCount(); ++i) {
                const auto* c = cups->Child(i)->GetComponent<gameplay::CupControl>();
                if (c != nullptr && c->Enabled()) {
                    current = c;
                    index = i;
                }
            }
            if (current != nullptr) {
                s.hasCup = true;
                s.cupFull = current->CupPassCapt > 0 && current->pourNum >= current->CupPassCapt;
                s.cupLast = index + 1 == cups->ChildCount();
            }
        }
    } else if (host::SceneObject* page = screens_.Found(Screens::kMainPage)) {
        host::SceneObject* settings = FindBelow(*page, "SetPanel");
        s.screen = settings != nullptr ? Screen::Settings : Screen::MainPage;
        const auto* panel = page->GetComponent<My::UI::Panel::MainPagePanel>();
        s.settling = panel == nullptr || !panel->Started();
        if (settings != nullptr) s.setClose = SpotOf(FindBelow(*settings, "SetCloseBtn"));
        s.start = SpotOf(FindBelow(*page, "StartGameBtn"));
        s.video = SpotOf(FindBelow(*page, "AdBtn"));
        s.gold = AmountOf(TextOf(FindBelow(*page, "GoldTex")));
        const std::string level = TextOf(FindBelow(*page, "LevelTex"));
        if (level.rfind("Level ", 0) == 0) {
            try {
                s.shownLevel = fw::ParseInt(level.substr(6));
            } catch (const host::GameError&) {
                s.shownLevel = 0;
            }
        }
        host::SceneObject* list = FindBelow(*page, "ActSV");
        host::SceneObject* content = list != nullptr ? list->FindChild("Content") : nullptr;
        const host::RectTransform* listRect = list != nullptr ? host::RectTransform::Of(*list) : nullptr;
        const host::Canvas* canvas = page->GetComponentInParent<host::Canvas>();
        if (content != nullptr && listRect != nullptr && canvas != nullptr) {
            const host::Rect view = listRect->CanvasRect();
            s.listCentre.at = canvas->CanvasToScreen(view.Center());
            s.listCentre.ok = true;
            s.listHeight = canvas->CanvasToScreen(view.max).y - canvas->CanvasToScreen(view.min).y;
            for (const host::SceneObject* card : content->Children()) {
                const auto* grid = card->GetComponent<My::UI::Panel::ObjGroupGridPanel>();
                host::SceneObject* button = FindBelow(*card, "UpgExpeBtn");
                if (grid == nullptr || button == nullptr) continue;
                // A card made in the last frame shows its template's texts until its first frame.
                if (!grid->Started()) s.settling = true;
                CardView v;
                v.label = TextOf(FindBelow(*button, "UpgExpeLabel"));
                v.price = AmountOf(TextOf(FindBelow(*button, "UpgExpeText")));
                try {
                    v.group = fw::ParseInt(grid->objGrpId);
                } catch (const host::GameError&) {
                    v.group = 0;
                }
                v.current = grid->IsCurrentCard();
                const host::RectTransform* brt = host::RectTransform::Of(*button);
                if (brt != nullptr) {
                    const host::Vec2 c = brt->CanvasRect().Center();
                    v.below = c.y < view.min.y + 20;
                    if (view.Contains(c)) v.button = SpotOf(button);
                }
                s.cards.push_back(std::move(v));
            }
        }
    }
}

const Autoplay::Snapshot* Autoplay::Seen() const {
    const std::int64_t now = world_.RealTicks();
    const std::int64_t age = host::World::SecondsToTicks(settings_.reactionSeconds);
    for (auto it = seen_.rbegin(); it != seen_.rend(); ++it) {
        if (now - it->ticks >= age) return &*it;
    }
    return nullptr;
}

float Autoplay::BeltSpeed(const Snapshot& s) const {
    // The carrier's motion over the tenth of a second before the snapshot.
    const std::int64_t window = host::World::SecondsToTicks(0.1);
    for (const Snapshot& older : seen_) {
        if (older.screen != Screen::Run || s.ticks - older.ticks < window) continue;
        if (s.ticks - older.ticks > 3 * window) continue;
        const double dt = Seconds(s.ticks - older.ticks);
        const double v = (older.carrierX - s.carrierX) / dt;
        return static_cast<float>(std::clamp(v, 0.0, 10.0));
    }
    return 0;
}

bool Autoplay::ObstacleWithin(const Snapshot& s, double from, double to) const {
    const double elapsed = Seconds(world_.RealTicks() - s.ticks);
    const double v = BeltSpeed(s);
    const double near = v * (elapsed + from), far = v * (elapsed + to);
    for (const PieceView& p : s.pieces) {
        if (p.kind != Kind::Obstacle) continue;
        if (p.minX - far <= kZoneMax && p.maxX - near >= kZoneMin) return true;
    }
    return false;
}

void Autoplay::Send(host::PointerPhase phase, host::Vec2 at, std::uint64_t frame) {
    host::PointerEvent e;
    e.phase = phase;
    e.position = at;
    plan_.push_back({frame, e});
}

void Autoplay::Press(host::Vec2 at) {
    Send(host::PointerPhase::Down, at, world_.FrameCount());
    holding_ = true;
    holdAt_ = at;
}

void Autoplay::Release() {
    if (!holding_) return;
    Send(host::PointerPhase::Up, holdAt_, world_.FrameCount());
    holding_ = false;
}

void Autoplay::Tap(host::Vec2 at) {
    std::uint64_t f = world_.FrameCount();
    if (holding_) {
        Release();
        ++f;
    }
    Send(host::PointerPhase::Down, at, f);
    Send(host::PointerPhase::Up, at, f + 1);
    lastActionFrame_ = f + 1;
}

void Autoplay::Drag(host::Vec2 from, host::Vec2 to) {
    std::uint64_t f = world_.FrameCount();
    if (holding_) {
        Release();
        ++f;
    }
    constexpr int kSteps = 8;
    Send(host::PointerPhase::Down, from, f);
    for (int i = 1; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        Send(host::PointerPhase::Move, from + (to - from) * t, f + static_cast<std::uint64_t>(i));
    }
    Send(host::PointerPhase::Up, to, f + kSteps + 1);
    lastActionFrame_ = f + kSteps + 1;
}

void Autoplay::BeforeStep() {
    // A millisecond of slack, so steps of a fraction of the interval do not drift past it.
    const std::int64_t interval = host::World::SecondsToTicks(settings_.lookSeconds) - 1'000'000;
    if (seen_.empty() || world_.RealTicks() - seen_.back().ticks >= interval) {
        Snapshot next;
        if (!spare_.empty()) {
            next = std::move(spare_.back());
            spare_.pop_back();
        }
        Look(next);
        ++looks_;
        seen_.push_back(std::move(next));
        // Keep a second of history (the belt speed looks back from the snapshot acted on).
        // A vector, not a deque: erasing at the front moves the snapshots'
        // buffers along instead of freeing them, and the deque's blocks of
        // two snapshots would be allocated anew every other look.
        const std::int64_t keep = host::World::SecondsToTicks(1.0);
        std::size_t drop = 0;
        while (seen_.size() - drop > 2 && seen_.back().ticks - seen_[drop].ticks > keep) {
            spare_.push_back(std::move(seen_[drop]));
            ++drop;
        }
        seen_.erase(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(drop));
    }

    if (plan_.empty()) {
        if (const Snapshot* s = Seen()) Decide(*s);
    }
    while (!plan_.empty() && plan_.front().frame <= world_.FrameCount()) {
        sink_(plan_.front().event);
        ++sent_;
        plan_.pop_front();
    }
}

void Autoplay::Decide(const Snapshot& s) {
    if (s.screen != lastScreen_) {
        if (s.screen == Screen::MainPage) {
            visitDecided_ = false;
            videoPressedTicks_ = -1;
        }
        if (s.screen == Screen::Run) runStartTicks_ = s.ticks;
        lastScreen_ = s.screen;
    }
    if (s.screen == Screen::Run) {
        DecideRun(s);
        return;
    }
    // Anything but the run: let go first, and act on what a press led to
    // only once it is seen.
    if (holding_) {
        Release();
        return;
    }
    if (s.frame <= lastActionFrame_) return;
    switch (s.screen) {
        case Screen::Won:
            if (s.collect.ok) Tap(s.collect.at);
            break;
        case Screen::Lost:
            if (s.cont.ok) Tap(s.cont.at);
            break;
        case Screen::Settings:
            if (s.setClose.ok) Tap(s.setClose.at);
            break;
        case Screen::MainPage: DecideMainPage(s); break;
        default: break;
    }
}

void Autoplay::DecideMainPage(const Snapshot& s) {
    if (s.settling) return;
    if (!visitDecided_) {
        visitDecided_ = true;
        watchVideo_ = rng_.Value() < settings_.videoChance;
    }
    // A purchase: the current group's next upgrade, or (once it is maxed) the
    // unlock of the group that belongs to the shown level, which keeps it.
    const CardView* want = nullptr;
    const CardView* current = nullptr;
    for (const CardView& c : s.cards) {
        if (c.current) current = &c;
    }
    if (current != nullptr && current->label == "Upgrade" && current->price >= 0 && s.gold >= current->price) {
        want = current;
    } else if (current != nullptr && current->label == "Max") {
        for (const CardView& c : s.cards) {
            if (c.label == "Unlock" && c.group - 9 == s.shownLevel && c.price >= 0 && s.gold >= c.price) want = &c;
        }
    }
    if (want != nullptr) {
        if (want->button.ok) {
            Tap(want->button.at);
            return;
        }
        if (s.listCentre.ok) {
            // Drag the list up (or down, for a card above the view) by a third of its height.
            const float d = s.listHeight / 3 * (want->below ? 1.0f : -1.0f);
            Drag(s.listCentre.at - host::Vec2{0, d / 2}, s.listCentre.at + host::Vec2{0, d / 2});
            return;
        }
    }
    if (watchVideo_) {
        if (videoPressedTicks_ < 0 && s.video.ok) {
            videoPressedTicks_ = world_.RealTicks();
            goldBeforeVideo_ = s.gold;
            Tap(s.video.at);
            return;
        }
        if (videoPressedTicks_ >= 0 && s.gold == goldBeforeVideo_ &&
            Seconds(world_.RealTicks() - videoPressedTicks_) < kVideoWait) {
            return;  // waits for the reward
        }
    }
    if (s.start.ok) Tap(s.start.at);
}

void Autoplay::DecideRun(const Snapshot& s) {
    if (s.deadEnd.ok) {
        // The HUD says the run cannot be won any more: leave by its button.
        if (s.frame > lastActionFrame_) {
            Tap(s.deadEnd.at);
            ++deadEndsLeft_;
        }
        return;
    }
    if (!s.touch.ok) return;
    if (Seconds(s.ticks - runStartTicks_) > kGiveUpSeconds) {
        if (s.back.ok && s.frame > lastActionFrame_) {
            Tap(s.back.at);
            ++giveUps_;
        }
        return;
    }
    const double stroke = s.strokeSeconds;
    if (holding_) {
        if (ObstacleWithin(s, 0, stroke + kSlack)) Release();
        return;
    }
    if (!ObstacleWithin(s, 0, kPressThreshold + stroke + 2 * kSlack)) {
        Press(s.touch.at);
        return;
    }
    if (s.cupFull && !s.cupLast && s.frame > lastActionFrame_) Tap(s.touch.at);
}

}  // namespace autoplay
