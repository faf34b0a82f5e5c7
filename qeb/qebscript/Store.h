// The global store ("data segment") of the script system.
//
// Maps a NameKey to a Value that lives elsewhere (not owned): chunks put
// their exported globals into it and take their imports from it by
// reference; native functions are Values of kind kType_Trap in it. New
// entries are appended unsorted; Find scans the appended part and then
// bisects the sorted part, and Sort turns the whole table into the sorted
// part. A key is in the store at most once.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebscript/Value.h"

namespace QebScript {

class Store {
 public:
  // The array grows by this many entries when full.
  static constexpr uint32_t kGrowStep = 64;

  Store() noexcept = default;
  ~Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Fails (recording a message) when the key is already present.
  HRESULT Insert(NameKey key, Value* pValue);
  Value* Find(NameKey key) const noexcept;
  // out becomes a reference to the found Value, or uninitialised.
  void Get(Value& out, NameKey key) const noexcept;
  void Get(Value& out, const char* pszName) const noexcept { Get(out, NameKey(pszName)); }
  HRESULT Remove(NameKey key);
  void Sort();

  // The stream form: capacity, entry count, sorted count, then per entry its
  // key and (unless a native) its Value.
  HRESULT Save(StreamWriter& writer) const;
  // Reads a stream written by a store of the same structure into the local
  // Values; a stream of another structure is refused.
  HRESULT Load(StreamReader& reader);

  uint32_t GetCount() const noexcept { return uint32_t(m_Entries.size()); }
  uint32_t GetSortedCount() const noexcept { return m_Sorted; }
  uint32_t GetCapacity() const noexcept { return m_Capacity; }
  NameKey GetKey(uint32_t nIndex) const noexcept { return m_Entries[nIndex].key; }
  Value* GetValue(uint32_t nIndex) const noexcept { return m_Entries[nIndex].pValue; }

 private:
  struct Entry {
    NameKey key;
    Value* pValue;
  };
  // Index of the key, or -1.
  int64_t IndexOf(NameKey key) const noexcept;

  std::vector<Entry> m_Entries;
  uint32_t m_Sorted = 0;    // entries [0, m_Sorted) are ordered by key
  uint32_t m_Capacity = 0;  // recorded capacity, in steps of 64 entries
};

}  // namespace QebScript
