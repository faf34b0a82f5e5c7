/*
 * Rescales the value of one child node on every read and forwards the other requests to that
 * child. The ranges are fixed at construction, so a changed child means a new node with the same
 * four numbers.
 */
#include "game/input/InputMapMap.h"

#include <cstdio>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/NumberParse.h"
#include "qeb/xbase/QebAssert.h"

InputMapMap::InputMapMap(InputMapper* pMapper, float fInputMin, float fInputMax, float fOutputMin, float fOutputMax)
    : m_pMapper(pMapper),
      m_fInputMin(fInputMin),
      m_fInputMax(fInputMax),
      m_fOutputMin(fOutputMin),
      m_fOutputMax(fOutputMax) {
  // The negated comparison also catches a NaN bound, which a test with >= would let through.
  if (!(m_fInputMin < m_fInputMax))
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_fInputMin < m_fInputMax");
}

float InputMapMap::GetValue() const {
  const float v = m_pMapper ? m_pMapper->GetValue() : 0.0f;
  if (m_fInputMin > v) return m_fOutputMin;
  if (v > m_fInputMax) return m_fOutputMax;
  // An empty (or NaN) input range has no slope: its one point maps to the
  // output minimum.
  if (!(m_fInputMin < m_fInputMax)) return m_fOutputMin;
  // With input 0 to 1 and output 1 to -1, a value of 0.25 gives -2 * 0.25 / 1 + 1 = 0.5. The tests
  // above have ruled out a zero divisor.
  return (m_fOutputMax - m_fOutputMin) * (v - m_fInputMin) / (m_fInputMax - m_fInputMin) + m_fOutputMin;
}

void InputMapMap::CollectSources(std::vector<InputSource*>& rSources) const {
  if (m_pMapper) m_pMapper->CollectSources(rSources);
}

QebPtr<QebScript::Datum> InputMapMap::ToDatum() const {
  QebPtr<QebScript::Datum> pNode = new QebScript::Datum();
  pNode->SetValueText("Map");
  char szNumber[64];
  const struct {
    const char* pszKey;
    float fValue;
  } aNumbers[] = {{"Imin", m_fInputMin}, {"Imax", m_fInputMax}, {"Omin", m_fOutputMin}, {"Omax", m_fOutputMax}};
  for (const auto& number : aNumbers) {
    QebScript::FormatFixedC(szNumber, sizeof(szNumber), static_cast<double>(number.fValue));
    pNode->Insert(number.pszKey, szNumber);
  }
  AppendChildNode(pNode.Get(), "Mapper", m_pMapper.Get());
  return pNode;
}

void InputMapMap::ReplaceSource(InputSource* pSource) {
  if (m_pMapper) m_pMapper->ReplaceSource(pSource);
}

bool InputMapMap::PollSourceEvent(bool* pConnected, bool* pChanged, int32_t* pArgument) {
  if (m_pMapper) return m_pMapper->PollSourceEvent(pConnected, pChanged, pArgument);
  // Without a child the outputs are still filled, with the same values InputMapGet gives when it
  // has no source.
  if (pConnected) *pConnected = false;
  if (pChanged) *pChanged = false;
  if (pArgument) *pArgument = -1;
  return false;
}

void InputMapMap::CollectActionNames(const InputSource* pSource, std::vector<std::string>& rNames) const {
  if (m_pMapper) m_pMapper->CollectActionNames(pSource, rNames);
}

QebPtr<InputMapper> InputMapMap::WithoutSources(const std::vector<const InputSource*>& rSources) {
  // A node without a child reads no source, so there is nothing to take out.
  if (!m_pMapper) return this;
  const QebPtr<InputMapper> pKept = m_pMapper->WithoutSources(rSources);
  if (!pKept) return nullptr;
  // Returning this same node for an unchanged child lets a parent see by comparing pointers that
  // nothing was removed.
  if (pKept.Get() == m_pMapper.Get()) return this;
  // The constructor's range check runs again here, so an empty input range is reported once more.
  return new InputMapMap(pKept.Get(), m_fInputMin, m_fInputMax, m_fOutputMin, m_fOutputMax);
}
