// Holds copies of messages until a given time, then sends them to the
// message registration service.
//
// 256 relay slots; a handle is slot + generation x 256, where the slot's
// generation grows with every relay through it, so a handle of a delivered
// or cancelled relay never matches a later one. The queue is ordered by due
// time (equal times keep their order); a message is delivered by the first
// update whose time is strictly later than its due time. The service runs
// its deliveries from its logical update, so due times are logic times.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xapp/Service.h"

class Message;

inline constexpr GUID CLSID_XMessageRelayService = {
    0xFD662D6A, 0x59E4, 0x4AA7, {0xB6, 0x8B, 0xCC, 0x3C, 0xC3, 0x65, 0x42, 0x49}};

class XMessageRelayService : public Service {
  QEB_DECLARE_CLASS_RECORD(XMessageRelayService, XServiceClass)

 public:
  static constexpr uint32_t kMaxRelayMessages = 256;
  static constexpr uint32_t kInvalidRelayHandle = 0xFFFFFFFFu;

  struct Statistics {
    uint32_t uQueued = 0;
    uint32_t uCancelled = 0;
    uint32_t uDelivered = 0;
    uint32_t uLongestQueue = 0;
  };

  // Reports "c_pTheInstance == 0" when one exists.
  XMessageRelayService();
  // Frees every pending copy.
  ~XMessageRelayService() override;

  static XMessageRelayService* GetInstance() { return c_pTheInstance; }

  // Copies a message of the message pool and queues it for the time. Returns
  // the handle, or kInvalidRelayHandle when every slot is in use (reported
  // "uMessageIndex<kMaxRelayMessages") or the message is not a pool message.
  uint32_t RelayMessage(Message* pMsg, float fDueTime);
  // 0, or E_FAIL for a handle that is not queued.
  HRESULT CancelRelay(uint32_t uHandle);
  // Delivers every message whose due time is earlier than fTime; 1/60 s.
  float Update(float fTime) override;
  float LogicalUpdate(float fTime) override;

  uint32_t GetQueueLength() const { return static_cast<uint32_t>(m_Queue.size()); }
  const Statistics& GetStatistics() const { return m_Stats; }

 private:
  struct RelayRecord {
    float fDueTime;
    uint8_t* pCopy;  // the message's pool block, length word included
  };

  void FreeRecord(uint32_t uSlot);

  static XMessageRelayService* c_pTheInstance;

  RelayRecord* c_RelayMessageList[kMaxRelayMessages] = {};
  std::vector<uint32_t> m_FreeSlots;  // a stack: the last is taken first
  std::vector<uint32_t> m_Queue;      // slots by due time
  uint32_t m_Generation[kMaxRelayMessages] = {};
  Statistics m_Stats;
};
