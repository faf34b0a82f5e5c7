// XUID: hands out small positive integer ids, always the lowest free one,
// and takes them back. A table is sized once; id 0 is reserved and never
// handed out. It can also reserve a given id, merge another table, compute a
// checksum, save itself to a small binary file and load itself from one, and
// build a remapping that renumbers the used ids densely.
//
// File format (little-endian): the bytes 'U', 'I', 'D', 0; the capacity
// (u32); the bit array, (capacity / 32) * 4 + 4 bytes, bit i of the array
// (byte i / 8, bit i mod 8) set when id i is in use.
//
// An XUID belongs to one thread; it has no lock.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xbase/QebDefs.h"

class XUID {
 public:
  // Capacity limits: requests below the minimum become it; Initialise
  // reports above kMaxCapacity, a loaded table must lie within
  // kMinCapacity..kMaxLoadCapacity.
  static constexpr uint32_t kMinCapacity = 32;
  static constexpr uint32_t kMaxCapacity = 500000;
  static constexpr uint32_t kMaxLoadCapacity = 100000;
  // Bytes before the bit array in the file.
  static constexpr uint32_t kHeaderSize = 8;

  XUID() = default;
  ~XUID() { Free(); }
  XUID(const XUID&) = delete;
  XUID& operator=(const XUID&) = delete;

  // Deletes the array and the remapping table and clears every field.
  void Free();
  // Frees, then sizes the table (ids 1 to capacity) and reserves id 0. An
  // untracked table skips the bookkeeping of release and reserve.
  bool Initialise(uint32_t uCapacity, bool bUntracked);
  // Clears every id, reserves id 0 again. False (nothing done) when locked.
  bool Reset();

  // The lowest free id, marked used; 0 when every id is in use; -1 while
  // the table is locked.
  int32_t AllocateUniqueID();
  // The id the next allocation would give, without taking it.
  int32_t PeekUniqueID();
  void FreeUniqueID(uint32_t uID);
  void ReserveUniqueID(uint32_t uID);
  bool IsUsed(uint32_t uID) const;
  // Recounts the used ids from 1 to the highest and stores the count; 0
  // without an array or for an untracked table.
  uint32_t CountUsed();
  // Stores and returns the highest used id (0 when none).
  uint32_t FindHighest();
  // The highest used id below uLimit (and within the table), 0 when none;
  // a word of the array at a time.
  uint32_t HighestUsedBelow(uint32_t uLimit) const;
  // ORs the other table's ids into this one. False when locked, when other
  // is null or empty, or when its capacity is larger.
  bool Merge(const XUID* pOther);
  // The capacity plus the sum of all words of the array (32-bit); 0 without
  // an array or for an untracked table.
  uint32_t GetChecksum() const;
  uint32_t GetDataSize() const { return (m_uCapacity / 32) * 4 + 4; }
  uint32_t GetWordCount() const { return m_uCapacity / 32 + 1; }

  // Renumbers the used ids densely, in increasing order, from 1.
  bool BuildRemap();
  // The new number of an old id; 0 for id 0, for an id beyond the table
  // (reported) and when there is no table.
  uint32_t Remap(uint32_t uID) const;
  uint32_t GetRemapCount() const { return m_uRemapCount; }
  // Replaces the ids by their new numbers 1 ... count and drops the table.
  bool ApplyRemap();

  // Writes the table through the engine's file class.
  bool BinarySave(const char* pszPath) const;
  // Reads a table from the bytes of a saved file. A null or short buffer, a
  // wrong tag, or a capacity outside kMinCapacity..kMaxLoadCapacity is
  // reported and refused, and the table is then empty.
  bool BinaryLoad(const void* pData, uint32_t uSize);
  // The file's bytes as BinarySave writes them (empty without an array).
  bool SaveToMemory(uint8_t* pOut, uint32_t uSize) const;

  // Formats the message (at most 1023 characters) and reports it as a failed
  // check "0".
  static void Error(const char* pMessage, ...) QEB_PRINTF_FORMAT(1, 2);
  // Formats the message; the text goes nowhere.
  static void Warn(const char* pMessage, ...) QEB_PRINTF_FORMAT(1, 2);

  void SetLocked(bool bLocked) { m_bLocked = bLocked; }
  bool IsLocked() const { return m_bLocked; }
  bool IsUntracked() const { return m_bUntracked; }
  uint32_t GetCapacity() const { return m_uCapacity; }
  uint32_t GetHighest() const { return m_uHighest; }
  uint32_t GetUsedCount() const { return m_uUsed; }
  const uint32_t* GetWords() const { return m_pIDs.get(); }

 private:
  bool TestBit(uint32_t uID) const { return (m_pIDs[uID >> 5] >> (uID & 31)) & 1u; }
  void SetBit(uint32_t uID) { m_pIDs[uID >> 5] |= 1u << (uID & 31); }
  void ClearBit(uint32_t uID) { m_pIDs[uID >> 5] &= ~(1u << (uID & 31)); }
  // Ids that have a bit in the array.
  uint32_t BitCount() const { return m_pIDs ? GetWordCount() * 32 : 0; }
  bool Allocate(uint32_t uCapacity);

  bool m_bLocked = false;
  bool m_bUntracked = false;
  std::unique_ptr<uint32_t[]> m_pIDs;
  uint32_t m_uCapacity = 0;
  uint32_t m_uHighest = 0;
  uint32_t m_uUsed = 0;
  std::unique_ptr<uint32_t[]> m_pRemapper;
  uint32_t m_uRemapCount = 0;
  uint32_t m_uRemapSize = 0;  // entries of the remapping table
};
