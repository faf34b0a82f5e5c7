#include "common/eventsystem/ES_System.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XUID.h"

namespace {
ES_System* c_pTheInstance = nullptr;
}  // namespace

ES_System* ES_System::GetInstance() {
  if (!c_pTheInstance) c_pTheInstance = new ES_System;
  QEB_ASSERT(c_pTheInstance);
  return c_pTheInstance;
}

void ES_System::DestroyInstance() {
  delete c_pTheInstance;
  c_pTheInstance = nullptr;
}

ES_System* ES_System::PeekInstance() { return c_pTheInstance; }

ES_System::ES_System() : m_SequenceUIDs(std::make_unique<XUID>()) {}

ES_System::~ES_System() = default;

bool ES_System::Initialise() {
  Clear();
  if (!m_SequenceUIDs->Initialise(kMaxSequences, false)) {
    QebPrintf("Cannot initialise the World System --> SceneGraph Issue\n");
    return false;
  }
  m_EntityManager.Initialise();
  m_bInitialised = true;
  return true;
}

void ES_System::Clear() {
  m_EventSequences.clear();
  m_EntityManager.ResetPools();
  m_SequenceUIDs->Free();
  m_bInitialised = false;
  m_bSuspended = false;
}

bool ES_System::Shutdown() {
  if (m_bInitialised) m_SequenceUIDs->Free();
  return true;
}

bool ES_System::Update(float fLogicalTime, int32_t iEventType) {
  (void)fLogicalTime;
  (void)iEventType;
  if (m_bSuspended) return true;
  // A sequence holds no events yet: there is nothing to advance.
  return true;
}

void ES_System::AddSequence(const XString& strName) {
  ES_EventSequence sequence;
  sequence.strName = strName;
  uint16_t uIndex = 0;
  const bool bPool = m_SequenceUIDs->GetCapacity() != 0;
  QEB_ASSERT(bPool && "uid.IsInitialised()");
  if (bPool) {
    const int32_t theIndex = m_SequenceUIDs->AllocateUniqueID();
    QEB_ASSERT(theIndex > 0 && "theIndex != XIDIndexNULL");
    if (theIndex > 0) uIndex = static_cast<uint16_t>(theIndex);
  }
  sequence.id = XID(ES_Types::ES_TYPE_EVENT_SEQUENCE, uIndex);
  m_EventSequences.push_back(sequence);
}

void ES_System::RemoveSequence(const XString& strName) {
  for (auto it = m_EventSequences.begin(); it != m_EventSequences.end(); ++it) {
    if (std::strcmp(it->strName.c_str(), strName.c_str()) != 0) continue;
    const bool bPool = m_SequenceUIDs->GetCapacity() != 0;
    QEB_ASSERT(bPool && "uid.IsInitialised()");
    if (bPool && it->id.GetIndex() != 0) m_SequenceUIDs->FreeUniqueID(it->id.GetIndex());
    m_EventSequences.erase(it);
    return;
  }
}

const ES_EventSequence* ES_System::GetSequence(uint32_t uPosition) const {
  QEB_ASSERT(uPosition < m_EventSequences.size() && "seqIndex < m_EventSequences.size()");
  return uPosition < m_EventSequences.size() ? &m_EventSequences[uPosition] : nullptr;
}
