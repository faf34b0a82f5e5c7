#include "game/input/InputSource.h"

#include "game/input/InputDevice.h"

InputSource::InputSource(const char* pszName, InputDevice* pDevice)
    : m_sName(pszName ? pszName : ""), m_pDevice(pDevice) {}

InputSource::~InputSource() = default;

float InputSource::GetActionValue(uint32_t uIndex) const {
  return uIndex < m_Values.size() ? m_Values[uIndex] : 0.0f;
}

void InputSource::SetActionValue(uint32_t uIndex, float fValue) {
  if (!m_pDevice || uIndex >= m_pDevice->GetActionCount()) return;
  if (m_Values.size() <= uIndex) m_Values.resize(m_pDevice->GetActionCount(), 0.0f);
  m_Values[uIndex] = fValue;
}

HRESULT InputSource::FindActionIndex(const char* pszName, uint32_t* pIndex) const {
  if (!m_pDevice) return E_FAIL;
  uint32_t uCode = 0;
  if (FAILED(m_pDevice->GetActionCodeByName(pszName, &uCode))) return E_FAIL;
  return FindActionIndexByCode(uCode, pIndex);
}

HRESULT InputSource::FindActionIndexByCode(uint32_t uCode, uint32_t* pIndex) const {
  if (!m_pDevice) return E_FAIL;
  const int32_t iIndex = m_pDevice->FindCodeIndex(uCode);
  if (iIndex < 0) return E_FAIL;
  if (pIndex) *pIndex = static_cast<uint32_t>(iIndex);
  return 0;
}

void InputSource::SetActive(bool bActive) {
  if (m_bStatusPending && bActive != m_bActive) m_bChanged = true;
  m_bActive = bActive;
  m_bStatusPending = true;
}

void InputSource::SetPendingCode(int32_t iCode) {
  m_bStatusPending = true;
  m_bCodeSet = true;
  m_iCode = iCode;
}

bool InputSource::TakeStatus(bool* pActive, bool* pChanged, int32_t* pCode) {
  const bool bPending = m_bStatusPending;
  if (pActive) *pActive = m_bActive;
  if (pChanged) *pChanged = m_bChanged;
  if (pCode) *pCode = m_iCode;
  m_bStatusPending = false;
  m_bChanged = false;
  m_iCode = -1;
  return bPending;
}
