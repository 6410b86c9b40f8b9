// A small ordered tree of values (null, bool, number, string, array, object)
// read from template files. Object members keep file order. Numbers keep the
// text they were written with.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

class Value {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    Value() = default;
    static Value MakeBool(bool b);
    static Value MakeNumber(double d, std::string text);
    static Value MakeString(std::string s);
    static Value MakeArray(std::vector<Value> items);
    static Value MakeObject(std::vector<std::pair<std::string, Value>> members);

    Type type() const { return type_; }
    bool IsNull() const { return type_ == Type::Null; }
    bool IsBool() const { return type_ == Type::Bool; }
    bool IsNumber() const { return type_ == Type::Number; }
    bool IsString() const { return type_ == Type::String; }
    bool IsArray() const { return type_ == Type::Array; }
    bool IsObject() const { return type_ == Type::Object; }

    bool AsBool() const { return bool_; }
    double AsNumber() const { return number_; }
    const std::string& AsString() const { return text_; }  // a number's text too
    std::string TakeString() { return std::move(text_); }  // moves the text out
    const std::vector<Value>& Items() const { return items_; }
    std::vector<Value>& Items() { return items_; }
    const std::vector<std::pair<std::string, Value>>& Members() const { return members_; }
    std::vector<std::pair<std::string, Value>>& Members() { return members_; }
    const Value* Find(std::string_view key) const;
    Value* Find(std::string_view key);

    static const char* TypeName(Type t);

private:
    friend class JsonReader;  // fills values in place as it reads
    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string text_;
    std::vector<Value> items_;
    std::vector<std::pair<std::string, Value>> members_;
};

// A number that fits a float (finite, within its range): true and `out` set;
// false for anything else (not a number, NaN, infinite, too large).
bool ToFloat(const Value& v, float& out);

// Parses JSON text into a Value; raises GameError ("not valid JSON: ...") with
// the position of a fault. Nesting deeper than 64 arrays / objects is a fault
// (values free their children recursively).
Value ParseJsonValue(std::string_view text);
// The same without raising: false, with the fault in `detail`.
bool TryParseJsonValue(std::string_view text, Value& out, std::string& detail);

}  // namespace host
