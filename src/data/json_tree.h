// A parsed JSON document that keeps what the tables need and a general JSON
// tree would lose: every number's text exactly as written ("1.50" stays
// "1.50") and every object's members in file order. Values own their children.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace data {

class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    JsonValue() = default;
    explicit JsonValue(Kind kind) : kind_(kind) {}
    JsonValue(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind() const { return kind_; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }
    bool IsNull() const { return kind_ == Kind::Null; }
    // A string or a number: a value a table field can hold as text.
    bool IsScalarText() const { return kind_ == Kind::String || kind_ == Kind::Number; }

    // String: its (unescaped) value; Number: its text as written (integers as
    // their decimal text, so "-0" reads "0"); Bool: "true" / "false"; else "".
    const std::string& Text() const { return text_; }
    std::string& Text() { return text_; }

    // Arrays: elements by position. Objects: members in file order.
    std::size_t size() const { return kind_ == Kind::Object ? members_.size() : items_.size(); }
    const JsonValue& operator[](std::size_t i) const { return items_[i]; }
    JsonValue& operator[](std::size_t i) { return items_[i]; }
    const std::vector<std::pair<std::string, JsonValue>>& Members() const { return members_; }

    // The member of that name (the last one, when a name occurs twice), or null.
    const JsonValue* Find(std::string_view name) const;
    JsonValue* Find(std::string_view name);

    // Building (the parser).
    JsonValue& Append(JsonValue v) { return items_.emplace_back(std::move(v)); }
    JsonValue& AddMember(std::string name, JsonValue v) {
        return members_.emplace_back(std::move(name), std::move(v)).second;
    }

private:
    Kind kind_ = Kind::Null;
    std::string text_;
    std::vector<JsonValue> items_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};

// Parses a JSON text. Raises host::GameError naming `what` (the asset) and the
// position and cause when the text is not valid JSON or nests deeper than 64.
JsonValue ParseJson(std::string_view text, const std::string& what);

}  // namespace data
