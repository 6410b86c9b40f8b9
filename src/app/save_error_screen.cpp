// The reset screen's component: texts in, the button's click out.
#include "app/save_error_screen.h"

#include "host/core/log.h"
#include "host/core/scene.h"
#include "host/ui/button.h"
#include "host/ui/ui_text.h"

namespace app {

// Keeps the callback, then finds the three children by their paths and fails unless each carries
// its component. No text is set and no listener added before all three are known, so a false
// return leaves the template's look as it was. Call it once per screen, as each successful call
// adds a listener.
bool SaveErrorScreen::Show(const std::string& file, const std::string& fault, std::function<void()> onReset) {
    onReset_ = std::move(onReset);
    host::SceneObject* fileObj = Object().FindChild(kFileText);
    host::SceneObject* faultObj = Object().FindChild(kFaultText);
    host::SceneObject* buttonObj = Object().FindChild(kResetButton);
    host::Text* fileText = fileObj != nullptr ? fileObj->GetComponent<host::Text>() : nullptr;
    host::Text* faultText = faultObj != nullptr ? faultObj->GetComponent<host::Text>() : nullptr;
    host::Button* button = buttonObj != nullptr ? buttonObj->GetComponent<host::Button>() : nullptr;
    if (fileText == nullptr || faultText == nullptr || button == nullptr) {
        host::log::Error(std::string("the reset screen \"") + kTemplate + "\" lacks its texts \"" + kFileText +
                             "\", \"" + kFaultText + "\" or its button \"" + kResetButton + "\"",
                         &Object());
        return false;
    }
    fileText->SetText(file);
    faultText->SetText(fault);
    // Presses are counted even when no callback was given.
    button->onClick.Add([this] {
        ++presses_;
        // Copied first: the callback destroys this screen (at the end of the frame).
        const std::function<void()> reset = onReset_;
        // Calling an empty std::function throws std::bad_function_call, so a screen shown without
        // a callback just ignores the click.
        if (reset) reset();
    });
    return true;
}

}  // namespace app
