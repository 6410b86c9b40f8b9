// The screen shown when a save file cannot be used: it names the file and the
// fault and offers "Reset progress". It is the template "UI/SaveError" (its
// own canvas, above the UI root, with a full-screen background that takes
// every touch) driven by this component; the session decides what the reset
// does (session.h: GameSession::ResetProgress).
//
//   host::SceneObject* o = world.Instantiate(SaveErrorScreen::kTemplate);
//   o->AddComponent<app::SaveErrorScreen>()->Show(file, fault, [&] { session.ResetProgress(); });
//
// Rule a caller must know: the reset callback runs inside the button's click
// (the world's pointer phase); the screen object must be kept across a scene
// load made from it, and the callback destroys it once the game starts anew.
#pragma once

#include <functional>
#include <string>

#include "host/core/component.h"

namespace app {

class SaveErrorScreen final : public host::Component {
public:
    static constexpr const char* kTemplate = "UI/SaveError";
    // Children of the template's root the screen fills or listens to.
    static constexpr const char* kFileText = "Box/File";
    static constexpr const char* kFaultText = "Box/Fault";
    static constexpr const char* kResetButton = "Box/ResetBtn";

    // Fills the texts and wires the button; false (one error line) when the
    // template lacks one of them.
    bool Show(const std::string& file, const std::string& fault, std::function<void()> onReset);

    int Presses() const { return presses_; }

private:
    std::function<void()> onReset_;
    int presses_ = 0;
};

}  // namespace app
