#include "game/input/PropertyInput.h"

#include <cstring>

#include "game/input/InputSystem.h"
#include "qeb/xbase/QebAssert.h"

uint8_t GadgetChannelMap::Find(int32_t iChannel, const char* pszClass, const char* pszExpr) {
  // A channel table rebuilt by the input system (a new round of boot) is
  // read again.
  const uint32_t uChannels = InputSystem::GetChannelCount();
  if (!m_bBuilt || uChannels != m_uChannelCount) {
    m_uChannelCount = uChannels;
    std::memset(m_Table, kUnmapped, sizeof(m_Table));
    for (int32_t i = 0; i < m_iCount; ++i) {
      const int32_t iFound = InputSystem::FindChannel(m_ppszNames[i]);
      if (iFound < 0 && !m_bReportMissing) continue;
      if (iFound < 0 || iFound >= LOGICAL_GUI_INPUT_LIMIT) {
        QebAssertFailed(pszClass, __LINE__, "Channel < LOGICAL_GUI_INPUT_LIMIT");
        continue;
      }
      m_Table[iFound] = static_cast<uint8_t>(i);
    }
    m_bBuilt = true;
  }
  // Checked before the table is read: network frames carry channels up to
  // 126, past the table's end.
  if (iChannel < 0 || iChannel >= LOGICAL_GUI_INPUT_LIMIT) {
    QebAssertFailed(pszClass, __LINE__, pszExpr);
    return kUnmapped;
  }
  return m_Table[iChannel];
}
