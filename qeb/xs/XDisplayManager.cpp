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
    rDisplay = Display{pszName ? pszName : "", bLogical, 0.0f, true, 0, 0};
    return static_cast<int32_t>(i);
  }
  return -1;
}

bool XDisplayManager::RemoveDisplay(int32_t iIndex) {
  if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_Displays.size() || !m_Displays[iIndex].bInUse) return false;
  m_Displays[iIndex] = Display();
  if (m_iCurrent == iIndex) m_iCurrent = -1;
  if (m_iBegun == iIndex) m_iBegun = -1;
  return true;
}

void XDisplayManager::RemoveAllDisplays() {
  for (Display& rDisplay : m_Displays) rDisplay = Display();
  m_iCurrent = -1;
  m_iBegun = -1;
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

int32_t XDisplayManager::BeginDisplay(int32_t iIndex) {
  if (!GetDisplay(iIndex)) return kBeginInvalid;
  if (m_iBegun >= 0 && m_iBegun != iIndex) return kBeginBusy;
  m_iBegun = iIndex;
  m_iCurrent = iIndex;
  return 0;
}

bool XDisplayManager::EndDisplay(int32_t iIndex) {
  if (m_iBegun < 0 || m_iBegun != iIndex) return false;
  m_iBegun = -1;
  return true;
}

bool XDisplayManager::SetDisplaySize(int32_t iIndex, int32_t iWidth, int32_t iHeight) {
  if (!GetDisplay(iIndex)) return false;
  m_Displays[iIndex].iWidth = iWidth < 1 ? 1 : iWidth;
  m_Displays[iIndex].iHeight = iHeight < 1 ? 1 : iHeight;
  return true;
}

int32_t XDisplayManager::FindDisplay(const char* pszName) const {
  if (!pszName) return -1;
  for (size_t i = 0; i < m_Displays.size(); ++i)
    if (m_Displays[i].bInUse && m_Displays[i].strName == pszName) return static_cast<int32_t>(i);
  return -1;
}
