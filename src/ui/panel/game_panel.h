// The level HUD: gold and the shown level (written once, on its first
// frame), the hammer's gear as a picture that pops on every ShowGear, a back
// button that abandons the level run, a first-run hint (hold to hammer; a
// full cup is swapped while the screen is touched) shown until the player's
// first win, and the dead-end notice: once the game finds that the run cannot
// be won any more (the game layer calls ShowRunCannotBeWon), a banner saying
// so with one button that leaves as the back button does.
// Rule for callers: open it through UIMgr as "GamePanel" before GameEnter is
// broadcast, so it hears the hammer's first ShowGear. Its root, texts and
// notice do not receive the pointer, only its buttons do (back, and the
// notice's once shown): a touch anywhere else reaches the hammer's touch area
// on the canvas below.
//
// Template settings (all optional; a missing one is the descendant of that
// name): "BackBtn" (Button), "GoldTex", "LevelTex" (Text), "GearImg" (Image),
// "Hint" ({"$object": path}; no hint when the template has none),
// "DeadEnd" ({"$object": path}, shown by ShowRunCannotBeWon; kept inactive
// until then) and "DeadEndBtn" (Button, its way out; no notice when the
// template has neither).
#pragma once

#include <string>

#include "host/core/handle.h"
#include "host/core/scene.h"
#include "host/ui/button.h"
#include "host/ui/ui_graphic.h"
#include "host/ui/ui_text.h"
#include "ui/base_ui.h"

namespace My::UI::Panel {

class GamePanel : public BaseUI {
public:
    // The settings-store key set once the player has won a level; while it
    // is 0 the HUD shows its hint.
    static constexpr const char* kHintDoneKey = "HudHintDone";
    // The gear pop: from this scale to kGearRestScale in kGearPopSeconds.
    static constexpr float kGearPopScale = 2.4f;
    static constexpr float kGearRestScale = 1.2f;
    static constexpr float kGearPopSeconds = 0.1f;

    host::Ref<host::Button> BackBtn;
    host::Ref<host::Text> GoldTex;
    host::Ref<host::Text> LevelTex;
    host::Ref<host::Image> GearImg;
    host::ObjectRef Hint;
    host::ObjectRef DeadEnd;
    host::Ref<host::Button> DeadEndBtn;

    // The back button: closes the banner, the HUD, opens the main page on
    // Layer2 and broadcasts GameExit. Nothing is written. Acts once.
    void OnbackBtnClick();
    // Shows "Textures/" + gear at its native size and pops it (a new pop
    // replaces a running one).
    void ShowGear(const std::string& gear);
    // Shows the dead-end notice (once; later calls change nothing). The run
    // goes on meanwhile: the notice only offers the way out.
    void ShowRunCannotBeWon();
    bool ShowsRunCannotBeWon() const { return deadEndShown_; }

protected:
    void Configure(host::Settings& s) override;
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void SetGoldShowTex();
    void SetLevelShowTex();

    host::ClickListeners::Id backListener_ = 0;
    host::ClickListeners::Id deadEndListener_ = 0;
    bool deadEndShown_ = false;
    bool listening_ = false;  // registered for ShowGear (a failed creation is not)
    bool left_ = false;       // the back button has done its work
};

}  // namespace My::UI::Panel
