// One lobby option: an id and up to 128 values, each with a 64-bit value,
// a display text, an optional data block and a selected flag. The lobby
// service keeps its match set-up and every player's own choices as options,
// and sends them to the other devices as option records.
//
// Option record (all integers little-endian): the number of used values
// (uint32), then for each used value in index order: the option id (4),
// the declared count (4), the value's index (4), selected (one byte, 0x33
// yes, 0x55 no), the 64-bit value (8), the text and a 0 (a value without
// text: a single 0), the data size (4), then the data block (its size
// again, 4 bytes, and the bytes).
//
// A record comes from another device: Parse checks the whole record
// (lengths, the value count, every index, the data sizes, at most
// kMaxDataSize bytes a block) before Apply changes anything, so a record
// that is refused leaves the option as it was. Logic thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/netplay/NetHelper.h"
#include "qeb/xbase/XString.h"

struct NetOptionValue {
  uint8_t IsUsed = 0;
  uint64_t Value = 0;
  int32_t Index = 0;
  uint8_t Selected = 0;
  uint8_t HasText = 0;
  XString Text;
  std::unique_ptr<uint8_t[]> Data;
  uint32_t DataSize = 0;
};

class NetOptions {
 public:
  static constexpr uint32_t kMaxValues = 128;
  static constexpr uint32_t kMaxDataSize = 65536;
  static constexpr int32_t kInvalidId = -1;

  explicit NetOptions(int32_t iId);
  NetOptions(const NetOptions&) = delete;
  NetOptions& operator=(const NetOptions&) = delete;

  // Fills the first unused value (the data is copied) and returns its
  // index; -1 when all 128 are used or the block is over kMaxDataSize.
  int32_t AddValue(uint64_t uValue, const char* pszText, const void* pData, uint32_t uSize, bool bSelected,
                   bool bHasText);
  int32_t GetId() const { return m_Id; }
  // The declared count when asked for and not 0, else the used values.
  uint32_t GetOptionCount(bool bUseDeclared) const;
  uint32_t GetDeclaredCount() const { return m_DeclaredCount; }
  // The first used and selected value; -1 (reported) when none.
  int32_t GetSelectedIndex() const;
  // Without the report, for callers that ask whether there is one.
  int32_t FindSelectedIndex() const;
  // Makes i the only selected value; changed when that moved anything. An
  // index past the used values is reported and changes nothing (so do the
  // setters below).
  void SelectValue(uint32_t i);
  uint64_t GetValue(uint32_t i) const;  // 0 out of range
  void SetValue(uint64_t uValue, uint32_t i);
  XString GetText(uint32_t i) const;  // " " out of range
  void SetText(const char* pszText, uint32_t i);
  bool HasText(uint32_t i) const;
  bool IsSelected(uint32_t i) const;
  // The block and its size; null (size 0) out of range or without one.
  const uint8_t* GetData(uint32_t i, uint32_t& uSize) const;
  // Replaces the block with a copy (null or 0 bytes: none); a block over
  // kMaxDataSize is reported and refused.
  void SetData(const void* pData, uint32_t uSize, uint32_t i);
  void MarkChanged() { m_bChanged = true; }
  bool IsChanged() const { return m_bChanged; }
  bool TakeChanged() {
    const bool bChanged = m_bChanged;
    m_bChanged = false;
    return bChanged;
  }

  // Appends the option record; null (nothing usable written) when it does
  // not fit before pEnd.
  uint8_t* Serialise(uint8_t* pPos, const uint8_t* pEnd) const;

  // A checked record, ready to apply.
  struct Parsed {
    struct Item {
      uint32_t uIndex = 0;
      uint32_t uDeclared = 0;
      bool bSelectedKnown = false;
      bool bSelected = false;
      uint64_t uValue = 0;
      bool bText = false;
      XString Text;
      uint32_t uDataOffset = 0;  // into the record's bytes
      uint32_t uDataSize = 0;
    };
    std::vector<Item> items;
    const uint8_t* pBase = nullptr;
    const char* pszFault = nullptr;  // why the record was refused
  };
  // Checks a record against this option: null (the fault in pszFault) for
  // a record that is cut short, holds another value count
  // than the option, names an index of 128 or more or an unused value, or a
  // data block over kMaxDataSize or whose two sizes differ. The bytes must
  // outlive the parsed record until it is applied.
  const uint8_t* Parse(const uint8_t* pPos, const uint8_t* pEnd, Parsed& parsed) const;
  // Applies a parsed record: the declared count, each value's selection,
  // value, text (an empty text leaves the local one) and data. The changed
  // flag is left as it was.
  void Apply(const Parsed& parsed);
  // Parse and, when it passes, Apply; null when refused (nothing changed,
  // one log line with the fault).
  const uint8_t* Deserialise(const uint8_t* pPos, const uint8_t* pEnd);

 private:
  // The value when i is below the used count, else reported and null.
  NetOptionValue* UsedValue(uint32_t i);
  const NetOptionValue* UsedValue(uint32_t i) const;

  int32_t m_Id = kInvalidId;
  uint32_t m_DeclaredCount = 0;
  bool m_bChanged = false;
  NetOptionValue m_OptionList[kMaxValues];
  uint32_t m_uUsed = 0;
  std::unique_ptr<NetHelper::Lock> m_pLock;
};
