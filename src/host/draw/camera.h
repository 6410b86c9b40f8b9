// A camera: what the drawing layer looks through. Orthographic, with a
// vertical half-height and the screen's aspect ratio (width / height).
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
