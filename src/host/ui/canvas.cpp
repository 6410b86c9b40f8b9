// Canvases: scaling, registration with the UI system, change detection and
// layout per canvas, clip rects.
#include "host/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "host/core/scene.h"
#include "host/draw/draw_system.h"
#include "host/io/template.h"
#include "host/ui/scroll_rect.h"

namespace host {

namespace {
// FNV-1a style mixing of the tree's shape: which objects, in which order,
// active or not. A change anywhere under a canvas changes the checksum.
void Mix(std::uint64_t& h, std::uint64_t v) {
    // The xor comes before the multiply, so the order of the mixed values affects the result and
    // swapping two siblings shows up. Unsigned overflow simply wraps.
    h ^= v;
    h *= 1099511628211ull;
}

void ShapeOf(const SceneObject& o, std::uint64_t& h) {
    // Slot and gen are mixed together, so an object with a different gen in the same slot changes
    // the checksum.
    Mix(h, (static_cast<std::uint64_t>(o.Id().slot) << 32) | o.Id().gen);
    // Bit 0 is active, bit 1 is destroy pending, and the child count starts at bit 2: an active
    // object with 3 children gives 1 + 12 = 13. The count tells a child from a sibling when the
    // visiting order is the same.
    Mix(h, (o.ActiveInHierarchy() ? 1u : 0u) | (o.DestroyPending() ? 2u : 0u) | (o.ChildCount() << 2));
    for (const SceneObject* c : o.Children()) ShapeOf(*c, h);
}

bool Positive(Vec2 v) { return v.x > 0 && v.y > 0; }
}  // namespace

// ---------------------------------------------------------------------------

void Canvas::SetReferenceResolution(Vec2 r) {
    // ScaleFactor divides by the reference, so a zero, negative or NaN size is ignored and the old
    // one stays.
    if (!Positive(r)) return;
    reference_ = r;
    // ui_ is null while the canvas is not registered. Nothing is lost then, because AddCanvas
    // marks the system dirty.
    if (ui_ != nullptr) ui_->MarkDirty();
}

void Canvas::SetMatch(MatchAxis m) {
    match_ = m;
    if (ui_ != nullptr) ui_->MarkDirty();
}

void Canvas::SetSortOrder(int order) {
    sortOrder_ = order;
    // Sort order changes no sizes, so this sorts without asking for a layout.
    if (ui_ != nullptr) ui_->SortCanvases();
}

void Canvas::SetSafeArea(bool on) {
    safeArea_ = on;
    if (ui_ != nullptr) ui_->MarkDirty();
}

// Insets are in screen pixels and are divided by the scale to get canvas units. With scale 2, a
// 500 x 1000 canvas and insets of 40 at the bottom and 100 at the top, the area runs from y = 20
// to y = 950.
Rect Canvas::ChildArea() const {
    const Vec2 size = Size();
    if (!safeArea_ || ui_ == nullptr) return {{0, 0}, size};
    const float k = ScaleFactor();
    if (!(k > 0)) return {{0, 0}, size};
    const UiSystem::Insets in = ui_->SafeAreaInsets();
    return {{in.left / k, in.bottom / k}, {size.x - in.right / k, size.y - in.top / k}};
}

// A default size stands in until the canvas is registered, so the scaling methods also work before
// OnEnable.
Vec2 Canvas::ScreenSize() const { return ui_ != nullptr ? ui_->ScreenSize() : UiSystem::kDefaultScreen; }

float Canvas::ScaleFactor() const {
    const Vec2 s = ScreenSize();
    return match_ == MatchAxis::Width ? s.x / reference_.x : s.y / reference_.y;
}

// The matched axis comes out at its reference length and the other follows the screen's shape. A
// 1080 x 1920 screen matched to a width of 720 has scale 1.5 and a canvas of 720 x 1280.
Vec2 Canvas::Size() const {
    const float k = ScaleFactor();
    const Vec2 s = ScreenSize();
    return k > 0 ? Vec2{s.x / k, s.y / k} : reference_;
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
    const float k = ScaleFactor();
    return k > 0 ? Vec2{screen.x / k, screen.y / k} : screen;
}

Vec2 Canvas::CanvasToScreen(Vec2 canvas) const { return canvas * ScaleFactor(); }

void Canvas::Configure(Settings& s) {
    const Vec2 r = s.Vector2("referenceResolution", reference_);
    if (!Positive(r)) s.Fail("referenceResolution", "must be positive");
    reference_ = r;
    if (s.Has("match")) {
        const std::string m = s.String("match");
        if (m == "width") {
            match_ = MatchAxis::Width;
        } else if (m == "height") {
            match_ = MatchAxis::Height;
        } else {
            s.Fail("match", "must be \"width\" or \"height\"");
        }
    }
    sortOrder_ = s.Int("sortOrder", sortOrder_);
    safeArea_ = s.Bool("safeArea", safeArea_);
}

void Canvas::OnEnable() { UiSystem::Of(GetWorld()).AddCanvas(this); }

void Canvas::OnDisable() {
    // ui_ is already null if the UiSystem was destroyed first.
    if (ui_ != nullptr) ui_->RemoveCanvas(this);
}

// ---------------------------------------------------------------------------

UiSystem::UiSystem(World& world) : world_(world), router_(*this) {
    world_.AddSystem(FramePhase::Draw, this);
    world_.PointerInput().SetRouter(&router_);
    // The draw system is optional, and UI drawing is registered only if it already exists.
    if (DrawSystem* draw = world_.FindService<DrawSystem>()) draw->AddContributor(&draw_, UiDraw::kContributorOrder);
}

UiSystem::~UiSystem() {
    if (DrawSystem* draw = world_.FindService<DrawSystem>()) draw->RemoveContributor(&draw_);
    // Canvases can outlive the system; with a null pointer their setters and OnDisable skip it.
    for (Canvas* c : canvases_) c->ui_ = nullptr;
    world_.RemoveSystem(this);
    world_.PointerInput().SetRouter(nullptr);
}

void UiSystem::SetScreenSize(Vec2 pixels) {
    if (!Positive(pixels) || pixels == screen_) return;
    screen_ = pixels;
    dirty_ = true;
}

void UiSystem::SetSafeArea(Insets p) {
    // NaN, infinite and negative insets become 0.
    auto clean = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.f; };
    Insets in{clean(p.left), clean(p.bottom), clean(p.right), clean(p.top)};
    // Keep a sliver of screen between each pair, whatever the front end says.
    auto fit = [](float& a, float& b, float span) {
        // Each pair may take at most 90% of its span and shrinks in proportion. On a span of 1000,
        // insets of 600 and 600 exceed 900, so both are scaled by 0.75 to 450.
        const float most = std::max(0.f, span * 0.9f);
        if (a + b > most && a + b > 0) {
            const float k = most / (a + b);
            a *= k;
            b *= k;
        }
    };
    // The fit uses the current screen size, so set the screen size before the insets.
    fit(in.left, in.right, screen_.x);
    fit(in.bottom, in.top, screen_.y);
    // Comparing after the clean-up means inputs that reduce to the stored insets cause no new
    // layout.
    if (in == insets_) return;
    insets_ = in;
    dirty_ = true;
}

