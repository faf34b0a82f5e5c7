// Value maps: the table of one scheme option, pairing each display word
// with a value.
//
// Scheme options are stored as words (the texts the front end shows), the
// game needs numbers and truth values; a map converts in both directions.
// Lookups by text compare the lower-cased key text exactly (callers pass
// lower case); the first matching entry wins in both directions.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

class ValueMapBase {
 public:
  virtual ~ValueMapBase() = default;
  // Text of entry i as written; null past the end.
  virtual const char* GetEntryText(uint32_t Entry) const = 0;
  // Id word of entry i (always 0); 255 past the end.
  virtual uint32_t GetEntryId(uint32_t Entry) const = 0;
  // Lower-case text of entry i; null past the end.
  virtual const char* GetEntryKey(uint32_t Entry) const = 0;

  uint32_t GetNumEntries() const { return m_Entries; }
  // The entry count under the front end's name.
  uint32_t GetCount() const { return m_Entries; }

 protected:
  uint32_t m_Entries = 0;
  uint32_t m_uWord = 0;
};

template <class T>
class ValueMap : public ValueMapBase {
 public:
  struct Entry {
    uint32_t Id = 0;
    XString Display;  // as written in the file
    XString Key;      // the display text in lower case
    T Value{};
  };

  ValueMap(uint32_t n, const Entry* pEntries, uint32_t uWord) : m_pEntries(pEntries, pEntries + n) {
    m_Entries = n;
    m_uWord = uWord;
  }

  // The value of the first entry whose key equals the text; reports "false"
  // and gives 0 when none does.
  T FindValue(const char* pszText) const {
    if (pszText)
      for (const Entry& e : m_pEntries)
        if (std::strcmp(e.Key.c_str(), pszText) == 0) return e.Value;
    QEB_ASSERT(false);
    return T{};
  }

  // The key text of the first entry whose value equals the value; reports
  // "false" and gives an empty text when none does.
  XString FindText(T value) const {
    for (const Entry& e : m_pEntries)
      if (Same(e.Value, value)) return e.Key;
    QEB_ASSERT(false);
    return XString();
  }

  // The entry text as written of the first entry whose value equals the
  // value; reports "false" and gives an empty text when none does.
  XString GetTextForValue(T value) const {
    for (const Entry& e : m_pEntries)
      if (Same(e.Value, value)) return e.Display;
    QEB_ASSERT(false);
    return XString();
  }

  // The index of the first entry whose value equals the value; reports
  // "false" and gives 0 when none does.
  uint32_t FindEntry(T value) const {
    for (uint32_t i = 0; i < m_Entries; ++i)
      if (Same(m_pEntries[i].Value, value)) return i;
    QEB_ASSERT(false);
    return 0;
  }

  T GetValue(uint32_t Entry) const {
    QEB_ASSERT(Entry < m_Entries);
    return Entry < m_Entries ? m_pEntries[Entry].Value : T{};
  }

  const char* GetEntryText(uint32_t Entry) const override {
    QEB_ASSERT(Entry < m_Entries);
    return Entry < m_Entries ? m_pEntries[Entry].Display.c_str() : nullptr;
  }
  uint32_t GetEntryId(uint32_t Entry) const override {
    QEB_ASSERT(Entry < m_Entries);
    return Entry < m_Entries ? m_pEntries[Entry].Id : 255u;
  }
  const char* GetEntryKey(uint32_t Entry) const override {
    QEB_ASSERT(Entry < m_Entries);
    return Entry < m_Entries ? m_pEntries[Entry].Key.c_str() : nullptr;
  }

 private:
  // Byte-sized maps compare bytes, the 32-bit map 32-bit words.
  static bool Same(const T& a, const T& b) { return a == b; }

  std::vector<Entry> m_pEntries;
};
