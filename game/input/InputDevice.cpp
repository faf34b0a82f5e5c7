#include "game/input/InputDevice.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

InputDevice::InputDevice(const char* pszName) : m_sName(pszName ? pszName : "") {}

HRESULT InputDevice::AddAction(const char* pszName, uint32_t uCode) {
  if (!pszName || !*pszName || FindActionIndex(pszName) >= 0) return E_FAIL;
  m_Actions.push_back(Action{pszName, uCode});
  return 0;
}

uint32_t InputDevice::GetActionCode(uint32_t uIndex) const {
  const bool bInRange = uIndex < m_Actions.size();
  if (!bInRange)
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_Head + Index < m_Tail");
  return bInRange ? m_Actions[uIndex].uCode : kNoCode;
}

const char* InputDevice::GetActionName(uint32_t uIndex) const {
  const bool bInRange = uIndex < m_Actions.size();
  if (!bInRange)
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_Head + Index < m_Tail");
  return bInRange ? m_Actions[uIndex].sName.c_str() : nullptr;
}

HRESULT InputDevice::GetActionCodeByName(const char* pszName, uint32_t* pCode) const {
  const int32_t iIndex = FindActionIndex(pszName);
  if (iIndex < 0) return E_FAIL;
  if (pCode) *pCode = m_Actions[iIndex].uCode;
  return 0;
}

int32_t InputDevice::FindCodeIndex(uint32_t uCode) const {
  for (size_t i = 0; i < m_Actions.size(); ++i)
    if (m_Actions[i].uCode == uCode) return static_cast<int32_t>(i);
  return -1;
}

int32_t InputDevice::FindActionIndex(const char* pszName) const {
  if (!pszName) return -1;
  for (size_t i = 0; i < m_Actions.size(); ++i)
    if (QebStricmp(m_Actions[i].sName.c_str(), pszName) == 0) return static_cast<int32_t>(i);
  return -1;
}

HRESULT InputDevice::GetScanCode(const char* pszAction, uint32_t* pScanCode) const {
  return GetActionCodeByName(pszAction, pScanCode);
}