void UiSystem::AddCanvas(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) != canvases_.end()) return;
    c->ui_ = this;
    // A canvas gets a new number each time it is registered, so re-enabling places it after others
    // with the same sort order.
    c->enabledSeq_ = nextSeq_++;
    c->shape_ = 0;
    canvases_.push_back(c);
    SortCanvases();
    dirty_ = true;
}

void UiSystem::RemoveCanvas(Canvas* c) {
    // Erasing keeps the order of the rest, so no new sort is needed.
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
    c->ui_ = nullptr;
}

void UiSystem::SortCanvases() {
    std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        // std::sort is not stable, so the registration number settles ties and keeps equal sort
        // orders in a fixed sequence.
        return a->sortOrder_ != b->sortOrder_ ? a->sortOrder_ < b->sortOrder_ : a->enabledSeq_ < b->enabledSeq_;
    });
}

void UiSystem::AddScrollRect(ScrollRect* s) {
    if (std::find(scrollRects_.begin(), scrollRects_.end(), s) == scrollRects_.end()) scrollRects_.push_back(s);
    dirty_ = true;
}

void UiSystem::RemoveScrollRect(ScrollRect* s) {
    scrollRects_.erase(std::remove(scrollRects_.begin(), scrollRects_.end(), s), scrollRects_.end());
}

