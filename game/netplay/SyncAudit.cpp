/*
 * Appends raw entries to one byte buffer until an entry does not fit, after which the buffer stays
 * closed.
 */
#include "game/netplay/SyncAudit.h"

bool g_bSyncAuditOutOfSpace = false;

SyncAudit::SyncAudit(uint32_t uCapacity) : m_uCapacity(uCapacity) {}

bool SyncAudit::Record(const void* pData, uint32_t uSize) {
  if (m_bFull) return false;
  const uint32_t uLeft = m_uCapacity - GetUsed();
  if (uSize > uLeft || (uSize != 0 && pData == nullptr)) {
    // Null data with a nonzero size is refused too, but leaves recording open.
    if (uSize > uLeft) {
      m_bFull = true;
      g_bSyncAuditOutOfSpace = true;
    }
    return false;
  }
  const uint8_t* pBytes = static_cast<const uint8_t*>(pData);
  m_Bytes.insert(m_Bytes.end(), pBytes, pBytes + uSize);
  return true;
}
