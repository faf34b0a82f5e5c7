/*
 * A leaf of the binder graph that reads one action of one source at the moment it is asked. The
 * index is settled at construction and stays right when ReplaceSource swaps the source, because
 * both must share one device. An index of ~0 means no action and lies above every action count, so
 * the ordinary range checks cover it.
 */
#include "game/input/InputMapGet.h"

#include <algorithm>

#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

InputMapGet::InputMapGet(InputSource* pSource, uint32_t uIndex) : m_pSource(pSource), m_uIndex(uIndex) {
  if (uIndex == ~0u) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "uIndex != ~0u");
}

InputMapGet::InputMapGet(InputSource* pSource, const char* pszAction) : m_pSource(pSource) {
  uint32_t uIndex = ~0u;
  const HRESULT hResult = pSource ? pSource->FindActionByName(pszAction, &uIndex) : E_FAIL;
  if (FAILED(hResult)) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "XSUCCEEDED(hResult)");
    uIndex = ~0u;
  }
  m_uIndex = uIndex;
}

float InputMapGet::GetValue() const {
  // A node without an action (its name was not on the device) reads nothing.
  if (!m_pSource || m_uIndex >= m_pSource->GetActionCount()) return 0.0f;
  // The index was tested above, so a node without an action does not set off the source's
  // out-of-range report on each read.
  return m_pSource->GetActionValue(m_uIndex);
}

void InputMapGet::CollectSources(std::vector<InputSource*>& rSources) const {
  // The search keeps a source listed once even when several nodes of a graph read it.
  if (m_pSource && std::find(rSources.begin(), rSources.end(), m_pSource.Get()) == rSources.end())
    rSources.push_back(m_pSource.Get());
}

// The action is written by name, not by index. A missing source or action becomes an empty string,
// so both keys are present either way.
QebPtr<QebScript::Datum> InputMapGet::ToDatum() const {
  QebPtr<QebScript::Datum> pNode = new QebScript::Datum();
  pNode->SetValueText("Get");
  pNode->Insert("Source", m_pSource ? m_pSource->GetName() : "");
  const char* pszAction = nullptr;
  if (m_pSource && m_pSource->GetDevice() && m_uIndex < m_pSource->GetDevice()->GetActionCount())
    pszAction = m_pSource->GetDevice()->GetActionName(m_uIndex);
  pNode->Insert("Action", pszAction ? pszAction : "");
  return pNode;
}

void InputMapGet::ReplaceSource(InputSource* pSource) {
  // Devices are compared by pointer, so one that merely has the same name does not match; a null
  // source is ignored.
  if (pSource && m_pSource && pSource->GetDevice() == m_pSource->GetDevice()) m_pSource = pSource;
}

bool InputMapGet::PollSourceEvent(bool* pConnected, bool* pChanged, int32_t* pArgument) {
  if (!m_pSource) {
    if (pConnected) *pConnected = false;
    if (pChanged) *pChanged = false;
    if (pArgument) *pArgument = -1;
    return false;
  }
  // Polling clears the source's event, so of several nodes reading one source only the first
  // polled sees it.
  return m_pSource->PollConnectionEvent(pConnected, pChanged, pArgument);
}

void InputMapGet::CollectActionNames(const InputSource* pSource, std::vector<std::string>& rNames) const {
  if (!pSource || pSource != m_pSource.Get() || !m_pSource->GetDevice()) return;
  if (m_uIndex < m_pSource->GetDevice()->GetActionCount()) rNames.emplace_back(m_pSource->GetDevice()->GetActionName(m_uIndex));
}

QebPtr<InputMapper> InputMapGet::WithoutSources(const std::vector<const InputSource*>& rSources) {
  if (std::find(rSources.begin(), rSources.end(), m_pSource.Get()) != rSources.end()) return nullptr;
  return this;
}
