/*
 * Holds the current value of each action of a device, plus a state with a change counter and a
 * one-slot record of connection events that a poll empties.
 */
#include "game/input/InputSource.h"

#include "game/input/InputDevice.h"
#include "qeb/xbase/QebAssert.h"

// The value table is sized once, so actions added to the device later have no value here.
InputSource::InputSource(const char* pszName, InputDevice* pDevice)
    : m_sName(pszName ? pszName : ""), m_pDevice(pDevice), m_Values(pDevice ? pDevice->GetActionCount() : 0, 0.0f) {}

InputSource::~InputSource() = default;

void InputSource::SetState(int32_t iState) {
  if (iState == m_iState) return;
  m_iState = iState;
  ++m_uStateChanges;
}

void InputSource::CountState(int32_t iState) {
  m_iState = iState;
  ++m_uStateChanges;
}

float InputSource::GetActionValue(uint32_t uIndex) const {
  if (uIndex < m_Values.size()) return m_Values[uIndex];
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "Index < m_Device->GetActionCount()");
  return 0.0f;
}

void InputSource::SetActionValue(uint32_t uIndex, float fValue) {
  if (uIndex < m_Values.size()) {
    m_Values[uIndex] = fValue;
    return;
  }
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "Index < GetDevice()->GetActionCount()");
}

HRESULT InputSource::FindActionByCode(uint32_t uCode, uint32_t* pIndex) const {
  return m_pDevice ? m_pDevice->FindActionByCode(uCode, pIndex) : E_FAIL;
}

HRESULT InputSource::FindActionByName(const char* pszName, uint32_t* pIndex) const {
  uint32_t uCode = 0;
  if (!m_pDevice || FAILED(m_pDevice->FindCodeByName(pszName, &uCode))) return E_FAIL;
  // The name leads to a code and the code to an index, so when two actions share a code this gives
  // the first of them, whichever was named.
  return FindActionByCode(uCode, pIndex);
}

void InputSource::ReportConnected(bool bConnected) {
  // Connect then disconnect before a poll: the first report only sets pending, the second finds
  // the flag different and marks the change.
  if (m_bEventPending && bConnected != m_bConnected) m_bEventChanged = true;
  m_bConnected = bConnected;
  m_bEventPending = true;
}

// Marks a change without touching the connected flag.
void InputSource::RecordConnectionEvent(int32_t iArgument) {
  m_bEventPending = true;
  m_bEventChanged = true;
  m_iEventArgument = iArgument;
}

bool InputSource::PollConnectionEvent(bool* pConnected, bool* pChanged, int32_t* pArgument) {
  const bool bPending = m_bEventPending;
  if (pConnected) *pConnected = m_bConnected;
  if (pChanged) *pChanged = m_bEventChanged;
  if (pArgument) *pArgument = m_iEventArgument;
  m_bEventPending = false;
  m_bEventChanged = false;
  m_iEventArgument = -1;
  return bPending;
}
