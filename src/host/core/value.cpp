// JSON text to Value through nlohmann-json's SAX interface, which hands over
// each number's text as written and lets objects keep file order.
#include "host/core/value.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "host/core/error.h"

namespace host {

Value Value::MakeBool(bool b) {
    Value v;
    v.type_ = Type::Bool;
    v.bool_ = b;
    return v;
}
Value Value::MakeNumber(double d, std::string text) {
    Value v;
    v.type_ = Type::Number;
    v.number_ = d;
    v.text_ = std::move(text);
    return v;
}
Value Value::MakeString(std::string s) {
    Value v;
    v.type_ = Type::String;
    v.text_ = std::move(s);
    return v;
}
Value Value::MakeArray(std::vector<Value> items) {
    Value v;
    v.type_ = Type::Array;
    v.items_ = std::move(items);
    return v;
}
Value Value::MakeObject(std::vector<std::pair<std::string, Value>> members) {
    Value v;
    v.type_ = Type::Object;
    v.members_ = std::move(members);
    return v;
}

const Value* Value::Find(std::string_view key) const {
    for (const auto& [k, v] : members_) {
        if (k == key) return &v;
    }
    return nullptr;
}
Value* Value::Find(std::string_view key) {
    for (auto& [k, v] : members_) {
        if (k == key) return &v;
    }
    return nullptr;
}

const char* Value::TypeName(Type t) {
    switch (t) {
        case Type::Null: return "null";
        case Type::Bool: return "a boolean";
        case Type::Number: return "a number";
        case Type::String: return "a string";
        case Type::Array: return "an array";
        case Type::Object: return "an object";
    }
    return "?";
}

namespace {
class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    Value result;

    bool null() override { return Put(Value()); }
    bool boolean(bool b) override { return Put(Value::MakeBool(b)); }
    bool number_integer(number_integer_t v) override {
        return Put(Value::MakeNumber(static_cast<double>(v), std::to_string(v)));
    }
    bool number_unsigned(number_unsigned_t v) override {
        return Put(Value::MakeNumber(static_cast<double>(v), std::to_string(v)));
    }
    bool number_float(number_float_t v, const string_t& text) override { return Put(Value::MakeNumber(v, text)); }
    bool string(string_t& s) override { return Put(Value::MakeString(s)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override {
        if (!Deeper()) return false;
        stack_.push_back(Value::MakeObject({}));
        keys_.emplace_back();
        return true;
    }
    bool key(string_t& k) override {
        keys_.back() = k;
        return true;
    }
    bool end_object() override {
        Value v = std::move(stack_.back());
        stack_.pop_back();
        keys_.pop_back();
        return Put(std::move(v));
    }
    bool start_array(std::size_t) override {
        if (!Deeper()) return false;
        stack_.push_back(Value::MakeArray({}));
        keys_.emplace_back();
        return true;
    }
    bool end_array() override { return end_object(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        error = "at byte " + std::to_string(position) + ": " + ex.what();
        return false;
    }
    std::string error;

private:
    // Values free their children recursively: bound the nesting so a hostile
    // file cannot exhaust the stack.
    bool Deeper() {
        if (stack_.size() < kMaxDepth) return true;
        error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    static constexpr std::size_t kMaxDepth = 64;

    bool Put(Value v) {
        if (stack_.empty()) {
            result = std::move(v);
            return true;
        }
        Value& top = stack_.back();
        if (top.IsArray()) {
            top.Items().push_back(std::move(v));
        } else {
            // A duplicate key keeps its first place and takes the last value.
            if (Value* have = top.Find(keys_.back())) {
                *have = std::move(v);
            } else {
                top.Members().emplace_back(keys_.back(), std::move(v));
            }
        }
        return true;
    }
    std::vector<Value> stack_;
    std::vector<std::string> keys_;
};
}  // namespace

bool TryParseJsonValue(std::string_view text, Value& out, std::string& detail) {
    Builder b;
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b, nlohmann::json::input_format_t::json,
                                              /*strict=*/true);
    if (!ok) {
        detail = b.error.empty() ? std::string("parse failed") : b.error;
        return false;
    }
    out = std::move(b.result);
    return true;
}

Value ParseJsonValue(std::string_view text) {
    Value v;
    std::string detail;
    if (!TryParseJsonValue(text, v, detail)) throw GameError("not valid JSON: " + detail);
    return v;
}

bool ToFloat(const Value& v, float& out) {
    if (!v.IsNumber()) return false;
    const double d = v.AsNumber();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

}  // namespace host
