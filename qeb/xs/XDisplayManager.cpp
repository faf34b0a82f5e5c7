#include "qeb/xs/XDisplayManager.h"

namespace {
XDisplayManager* s_pInstance = nullptr;
}

XDisplayManager::XDisplayManager(uint32_t uMaxDisplays) : m_Displays(uMaxDisplays), m_iCurrent(-1) {}

XDisplayManager::~XDisplayManager() {
  RemoveAllDisplays();
  m_Displays.clear();
}

XDisplayManager* XDisplayManager::GetInstance() {
  if (!s_pInstance) s_pInstance = new XDisplayManager(kDefaultMaxDisplays);
  return s_pInstance;
}

void XDisplayManager::ReleaseInstance() {
  delete s_pInstance;
  s_pInstance = nullptr;
}

int32_t XDisplayManager::AddDisplay(const char* pszName, bool bLogical) {
  for (size_t i = 0; i < m_Displays.size(); ++i) {
    Display& rDisplay = m_Displays[i];
    if (rDisplay.bInUse) continue;
    rDisplay = Display{pszName ? pszName : "", bLogical, 0.0f, true};
    return static_cast<int32_t>(i);
  }
  return -1;
}

bool XDisplayManager::RemoveDisplay(int32_t iIndex) {
  if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_Displays.size() || !m_Displays[iIndex].bInUse) return false;
  m_Displays[iIndex] = Display();
  if (m_iCurrent == iIndex) m_iCurrent = -1;
  return true;
}

void XDisplayManager::RemoveAllDisplays() {
  for (Display& rDisplay : m_Displays) rDisplay = Display();
  m_iCurrent = -1;
}

const XDisplayManager::Display* XDisplayManager::GetDisplay(int32_t iIndex) const {
  if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_Displays.size() || !m_Displays[iIndex].bInUse) return nullptr;
  return &m_Displays[iIndex];
}

uint32_t XDisplayManager::GetDisplayCount() const {
  uint32_t uCount = 0;
  for (const Display& rDisplay : m_Displays) uCount += rDisplay.bInUse ? 1u : 0u;
  return uCount;
}

bool XDisplayManager::SetCurrentDisplay(int32_t iIndex) {
  if (!GetDisplay(iIndex)) return false;
  m_iCurrent = iIndex;
  return true;
}

void XDisplayManager::SetLogicalTime(float fLogicClock) {
  for (Display& rDisplay : m_Displays)
    if (rDisplay.bInUse && rDisplay.bLogical) rDisplay.fLogicalTime = fLogicClock;
}
