// Layer names.
#include "ui/ui_layer.h"

namespace My::UI {

// Range-checks the underlying integer, since a cast can give UILayer any int32 value.
std::string LayerName(UILayer layer) {
    const auto value = static_cast<std::int32_t>(layer);
    if (value >= 1 && value <= 5) return "Layer" + std::to_string(value);
    return std::to_string(value);
}

}  // namespace My::UI
