// Components that play a sound when something happens to their object, so
// templates can add sounds without code: PlaySoundOnEnable (the object or the
// component becomes active: a popup opens, an effect is switched on again)
// and PlaySoundOnClick (a click on the Button of the same object).
// Template settings, both: "clip" (a sound resource path, required, e.g.
// "Sounds/Win"), "volume" (0..1, default 1).
//
//   {"type": "PlaySoundOnEnable", "settings": {"clip": "Sounds/CupFull"}}
//
// Rule: PlaySoundOnClick needs its Button on the same object; without one its
// creation fails (an error line) and it stays silent.
#pragma once

#include <string>

#include "host/core/component.h"
#include "host/ui/button.h"

namespace host {

class PlaySoundOnEnable final : public Component {
public:
    std::string clip;
    float volume = 1;

protected:
    void Configure(Settings& s) override;
    void OnEnable() override;
};

class PlaySoundOnClick final : public Component {
public:
    std::string clip;
    float volume = 1;

protected:
    void Configure(Settings& s) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    Ref<Button> button_;
    ClickListeners::Id listener_ = 0;
};

}  // namespace host
