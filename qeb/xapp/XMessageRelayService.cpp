/*
 * Holds copies of messages until their due time and then sends them on. RelayMessage takes a free
 * slot, stores a record with the copy there and puts the slot number in m_Queue, which is kept
 * sorted by due time. Update takes due entries from the front, and CancelRelay removes one by its
 * handle. A slot is either in m_FreeSlots or in m_Queue, and whoever takes it out of the queue
 * must also clear its record.
 */
#include "qeb/xapp/XMessageRelayService.h"

#include <cstring>
#include <new>

#include "qeb/xapp/Message.h"
#include "qeb/xapp/MessagePool.h"
#include "qeb/xapp/MessageRegistrationService.h"
#include "qeb/xapp/XAppUnit.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_XMessageRelayServiceInfo = {"XMessageRelayService",
                                                        0,
                                                        sizeof(XMessageRelayService),
                                                        &CLSID_XMessageRelayService,
                                                        &g_XAppUnit,
                                                        0,
                                                        0,
                                                        0,
                                                        nullptr,
                                                        nullptr};
XServiceClass XMessageRelayService::c_class(&s_XMessageRelayServiceInfo, &Service::c_class,
                                            &QebCreateTracked<XMessageRelayService>, kCategoryService, nullptr);

XMessageRelayService* XMessageRelayService::c_pTheInstance = nullptr;

XMessageRelayService::XMessageRelayService() {
  QEB_ASSERT(c_pTheInstance == 0);
  c_pTheInstance = this;
  m_FreeSlots.reserve(kMaxRelayMessages);
  // Slots are taken from the back, so the highest index goes out first and the slot freed last is
  // reused first.
  for (uint32_t i = 0; i < kMaxRelayMessages; ++i) m_FreeSlots.push_back(i);
  m_Queue.reserve(kMaxRelayMessages);
}

XMessageRelayService::~XMessageRelayService() {
  // Messages still waiting are dropped without being sent; FreeRecord skips the empty slots.
  for (uint32_t i = 0; i < kMaxRelayMessages; ++i) FreeRecord(i);
  m_FreeSlots.clear();
  m_Queue.clear();
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void XMessageRelayService::FreeRecord(uint32_t uSlot) {
  RelayRecord* pRecord = c_RelayMessageList[uSlot];
  if (!pRecord) return;
  ::operator delete(pRecord->pCopy, std::align_val_t(8));
  delete pRecord;
  c_RelayMessageList[uSlot] = nullptr;
}

uint32_t XMessageRelayService::RelayMessage(Message* pMsg, float fDueTime) {
  // The copy is made from the message's pool block; anything else has no
  // length word to copy by.
  MessagePool* pPool = MessagePool::GetInstance();
  QEB_ASSERT(pMsg && pPool && pPool->Contains(pMsg));
  if (!pMsg || !pPool || !pPool->Contains(pMsg)) return kInvalidRelayHandle;
  const uint32_t uBlockSize = MessagePool::BlockSize(pMsg);

  const uint32_t uMessageIndex = m_FreeSlots.empty() ? kMaxRelayMessages : m_FreeSlots.back();
  QEB_ASSERT(uMessageIndex<kMaxRelayMessages);
  if (uMessageIndex >= kMaxRelayMessages) return kInvalidRelayHandle;
  m_FreeSlots.pop_back();

  // Length word at +4 and the message at +8 keep the message 8-aligned.
  auto* pCopy = static_cast<uint8_t*>(::operator new(size_t(uBlockSize) + 4u, std::align_val_t(8)));
  // The block size counts the length word in front of the message: a size of 28 means 4 + 24
  // bytes, held in an allocation of 32. This is a plain byte copy, so data that the message points
  // to is not duplicated, and pMsg itself is not released here.
  std::memcpy(pCopy + 4, reinterpret_cast<const uint8_t*>(pMsg) - 4, uBlockSize);

  // Equal due times keep their order of arrival: with 1, 2, 2, 5 queued, a new 2 goes in at
  // position 3, before the 5.
  size_t uPos = 0;
  while (uPos < m_Queue.size() && !(c_RelayMessageList[m_Queue[uPos]]->fDueTime > fDueTime)) ++uPos;
  m_Queue.insert(m_Queue.begin() + static_cast<std::ptrdiff_t>(uPos), uMessageIndex);

  QEB_ASSERT(c_RelayMessageList[uMessageIndex]==0);
  FreeRecord(uMessageIndex);
  c_RelayMessageList[uMessageIndex] = new RelayRecord{fDueTime, pCopy};
  ++m_Generation[uMessageIndex];
  ++m_Stats.uQueued;
  if (m_Queue.size() > m_Stats.uLongestQueue) m_Stats.uLongestQueue = static_cast<uint32_t>(m_Queue.size());
  // The handle joins slot and generation, so slot 5 in generation 3 gives 5 + 3 *
  // kMaxRelayMessages. Reusing the slot raises the generation, and CancelRelay then no longer
  // matches the earlier handle.
  return uMessageIndex + m_Generation[uMessageIndex] * kMaxRelayMessages;
}

HRESULT XMessageRelayService::CancelRelay(uint32_t uHandle) {
  for (size_t i = 0; i < m_Queue.size(); ++i) {
    const uint32_t uSlot = m_Queue[i];
    if (uSlot + m_Generation[uSlot] * kMaxRelayMessages != uHandle) continue;
    RelayRecord* pXRelayMessageObject = c_RelayMessageList[uSlot];
    QEB_ASSERT(pXRelayMessageObject!=0);
    FreeRecord(uSlot);
    m_FreeSlots.push_back(uSlot);
    m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
    ++m_Stats.uCancelled;
    return 0;
  }
  // Only queued slots are searched, so a handle whose message was already delivered or cancelled
  // ends here.
  return E_FAIL;
}

float XMessageRelayService::Update(float fTime) {
  while (!m_Queue.empty()) {
    const uint32_t uSlot = m_Queue.front();
    RelayRecord* pRecord = c_RelayMessageList[uSlot];
    // The front entry is the earliest, so the loop can stop at the first one not yet due. The test
    // is strict: a message due at 2.0 still waits when fTime is 2.0.
    if (!(fTime > pRecord->fDueTime)) break;
    uint8_t* pCopy = pRecord->pCopy;
    // The record, slot and queue entry are all released before the send, so a relay or cancel made
    // during it finds the lists consistent and may reuse this slot. pCopy was saved beforehand and
    // is freed at the end of the pass.
    delete pRecord;
    c_RelayMessageList[uSlot] = nullptr;
    m_FreeSlots.push_back(uSlot);
    m_Queue.erase(m_Queue.begin());
    // The delivered message is a pool message again, like any other.
    uint32_t uBlockSize;
    std::memcpy(&uBlockSize, pCopy + 4, 4);
    MessagePool* pPool = MessagePool::GetInstance();
    if (pPool && uBlockSize >= 8) {
      void* pBlock = pPool->Alloc(uBlockSize - 4);
      std::memcpy(pBlock, pCopy + 8, uBlockSize - 4);
      MessageRegistrationService::SendToRegistrationService(static_cast<Message*>(pBlock));
    }
    ++m_Stats.uDelivered;
    ::operator delete(pCopy, std::align_val_t(8));
  }
  return kLogicUpdateDelay;
}

// Running both updates with the same time does not send a message twice, since the first call has
// already taken it off the queue.
float XMessageRelayService::LogicalUpdate(float fTime) { return Update(fTime); }
