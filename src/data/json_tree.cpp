// Builds a JsonValue through the JSON library's event interface, which hands
// over each floating-point number's text as written (the tree interface would
// rewrite "1.50" as "1.5").
#include "data/json_tree.h"

#include <nlohmann/json.hpp>

#include "host/error.h"

namespace data {

const JsonValue* JsonValue::Find(std::string_view name) const {
    for (auto it = members_.rbegin(); it != members_.rend(); ++it) {
        if (it->first == name) return &it->second;
    }
    return nullptr;
}

JsonValue* JsonValue::Find(std::string_view name) {
    return const_cast<JsonValue*>(static_cast<const JsonValue&>(*this).Find(name));
}

namespace {

// Deeper documents are refused: the tables need two levels, and freeing a
// deep tree recurses.
constexpr std::size_t kMaxDepth = 64;

class TreeBuilder final : public nlohmann::json_sax<nlohmann::json> {
public:
    JsonValue root;
    std::string error;

    bool null() override { Put(JsonValue()); return true; }
    bool boolean(bool v) override { Put(JsonValue(JsonValue::Kind::Bool, v ? "true" : "false")); return true; }
    bool number_integer(number_integer_t v) override {
        Put(JsonValue(JsonValue::Kind::Number, std::to_string(v)));
        return true;
    }
    bool number_unsigned(number_unsigned_t v) override {
        Put(JsonValue(JsonValue::Kind::Number, std::to_string(v)));
        return true;
    }
    bool number_float(number_float_t, const string_t& text) override {
        Put(JsonValue(JsonValue::Kind::Number, text));
        return true;
    }
    bool string(string_t& v) override { Put(JsonValue(JsonValue::Kind::String, std::move(v))); return true; }
    bool binary(binary_t&) override { Put(JsonValue()); return true; }  // not produced by the text parser
    bool start_object(std::size_t) override { return Open(JsonValue::Kind::Object); }
    bool key(string_t& k) override {
        pendingKey_ = std::move(k);
        return true;
    }
    bool end_object() override {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return Open(JsonValue::Kind::Array); }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        error = "at byte " + std::to_string(position) + ": " + ex.what();
        return false;
    }

private:
    JsonValue* Put(JsonValue v) {
        if (stack_.empty()) {
            root = std::move(v);
            return &root;
        }
        JsonValue* parent = stack_.back();
        if (parent->IsObject()) return &parent->AddMember(std::move(pendingKey_), std::move(v));
        return &parent->Append(std::move(v));
    }
    bool Open(JsonValue::Kind kind) {
        if (stack_.size() >= kMaxDepth) {
            error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        // Children are added only to the innermost open value, so the
        // pointers to the outer ones stay valid.
        stack_.push_back(Put(JsonValue(kind)));
        return true;
    }

    std::vector<JsonValue*> stack_;
    std::string pendingKey_;
};

}  // namespace

JsonValue ParseJson(std::string_view text, const std::string& what) {
    TreeBuilder builder;
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                              nlohmann::json::input_format_t::json, /*strict=*/true);
    if (!ok) {
        throw host::GameError("\"" + what + "\" is not valid JSON: " +
                              (builder.error.empty() ? std::string("parse failed") : builder.error));
    }
    return std::move(builder.root);
}

}  // namespace data
