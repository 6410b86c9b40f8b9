// A dictionary from text key to record that keeps insertion order: walking it
// yields the rows in the order they were added (file order for the tables and
// saves). Lookups are hashed. Adding a key that is present never replaces it.
// WARNING: references to records are invalidated by the next add or clear;
// keep a reference to the dictionary, not to its rows, across loads.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/error.h"

namespace data {

template <typename Record>
class OrderedDict {
public:
    using value_type = std::pair<std::string, Record>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    void clear() {
        entries_.clear();
        index_.clear();
    }

    // Adds the record under `key`; false (and nothing changed) when the key is
    // already present.
    bool TryAdd(std::string key, Record record) {
        const auto [it, inserted] = index_.try_emplace(key, entries_.size());
        if (!inserted) return false;
        entries_.emplace_back(std::move(key), std::move(record));
        return true;
    }

    const Record* Find(const std::string& key) const {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    Record* Find(const std::string& key) {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool Contains(const std::string& key) const { return index_.count(key) != 0; }

    // The record under `key`; raises GameError when there is none.
    const Record& At(const std::string& key) const {
        const Record* r = Find(key);
        if (r == nullptr) throw host::GameError("No entry with key \"" + key + "\"");
        return *r;
    }

    void reserve(std::size_t n) {
        entries_.reserve(n);
        index_.reserve(n);
    }

private:
    std::vector<value_type> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace data