void UiSystem::LayOut(Canvas& c) {
    const Vec2 size = c.Size();
    SceneObject& root = c.Object();
    if (RectTransform* rt = RectTransform::Of(root)) rt->DriveAsCanvas(size);
    // The children's parent rect: the child area, given as its size and the
    // canvas origin's place in it (a pivot that puts its corner at the inset).
    const Rect area = c.ChildArea();
    const Vec2 inner = area.Size();
    // The pivot is the canvas origin as a fraction of the area. For an area starting at y = 20
    // with height 930 it is -20 / 930, which puts the lower edge back at 20. An empty area uses 0
    // to avoid dividing by zero.
    const Vec2 pivot{inner.x > 0 ? -area.min.x / inner.x : 0.f, inner.y > 0 ? -area.min.y / inner.y : 0.f};
    RectTransform::LayOutChildren(root, inner, pivot, true);
    c.laidOutSize_ = size;
    ++layouts_;
}

void UiSystem::Refresh() {
    bool any = false;
    for (Canvas* c : canvases_) {
        std::uint64_t shape = 1469598103934665603ull;
        ShapeOf(c->Object(), shape);
        // The checksum covers the tree's shape but not positions or sizes within it, so changes to
        // those need dirty_. The size comparison catches a canvas whose own size changed without
        // either.
        if (!dirty_ && shape == c->shape_ && c->laidOutSize_ == c->Size()) continue;
        LayOut(*c);
        // This is the checksum from before the layout, so if the layout itself altered the tree,
        // the next Refresh sees a difference and lays out again.
        c->shape_ = shape;
        any = true;
    }
    // Cleared only after the loop, because one dirty mark applies to every canvas.
    dirty_ = false;
    if (any) {
        // Scroll rects are clamped once all canvases are laid out, since their limits can depend
        // on the new rects.
        for (ScrollRect* s : scrollRects_) s->Clamp();
    }
}

void UiSystem::RunPhase(World&) { Refresh(); }

std::optional<Rect> UiSystem::ClipRect(const SceneObject& o) const {
    std::optional<Rect> clip;
    // The walk starts at the parent, so an object's own clip flag affects its children and not
    // itself.
    for (const SceneObject* p = o.Parent(); p != nullptr; p = p->Parent()) {
        const RectTransform* rt = RectTransform::Of(*p);
        if (rt == nullptr || !rt->ClipChildren()) continue;
        const Rect r = rt->CanvasRect();
        if (!clip) {
            clip = r;
        } else {
            clip->min = {std::max(clip->min.x, r.min.x), std::max(clip->min.y, r.min.y)};
            clip->max = {std::min(clip->max.x, r.max.x), std::min(clip->max.y, r.max.y)};
            // Rects that do not overlap would give a max below the min. Clipping x 0..10 by 20..30
            // gives min 20 and max 10, and raising max to 20 makes the rect empty instead of
            // inverted.
            clip->max = {std::max(clip->max.x, clip->min.x), std::max(clip->max.y, clip->min.y)};
        }
        if (p->GetComponent<Canvas>() != nullptr) break;
    }
    // No value means no ancestor clips, which differs from an empty rect, where nothing is
    // visible.
    return clip;
}

}  // namespace host
