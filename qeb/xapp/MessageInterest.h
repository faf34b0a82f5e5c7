// A task's interest in a registered message, handed out by the message
// registration service from its pool. The holder keeps one reference; when
// the last one goes, the interest leaves its list and returns to the pool.
#pragma once

#include <cstdint>

#include "qeb/xapp/BaseTask.h"
#include "qeb/xbase/QebDefs.h"

class MessageInterest : public IXUnknown {
 public:
  MessageInterest() = default;
  ~MessageInterest() override = default;
  MessageInterest(const MessageInterest&) = delete;
  MessageInterest& operator=(const MessageInterest&) = delete;

  // Interests answer no interface: *ppOut null, E_FAIL.
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  // Reports "m_uRefs != 0xffffffff"; returns the count before.
  uint32_t AddRef() override;
  // At zero the interest returns to the pool. Returns the count after.
  uint32_t Release() override;
  // Leaves its list and goes back to the registration service's pool.
  virtual void ReturnToPool();

  void SetActive(bool bActive) { m_bActive = bActive ? 1 : 0; }
  bool IsActive() const { return m_bActive != 0; }
  TaskId GetTaskId() const { return m_uTaskId; }
  uint16_t GetMessageId() const { return m_uMessageId; }
  uint32_t GetRefCount() const { return m_uRefs; }

 private:
  friend class MessageRegistrationService;

  TaskId m_uTaskId = kTaskIdInvalid;  // -1 while free
  uint16_t m_uMessageId = 0;
  uint32_t m_uRefs = 0;
  uint8_t m_bActive = 1;
};
