// The JSON reader the runtime had before its own, kept as an oracle for the
// differential tests and the reader's benchmark: nlohmann-json's strict SAX
// parser building host::Values (file order, first place and last value for a
// key given twice, 64 levels of nesting). Test and benchmark code only; the
// program links no JSON library.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/value.h"

namespace host::testing {

class JsonOracleBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    Value result;
    std::size_t errorAt = 0;
    bool depthFault = false;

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
    bool start_object(std::size_t) override { return Open(Value::MakeObject({})); }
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
    bool start_array(std::size_t) override { return Open(Value::MakeArray({})); }
    bool end_array() override { return end_object(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        errorAt = position;
        return false;
    }

private:
    bool Open(Value v) {
        if (stack_.size() >= 64) {
            depthFault = true;
            return false;
        }
        stack_.push_back(std::move(v));
        keys_.emplace_back();
        return true;
    }
    bool Put(Value v) {
        if (stack_.empty()) {
            result = std::move(v);
            return true;
        }
        Value& top = stack_.back();
        if (top.IsArray()) {
            top.Items().push_back(std::move(v));
        } else if (Value* have = top.Find(keys_.back())) {
            *have = std::move(v);
        } else {
            top.Members().emplace_back(keys_.back(), std::move(v));
        }
        return true;
    }
    std::vector<Value> stack_;
    std::vector<std::string> keys_;
};

struct JsonOracleResult {
    bool ok = false;
    Value value;
    std::size_t errorAt = 0;
    bool depthFault = false;
};

inline JsonOracleResult JsonOracle(std::string_view text) {
    JsonOracleBuilder b;
    JsonOracleResult r;
    r.ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b, nlohmann::json::input_format_t::json, true);
    r.value = std::move(b.result);
    r.errorAt = b.errorAt;
    r.depthFault = b.depthFault;
    return r;
}

// The text of every .json file under `root` (the shipped assets for the
// differential tests and the benchmark).
inline std::vector<std::string> JsonFilesUnder(const std::filesystem::path& root) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        out.push_back(text.str());
    }
    return out;
}

}  // namespace host::testing
