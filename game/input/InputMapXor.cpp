/*
 * Joins two child nodes into one value that is nonzero only while exactly one of them is. The
 * other methods visit both children, the first before the second, and either child may be null.
 */
#include "game/input/InputMapXor.h"

#include "qeb/qebscript/Datum.h"

InputMapXor::InputMapXor(InputMapper* pFirst, InputMapper* pSecond) : m_pFirst(pFirst), m_pSecond(pSecond) {}

float InputMapXor::GetValue() const {
  // Both sides are always read, the first before the second.
  const float a = m_pFirst ? m_pFirst->GetValue() : 0.0f;
  const float b = m_pSecond ? m_pSecond->GetValue() : 0.0f;
  // With 0 and 0.5 the result is 0.5; with 1 and -1 it is 0 because both are active, not because
  // they add up to 0.
  if (a == 0.0f) return b;
  if (b == 0.0f) return a;
  return 0.0f;
}

void InputMapXor::CollectSources(std::vector<InputSource*>& rSources) const {
  if (m_pFirst) m_pFirst->CollectSources(rSources);
  if (m_pSecond) m_pSecond->CollectSources(rSources);
}

QebPtr<QebScript::Datum> InputMapXor::ToDatum() const {
  QebPtr<QebScript::Datum> pNode = new QebScript::Datum();
  pNode->SetValueText("Xor");
  AppendChildNode(pNode.Get(), "MapperA", m_pFirst.Get());
  AppendChildNode(pNode.Get(), "MapperB", m_pSecond.Get());
  return pNode;
}

void InputMapXor::ReplaceSource(InputSource* pSource) {
  if (m_pFirst) m_pFirst->ReplaceSource(pSource);
  if (m_pSecond) m_pSecond->ReplaceSource(pSource);
}

bool InputMapXor::PollSourceEvent(bool* pConnected, bool* pChanged, int32_t* pArgument) {
  // The connected flags start as true so that an absent side does not pull the combined flag down
  // to false.
  bool bConnectedA = true, bChangedA = false, bConnectedB = true, bChangedB = false;
  int32_t iArgumentA = -1, iArgumentB = -1;
  const bool bA = m_pFirst && m_pFirst->PollSourceEvent(&bConnectedA, &bChangedA, &iArgumentA);
  // Polled in a statement of its own so that it happens even when the first side had an event; a
  // single || over both calls would leave this one pending.
  const bool bB = m_pSecond && m_pSecond->PollSourceEvent(&bConnectedB, &bChangedB, &iArgumentB);
  if (pConnected) *pConnected = bConnectedA && bConnectedB;
  if (pChanged) *pChanged = bChangedA || bChangedB;
  // The first side's argument wins; the second's is used only when the first gave -1.
  if (pArgument) *pArgument = iArgumentA != -1 ? iArgumentA : iArgumentB;
  return bA || bB;
}

void InputMapXor::CollectActionNames(const InputSource* pSource, std::vector<std::string>& rNames) const {
  if (m_pFirst) m_pFirst->CollectActionNames(pSource, rNames);
  if (m_pSecond) m_pSecond->CollectActionNames(pSource, rNames);
}

QebPtr<InputMapper> InputMapXor::WithoutSources(const std::vector<const InputSource*>& rSources) {
  const QebPtr<InputMapper> pFirst = m_pFirst ? m_pFirst->WithoutSources(rSources) : nullptr;
  const QebPtr<InputMapper> pSecond = m_pSecond ? m_pSecond->WithoutSources(rSources) : nullptr;
  // A side that was null from the start compares equal here, so it does not count as removed.
  if (pFirst.Get() == m_pFirst.Get() && pSecond.Get() == m_pSecond.Get()) return this;
  // The side that is left stands in for the whole node; with neither left this returns null.
  if (!pFirst || !pSecond) return pFirst ? pFirst : pSecond;
  return new InputMapXor(pFirst.Get(), pSecond.Get());
}
