// The synchronisation audit: a debugging record of the logical state that
// peers of a network match can compare to find where their runs part.
//
// No audit is kept in a normal run: GetInstance answers none, and the
// reports guarded by it do not run. An audit that is made records entries
// into a fixed amount of space; once an entry no longer fits, it stops
// recording and raises the process-wide out-of-space flag, upon which the
// game flow ends the program (a run whose record is cut short cannot be
// compared).
#pragma once

#include <cstdint>
#include <vector>

// Set when an audit ran out of recording space.
extern bool g_bSyncAuditOutOfSpace;

class SyncAudit {
 public:
  // An audit with this many bytes of recording space.
  explicit SyncAudit(uint32_t uCapacity);

  // The shared audit: none.
  static SyncAudit* GetInstance() { return nullptr; }
  static bool IsOutOfSpace() { return g_bSyncAuditOutOfSpace; }
  static void ClearOutOfSpace() { g_bSyncAuditOutOfSpace = false; }

  // Appends an entry. False, with the out-of-space flag raised, when the
  // entry does not fit in the space left; nothing of it is kept then, and
  // nothing is recorded afterwards.
  bool Record(const void* pData, uint32_t uSize);

  uint32_t GetCapacity() const { return m_uCapacity; }
  uint32_t GetUsed() const { return static_cast<uint32_t>(m_Bytes.size()); }
  bool IsFull() const { return m_bFull; }
  const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }

 private:
  uint32_t m_uCapacity;
  bool m_bFull = false;
  std::vector<uint8_t> m_Bytes;
};
