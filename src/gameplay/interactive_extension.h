// Touch gestures on one screen element (the hammer's touch area): the
// element's pointer events and the frame tick become three gestures, each a
// list of zero-argument listeners. Rule for callers: add listeners to
// onPress / onClick / onDoubleClick; a gesture's listeners run inside the
// frame tick that fires it.
//
//   onPress        the pointer has been held on the element longer than
//                  pressDurationTime (every tick past it, or once per hold
//                  with responseOnceByPress);
//   onClick        one click that no second click joined within the window;
//   onDoubleClick  two or more clicks within the window.
//
// Timing, per tick with the frame's game time: the press threshold is
// exclusive (a hold of exactly pressDurationTime does not press), the click
// window inclusive (it closes at the first tick at which doubleClickIntervalTime
// has passed) and counted from the first click of the window; a single click is
// reported only when its window closes. The click that ends a press is
// swallowed. While a press fired with responseOnceByPress is held, the click
// window stands still. Times are summed in the world's integer ticks, so edges
// land on the right frame.
//
// Template settings (all optional): "pressDurationTime" (seconds, 0.2),
// "responseOnceByPress" (false), "doubleClickIntervalTime" (seconds, 0.5).
#pragma once

#include <cstdint>

#include "framework/listener_list.h"
#include "host/core/component.h"

namespace gameplay {

class InteractiveExtension : public host::Component {
public:
    float pressDurationTime = 0.2f;
    bool responseOnceByPress = false;
    float doubleClickIntervalTime = 0.5f;

    fw::ListenerList<> onDoubleClick;
    fw::ListenerList<> onPress;
    fw::ListenerList<> onClick;

    // The gesture state, for tests and tools.
    bool IsDown() const { return isDown; }
    bool IsPress() const { return isPress; }
    std::int32_t ClickTimes() const { return clickTimes; }

protected:
    void Configure(host::Settings& settings) override;
    void OnPointerDown(const host::PointerEvent& e) override;
    void OnPointerUp(const host::PointerEvent& e) override;
    void OnPointerExit(const host::PointerEvent& e) override;
    void OnPointerClick(const host::PointerEvent& e) override;
    void OnTick() override;

private:
    // A duration in ticks, converted again only when its seconds change (the
    // fields are public and may be set at any time).
    struct Ticks {
        float seconds = -1;
        std::int64_t ticks = 0;
        std::int64_t Of(float s);
    };

    bool isDown = false;
    bool isPress = false;                // a press fired; its closing click not yet swallowed
    std::int64_t downTime = 0;           // ticks the current hold has lasted
    std::int64_t clickIntervalTime = 0;  // ticks since the first click of the open window
    std::int32_t clickTimes = 0;         // clicks in the open window
    Ticks pressLength, windowLength;
};

}  // namespace gameplay
