// Touch gestures: pointer handlers set the state, the tick measures it.
#include "gameplay/interactive_extension.h"

#include "host/core/world.h"
#include "host/io/template.h"

namespace gameplay {

std::int64_t InteractiveExtension::Ticks::Of(float s) {
    if (s != seconds) {
        seconds = s;
        ticks = host::WorldClock::FloatSecondsToTicks(s);
    }
    return ticks;
}

void InteractiveExtension::Configure(host::Settings& settings) {
    pressDurationTime = settings.Float("pressDurationTime", pressDurationTime);
    responseOnceByPress = settings.Bool("responseOnceByPress", responseOnceByPress);
    doubleClickIntervalTime = settings.Float("doubleClickIntervalTime", doubleClickIntervalTime);
}

void InteractiveExtension::OnPointerDown(const host::PointerEvent&) {
    // NOTE: a new hold keeps isPress; only the swallowed click and leaving
    // the element clear it.
    isDown = true;
    downTime = 0;
}

void InteractiveExtension::OnPointerUp(const host::PointerEvent&) { isDown = false; }

void InteractiveExtension::OnPointerExit(const host::PointerEvent&) {
    isDown = false;
    isPress = false;
}

void InteractiveExtension::OnPointerClick(const host::PointerEvent&) {
    if (isPress) {
        isPress = false;  // the click that ends a press is no click
        return;
    }
    ++clickTimes;
}

void InteractiveExtension::OnTick() {
    const std::int64_t dt = GetWorld().DeltaTicks();
    if (isDown) {
        if (responseOnceByPress && isPress) return;  // the click window waits too
        downTime += dt;
        if (downTime > pressLength.Of(pressDurationTime)) {
            isPress = true;
            onPress.Invoke();
        }
    }
    if (clickTimes >= 1) {
        clickIntervalTime += dt;
        if (clickIntervalTime >= windowLength.Of(doubleClickIntervalTime)) {
            // Reset before the call: a listener may start the next window.
            const bool single = clickTimes < 2;
            clickIntervalTime = 0;
            clickTimes = 0;
            if (single) {
                onClick.Invoke();
            } else {
                onDoubleClick.Invoke();
            }
        }
    }
}

}  // namespace gameplay
