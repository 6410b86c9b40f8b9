// The five layers panels are placed on. Rule for callers: a layer's name
// ("Layer1" to "Layer5") is also the name of its node under the UI root, and
// panels find the node by that name.
#pragma once

#include <cstdint>
#include <string>

namespace My::UI {

enum class UILayer : std::int32_t { Layer1 = 1, Layer2 = 2, Layer3 = 3, Layer4 = 4, Layer5 = 5 };

// "Layer1" to "Layer5"; a value outside the enumeration gives its decimal
// number, which names no layer node.
std::string LayerName(UILayer layer);

}  // namespace My::UI
