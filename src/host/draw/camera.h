// A camera: what the drawing layer looks through. Orthographic, with a
// vertical half-height and the aspect ratio (width / height) of the view the
// game is laid out for. The view fits the logical screen: a taller screen
// (screen_fit.h) keeps the view's width and shows more above and below.
#pragma once

#include "host/core/component.h"
#include "host/io/template.h"

namespace host {

class Camera : public Component {
public:
    float orthographicSize = 5;
    float aspect = 9.0f / 16.0f;
    Vec3 backgroundColor{0.1f, 0.1f, 0.12f};

protected:
    void Configure(Settings& s) override {
        orthographicSize = s.Float("orthographicSize", orthographicSize);
        aspect = s.Float("aspect", aspect);
        backgroundColor = s.Vector3("backgroundColor", backgroundColor);
    }
};

}  // namespace host
