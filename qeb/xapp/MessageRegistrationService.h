// Named messages and the tasks interested in them.
//
// RegisterMessage gives a message name a run-time id: kMsgBaseUser (0x8000)
// plus the name's index in a hash table (ELF hash modulo the table size,
// linear probing). Tasks declare interests in registered ids; a registered
// message sent to the service's task is delivered to every interested task,
// lists in the order: unfilled, logic entities, services, entities.
//
// The tables are engine-wide: names stay registered for the life of the
// tables, and interests outlive the service until the last one is released.
// Sizes come from the settings "MRS.MaxMessages" (500) and
// "MRS.MaxInterests" (4096). Registered names are copied.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xapp/MessageInterest.h"
#include "qeb/xapp/Service.h"
#include "qeb/xbase/QebPtr.h"

inline constexpr GUID CLSID_MessageRegistrationService = {
    0xD095A726, 0x8438, 0x4EA3, {0xAB, 0xCE, 0x54, 0x7D, 0x4E, 0xCE, 0x24, 0x6F}};

class MessageRegistrationService : public Service {
  QEB_DECLARE_CLASS_RECORD(MessageRegistrationService, XServiceClass)

 public:
  static constexpr uint32_t kDefaultMaxMessages = 500;
  static constexpr uint32_t kDefaultMaxInterests = 4096;
  static constexpr uint32_t kMaxNameLength = 32;  // names are shorter

  // Reports "c_pTheInstance == 0" when one exists; builds the tables.
  MessageRegistrationService();
  ~MessageRegistrationService() override;

  static MessageRegistrationService* GetInstance() { return c_pTheInstance; }

  // 0, or E_FAIL for a duplicate name or a full table (both reported).
  static HRESULT RegisterMessage(const char* pszName);
  // Every name of a null-terminated array; E_FAIL when any one failed (the
  // others are still registered).
  static HRESULT RegisterMessages(const char* const* ppNames);
  // 0 with index | 0x8000, or E_FAIL with 0xFFFF.
  static HRESULT GetMessageId(const char* pszName, uint16_t* pId);
  // 0 with the name, or E_FAIL for a free entry.
  static HRESULT GetMessageName(uint16_t uId, const char** ppszName);
  // Fills rInterest with a new interest of the task in the registered id.
  static HRESULT RegisterInterest(BaseTask* pTask, uint16_t uMsgId, QebPtr<MessageInterest>& rInterest);
  // Delivers through the service's task; E_FAIL (reported) without one.
  static HRESULT SendToRegistrationService(Message* pMsg);
  static uint32_t GetInterestsInUse();
  static uint32_t GetMaxMessages();

  // The ELF hash of the name modulo the table size.
  static uint32_t HashName(const char* pString);

  float Update(float fTime) override;
  HRESULT OnMessage(Message* pMsg) override;

  // Called by an interest's last release.
  static void ReturnInterest(MessageInterest* pInterest);

 private:
  struct Tables;
  static MessageRegistrationService* c_pTheInstance;
  static Tables* c_pTables;
};
