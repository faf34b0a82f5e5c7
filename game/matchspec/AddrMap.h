// The ordered map from a field's address to its one mark byte.
//
// Entries are kept in increasing address order, which for the MatchSpec
// record is the field order (counts before their elements),
// so a walk over the map is a walk over the record. Lookups go through a
// hash index over the addresses, so a checked read costs a few
// nanoseconds however many fields are registered. The hash only finds an
// entry; nothing ever iterates it.
#pragma once

#include <cstdint>
#include <vector>

class AddrMap {
 public:
  static constexpr int32_t kResult_Success = 0;
  static constexpr int32_t kResult_NotFound = 2;
  static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

  AddrMap() = default;
  AddrMap(const AddrMap&) = delete;
  AddrMap& operator=(const AddrMap&) = delete;

  static constexpr int32_t kResult_Exists = 1;

  // Adds an entry; refused with kResult_Exists when the address is present.
  // Remove, Find and Set answer kResult_NotFound for an unknown address.
  int32_t Insert(const void* pAddress, uint8_t uMark);
  int32_t Remove(const void* pAddress);
  int32_t Find(const void* pAddress, uint8_t& uMark) const;
  int32_t Set(const void* pAddress, uint8_t uMark);

  // Position of the entry in address order, or kNoIndex.
  uint32_t IndexOf(const void* pAddress) const;

  uint32_t GetCount() const { return static_cast<uint32_t>(m_Keys.size()); }
  uint8_t GetMarkAt(uint32_t uIndex) const { return m_Marks[uIndex]; }
  void SetMarkAt(uint32_t uIndex, uint8_t uMark) { m_Marks[uIndex] = uMark; }
  uintptr_t GetAddressAt(uint32_t uIndex) const { return m_Keys[uIndex]; }

  // The marks of every entry, in address order.
  const std::vector<uint8_t>& GetMarks() const { return m_Marks; }
  void SetMarks(const std::vector<uint8_t>& marks);

 private:
  static uint32_t HashOf(uintptr_t uKey);
  void Rebuild();
  void HashInsert(uintptr_t uKey, uint32_t uIndex);
  void HashErase(uintptr_t uKey);
  uint32_t HashFind(uintptr_t uKey) const;

  std::vector<uintptr_t> m_Keys;   // sorted
  std::vector<uint8_t> m_Marks;    // parallel to m_Keys
  // Open addressing with linear probing; a slot holds its address beside
  // its entry's index + 1 (0 = empty), so that a probe reads one line.
  struct Slot {
    uintptr_t uKey = 0;
    uint32_t uIndex1 = 0;
  };
  std::vector<Slot> m_Slots;
  uint32_t m_uMask = 0;
};
