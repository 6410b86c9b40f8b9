// Table texts to the runtime's value tree, with the asset named in faults.
#include "data/json_tree.h"

#include "host/error.h"

namespace data {

JsonValue ParseJson(std::string_view text, const std::string& what) {
    JsonValue root;
    std::string detail;
    if (!host::TryParseJsonValue(text, root, detail)) {
        throw host::GameError("\"" + what + "\" is not valid JSON: " + detail);
    }
    return root;
}

}  // namespace data
