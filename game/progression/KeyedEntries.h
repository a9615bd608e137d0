// The saved records keep their dictionaries as lists of key-value pairs in insertion order (the
// order the file stores them in). These are the only ways our code adds to one: a key is never
// stored twice, because a file with a repeated key cannot be read back.
#pragma once

#include <utility>
#include <vector>

namespace hw {

template <class K, class V>
V* findEntry(std::vector<std::pair<K, V>>& entries, const K& key) {
  for (auto& [k, v] : entries)
    if (k == key) return &v;
  return nullptr;
}

template <class K, class V>
const V* findEntry(const std::vector<std::pair<K, V>>& entries, const K& key) {
  for (const auto& [k, v] : entries)
    if (k == key) return &v;
  return nullptr;
}

/// Appends the pair unless the key is there already; false (nothing changed) when it is.
template <class K, class V>
bool addEntry(std::vector<std::pair<K, V>>& entries, K key, V value) {
  if (findEntry(entries, key)) return false;
  entries.emplace_back(std::move(key), std::move(value));
  return true;
}

/// Replaces the key's value, or appends the pair when the key is new.
template <class K, class V>
void setEntry(std::vector<std::pair<K, V>>& entries, K key, V value) {
  if (V* v = findEntry(entries, key))
    *v = std::move(value);
  else
    entries.emplace_back(std::move(key), std::move(value));
}

}  // namespace hw
