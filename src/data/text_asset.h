// The one door through which the data code reads text assets (the tables and
// the save templates), by resource path without extension ("SceneInfo").
// A missing asset is an empty result and logs nothing.
#pragma once

#include <optional>
#include <string>

namespace data {

std::optional<std::string> LoadTextAsset(const std::string& resourcePath);

}  // namespace data
