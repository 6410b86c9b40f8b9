// The autoplay player: snapshots of the screen, decisions from old enough
// ones, and the pointer events they lead to.
#include "autoplay/autoplay.h"

#include <algorithm>
#include <cmath>

#include "host/core/world.h"

namespace autoplay {

namespace {

// The hammer's striking box spans x -0.25 .. 0.25; a little margin on both
// sides stands for a person's imprecise sense of "under the hammer".
constexpr float kZoneMin = -0.3f, kZoneMax = 0.3f;
// The hold a press needs before the hammer strikes (the touch area's press
// threshold), and a frame of slack on every prediction.
constexpr double kPressThreshold = 0.2;
constexpr double kSlack = 0.05;
constexpr double kVideoWait = 2.0;

double Seconds(std::int64_t ticks) { return static_cast<double>(ticks) * 1e-9; }

}  // namespace

Autoplay::Autoplay(host::World& world, AutoplaySettings settings)
    : face_(world),
      settings_(settings),
      rng_(settings.seed ^ 0xa076'1d64'78bd'642full),
      noise_(settings.seed ^ 0xe703'7ed1'a0b4'28dbull) {
    sink_ = [this](const host::PointerEvent& e) { face_.Pointer(e); };
}

void Autoplay::Look(Snapshot& s) { face_.Read(s); }

const Autoplay::Snapshot* Autoplay::Seen() const {
    const std::int64_t now = face_.RealTicks();
    const std::int64_t age = host::WorldClock::SecondsToTicks(settings_.profile.reactionSeconds);
    for (auto it = seen_.rbegin(); it != seen_.rend(); ++it) {
        if (now - it->ticks >= age) return &*it;
    }
    return nullptr;
}

float Autoplay::BeltSpeed(const Snapshot& s) const {
    // The carrier's motion over the tenth of a second before the snapshot.
    const std::int64_t window = host::WorldClock::SecondsToTicks(0.1);
    for (const Snapshot& older : seen_) {
        if (older.screen != game::Screen::Run || s.ticks - older.ticks < window) continue;
        if (s.ticks - older.ticks > 3 * window) continue;
        const double dt = Seconds(s.ticks - older.ticks);
        const double v = (older.carrierX - s.carrierX) / dt;
        return static_cast<float>(std::clamp(v, 0.0, 10.0));
    }
    return 0;
}

bool Autoplay::ObstacleWithin(const Snapshot& s, double from, double to) {
    const double elapsed = Seconds(face_.RealTicks() - s.ticks);
    const double v = BeltSpeed(s);
    const double near = v * (elapsed + from), far = v * (elapsed + to);
    for (const game::PieceView& p : s.pieces) {
        if (p.kind != game::PieceKind::Obstacle) continue;
        if (p.minX - far <= kZoneMax && p.maxX - near >= kZoneMin && Noticed((p.minX + p.maxX) / 2 - s.carrierX)) {
            return true;
        }
    }
    return false;
}

bool Autoplay::Noticed(float localX) {
    if (settings_.profile.missChance <= 0) return true;
    // The carrier keeps its pieces' local places for the whole run: the place names the obstacle.
    const auto at = static_cast<std::int32_t>(std::lround(localX * 100));
    for (const Sighting& seen : sightings_) {
        if (std::abs(seen.at - at) <= 2) return seen.noticed;
    }
    const bool noticed = noise_.Value() >= settings_.profile.missChance;
    sightings_.push_back({at, noticed});
    return noticed;
}

double Autoplay::Late(double base) {
    const double spread = settings_.profile.reactionSpread;
    return spread > 0 ? base + spread * noise_.Value() : base;
}

void Autoplay::Send(host::PointerPhase phase, host::Vec2 at, std::uint64_t frame, double delay) {
    host::PointerEvent e;
    e.phase = phase;
    e.position = at;
    plan_.push_back({frame, face_.RealTicks() + host::WorldClock::SecondsToTicks(delay), e});
}

void Autoplay::Press(host::Vec2 at, double delay) {
    Send(host::PointerPhase::Down, at, face_.Frame(), delay);
    holding_ = true;
    holdAt_ = at;
    pressTicks_ = face_.RealTicks() + host::WorldClock::SecondsToTicks(delay);
}

void Autoplay::Release(double delay) {
    if (!holding_) return;
    Send(host::PointerPhase::Up, holdAt_, face_.Frame(), delay);
    holding_ = false;
}

void Autoplay::LetGo() {
    if (!holding_) return;
    host::PointerEvent up;
    up.phase = host::PointerPhase::Up;
    up.position = holdAt_;
    holding_ = false;
    plan_.clear();
    sink_(up);
    ++sent_;
}

void Autoplay::Tap(host::Vec2 at, double delay) {
    std::uint64_t f = face_.Frame();
    if (holding_) {
        Release();
        ++f;
    }
    Send(host::PointerPhase::Down, at, f, delay);
    Send(host::PointerPhase::Up, at, f + 1, delay);
    lastActionFrame_ = f + 1;
}

void Autoplay::Drag(host::Vec2 from, host::Vec2 to) {
    std::uint64_t f = face_.Frame();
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
    const std::int64_t interval = host::WorldClock::SecondsToTicks(settings_.lookSeconds) - 1'000'000;
    if (seen_.empty() || face_.RealTicks() - seen_.back().ticks >= interval) {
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
        const std::int64_t keep = host::WorldClock::SecondsToTicks(1.0);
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
    while (!plan_.empty() && plan_.front().frame <= face_.Frame() && plan_.front().dueTicks <= face_.RealTicks()) {
        sink_(plan_.front().event);
        ++sent_;
        plan_.pop_front();
    }
}

void Autoplay::Decide(const Snapshot& s) {
    if (s.screen != lastScreen_) {
        buying_ = {};  // its outcome is judged on the page it was tapped on
        if (s.screen == game::Screen::MainPage) {
            visitDecided_ = false;
            videoPressedTicks_ = -1;
        }
        if (s.screen == game::Screen::Run) {
            runStartTicks_ = s.ticks;
            nextTapTicks_ = 0;
            sightings_.clear();
        }
        lastScreen_ = s.screen;
    }
    if (s.screen == game::Screen::Run) {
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
        case game::Screen::Won:
            if (s.collect.ok) Tap(s.collect.at);
            break;
        case game::Screen::Lost:
            if (s.cont.ok) Tap(s.cont.at);
            break;
        case game::Screen::Settings:
            if (s.setClose.ok) Tap(s.setClose.at);
            break;
        case game::Screen::MainPage: DecideMainPage(s); break;
        default: break;
    }
}

void Autoplay::DecideMainPage(const Snapshot& s) {
    if (s.settling) return;
    if (!visitDecided_) {
        visitDecided_ = true;
        watchVideo_ = rng_.Value() < settings_.profile.videoChance;
    }
    // The purchase tapped last: the game took it when the gold went down.
    if (buying_.group != 0) {
        if (s.gold >= buying_.gold) refused_ = buying_;
        buying_ = {};
    }
    // A purchase: the current group's next upgrade, or (once it is maxed) the
    // unlock of the group that belongs to the shown level, which keeps it.
    // Prices show rounded ("4.3k"), the gold is compared as it really is; a
    // purchase the game refused is not tried again until the gold has grown.
    const auto affordable = [&](const game::CardView& c) {
        if (c.price < 0 || s.gold < c.price) return false;
        return !(c.group == refused_.group && c.label == refused_.label && s.gold <= refused_.gold);
    };
    const game::CardView* want = nullptr;
    const game::CardView* current = nullptr;
    for (const game::CardView& c : s.cards) {
        if (c.current) current = &c;
    }
    if (current != nullptr && current->label == "Upgrade" && affordable(*current)) {
        want = current;
    } else if (current != nullptr && current->label == "Max") {
        for (const game::CardView& c : s.cards) {
            if (c.label == "Unlock" && c.group - 9 == s.shownLevel && affordable(c)) want = &c;
        }
    }
    if (want != nullptr) {
        if (want->button.ok) {
            buying_.group = want->group;
            buying_.label = want->label;
            buying_.gold = s.gold;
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
            videoPressedTicks_ = face_.RealTicks();
            goldBeforeVideo_ = s.gold;
            Tap(s.video.at);
            return;
        }
        if (videoPressedTicks_ >= 0 && s.gold == goldBeforeVideo_ &&
            Seconds(face_.RealTicks() - videoPressedTicks_) < kVideoWait) {
            return;  // waits for the reward
        }
    }
    if (s.start.ok) Tap(s.start.at);
}

void Autoplay::DecideRun(const Snapshot& s) {
    if (s.leave.ok) {
        // The HUD says the run cannot be won any more: leave by its button.
        if (s.frame > lastActionFrame_) {
            Tap(s.leave.at);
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
    const Profile& p = settings_.profile;
    switch (p.strategy) {
        case Strategy::HoldAlways:
            // A held touch also swaps a full cup (the row moves on while the screen is touched).
            if (!holding_) Press(s.touch.at, Late(0));
            return;
        case Strategy::TapOnly:
            if (face_.RealTicks() >= nextTapTicks_ && s.frame > lastActionFrame_) {
                Tap(s.touch.at);
                nextTapTicks_ = face_.RealTicks() + host::WorldClock::SecondsToTicks(Late(p.tapEvery));
            }
            return;
        case Strategy::Watchful: break;
    }
    // The hammer can first touch a piece `reachSeconds` into a stroke, and a
    // held touch starts strokes back to back once the press threshold has
    // passed. So what matters is whether an obstacle is under the hammer from
    // the first moment a new stroke could touch it until a stroke later: an
    // obstacle leaving before that moment is no reason to let go (the stroke
    // under way finishes either way) nor to wait with the press.
    const double stroke = s.strokeSeconds;
    const double untilThreshold =
        holding_ ? std::max(0.0, kPressThreshold - Seconds(face_.RealTicks() - pressTicks_)) : kPressThreshold;
    const double first = std::max(0.0, untilThreshold + s.reachSeconds - kSlack);
    const bool danger = ObstacleWithin(s, first, first + stroke + kSlack);
    if (holding_) {
        if (danger) Release(Late(p.releaseLate));
        return;
    }
    if (!danger) {
        Press(s.touch.at, Late(p.pressLate));
        return;
    }
    if (s.CupFull() && !s.CupLast() && s.frame > lastActionFrame_) Tap(s.touch.at, Late(0));
}

}  // namespace autoplay
