// Text assets for the data code, read through the runtime's resources (which
// cache each text after its first read).
#include "data/text_asset.h"

#include "host/io/resources.h"

namespace data {

std::optional<std::string> LoadTextAsset(const std::string& resourcePath) {
    return host::Resources::LoadText(resourcePath);
}

}  // namespace data
