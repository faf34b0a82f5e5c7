/*
 * Maps message names to slots of a hash table and keeps four lists of interests for each slot,
 * taken from a pool of fixed size. RegisterMessage fills a slot, GetMessageId finds it again by
 * the same probe, RegisterInterest files a pooled interest under it, and OnMessage walks the lists
 * and sends the message on through the task manager. ReturnInterest puts an interest back, by way
 * of a waiting list while a delivery runs. All this state is static and is deleted by whichever
 * goes last, the service or the last interest that is out.
 */
#include "qeb/xapp/MessageRegistrationService.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "qeb/xapp/Entity.h"
#include "qeb/xapp/LogicEntity.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/XAppUnit.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XConfigDb.h"

static const QebClassInfo s_MessageRegistrationServiceInfo = {"MessageRegistrationService",
                                                              0,
                                                              sizeof(MessageRegistrationService),
                                                              &CLSID_MessageRegistrationService,
                                                              &g_XAppUnit,
                                                              0,
                                                              0,
                                                              0,
                                                              nullptr,
                                                              nullptr};
XServiceClass MessageRegistrationService::c_class(&s_MessageRegistrationServiceInfo, &Service::c_class,
                                                  &QebCreateTracked<MessageRegistrationService>, kCategoryService,
                                                  nullptr);

namespace {

// The four interest lists of a registered index, in delivery order.
enum InterestList : uint32_t { kListUnfilled = 0, kListLogicEntities = 1, kListServices = 2, kListEntities = 3 };

}  // namespace

// Kept apart from the service object so that interests can still be returned after the service is
// gone. The name table and the lists are addressed by the same message index, and both have
// c_uMaxMessages places.
struct MessageRegistrationService::Tables {
  uint32_t c_uMaxMessages = kDefaultMaxMessages;
  uint32_t uMaxInterests = kDefaultMaxInterests;
  std::vector<std::unique_ptr<std::string>> names;  // null = free entry
  // Owns the pool. It is never resized, so the plain pointers in freeList, lists and waiting hold
  // as long as the tables do.
  std::unique_ptr<MessageInterest[]> pInterests;
  // Used as a stack. When its size equals uMaxInterests no interest is out, which is the condition
  // for deleting the tables.
  std::vector<MessageInterest*> freeList;
  // The first index is an InterestList value, the second a message index.
  std::vector<std::vector<MessageInterest*>> lists[4];
  std::vector<MessageInterest*> waiting;  // released during a delivery
  // A count and not a flag, because a handler may send another registered message and so start a
  // delivery inside a delivery.
  uint32_t uDeliveryDepth = 0;
};

MessageRegistrationService* MessageRegistrationService::c_pTheInstance = nullptr;
MessageRegistrationService::Tables* MessageRegistrationService::c_pTables = nullptr;

MessageRegistrationService::MessageRegistrationService() {
  QEB_ASSERT(c_pTheInstance == 0);
  c_pTheInstance = this;
  if (c_pTables) {
    // Interests of an earlier service are still out: keep their tables and
    // start a fresh name table of the same size.
    c_pTables->names.clear();
    // Every entry is null after this; a resize without the clear would have kept the old names.
    c_pTables->names.resize(c_pTables->c_uMaxMessages);
    return;
  }
  int iMaxMessages = 0;
  if (FAILED(QebConfigGetInt("MRS.MaxMessages", &iMaxMessages))) iMaxMessages = kDefaultMaxMessages;
  int iMaxInterests = 0;
  if (FAILED(QebConfigGetInt("MRS.MaxInterests", &iMaxInterests))) iMaxInterests = kDefaultMaxInterests;
  // Indices live in the low 15 bits of an id.
  QEB_ASSERT(iMaxMessages > 0 && iMaxMessages <= 0x7FFF);
  QEB_ASSERT(iMaxInterests > 0 && iMaxInterests <= (1 << 20));
  // The checks above only report a bad setting, the clamp makes it usable: 0 becomes 1, so
  // HashName never divides by zero, and 40000 becomes 32767. The highest index is then 0x7FFE and
  // the highest id 0xFFFE, which leaves 0xFFFF free as the failure value of GetMessageId.
  iMaxMessages = std::clamp(iMaxMessages, 1, 0x7FFF);
  iMaxInterests = std::clamp(iMaxInterests, 1, 1 << 20);

  auto* pTables = new Tables;
  pTables->c_uMaxMessages = static_cast<uint32_t>(iMaxMessages);
  pTables->uMaxInterests = static_cast<uint32_t>(iMaxInterests);
  pTables->names.resize(pTables->c_uMaxMessages);
  pTables->pInterests.reset(new MessageInterest[pTables->uMaxInterests]);
  pTables->freeList.reserve(pTables->uMaxInterests);
  for (uint32_t i = 0; i < pTables->uMaxInterests; ++i) pTables->freeList.push_back(&pTables->pInterests[i]);
  for (auto& rLists : pTables->lists) rLists.resize(pTables->c_uMaxMessages);
  c_pTables = pTables;
}

MessageRegistrationService::~MessageRegistrationService() {
  if (c_pTables) {
    // These were released during a delivery and are in no list any more. Without this step they
    // would count as still out and the tables would not be deleted below.
    for (MessageInterest* p : c_pTables->waiting) {
      p->m_uTaskId = kTaskIdInvalid;
      p->m_uMessageId = 0;
      p->m_bActive = 1;
      c_pTables->freeList.push_back(p);
    }
    c_pTables->waiting.clear();
    c_pTables->names.clear();
  }
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
  // With interests still out the tables stay, and ReturnInterest deletes them when the last one
  // comes back.
  if (c_pTables && c_pTables->freeList.size() == c_pTables->uMaxInterests) {
    delete c_pTables;
    c_pTables = nullptr;
  }
}

uint32_t MessageRegistrationService::GetMaxMessages() { return c_pTables ? c_pTables->c_uMaxMessages : 0; }

uint32_t MessageRegistrationService::HashName(const char* pString) {
  QEB_ASSERT(pString != 0);
  if (!pString) return 0;
  // Only reported: a longer name is hashed and stored in full all the same.
  QEB_ASSERT(QebStrlen( pString ) < 32);
  uint32_t h = 0;
  for (const char* p = pString; *p; ++p) {
    // Bytes count as signed characters.
    h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    const uint32_t g = h & 0xF0000000u;
    if (g != 0) {
      // Folds the top four bits into bits 4 to 7 and then clears them, so the next shift by four
      // pushes nothing out of the word.
      h ^= g >> 24;
      h &= ~g;
    }
  }
  const uint32_t uMax = c_pTables ? c_pTables->c_uMaxMessages : kDefaultMaxMessages;
  // For "ab" h is 0x61, then 0x610 + 0x62 = 0x672 = 1650, which gives index 150 in a table of 500.
  // The index depends on the table size, so an id has a meaning only for the tables it came from.
  return h % uMax;
}

HRESULT MessageRegistrationService::RegisterMessage(const char* pMessage) {
  QEB_ASSERT(pMessage != 0);
  if (!pMessage || !c_pTables) return E_FAIL;
  const uint32_t uMax = c_pTables->c_uMaxMessages;
  const uint32_t uStart = HashName(pMessage);
  uint32_t i = uStart;
  do {
    std::unique_ptr<std::string>& rEntry = c_pTables->names[i];
    // The first free entry from the hash onwards takes the name. If two names both hash to 150,
    // the first gets entry 150 (id 0x8096) and the second 151 (id 0x8097), so ids depend on the
    // order of registration.
    if (!rEntry) {
      rEntry = std::make_unique<std::string>(pMessage);
      return 0;
    }
    if (*rEntry == pMessage) {
      // "Message name already registered : %s\n" goes to the engine's debug
      // channel, which prints nothing in this program.
      QEB_ASSERT(false);
      return E_FAIL;
    }
    i = (i + 1) % uMax;
  } while (i != uStart);
  QEB_ASSERT(false);  // the table is full
  return E_FAIL;
}

HRESULT MessageRegistrationService::RegisterMessages(const char* const* ppNames) {
  HRESULT hr = 0;
  if (!ppNames) return E_FAIL;
  for (; *ppNames; ++ppNames)
    if (FAILED(RegisterMessage(*ppNames))) hr = E_FAIL;
  return hr;
}

HRESULT MessageRegistrationService::GetMessageId(const char* pszName, uint16_t* pId) {
  if (pId) *pId = 0xFFFF;
  if (!pszName || !c_pTables) return E_FAIL;
  const uint32_t uMax = c_pTables->c_uMaxMessages;
  const uint32_t uStart = HashName(pszName);
  uint32_t i = uStart;
  do {
    const std::unique_ptr<std::string>& rEntry = c_pTables->names[i];
    // Names are never removed one by one, so a registered name cannot lie behind a free entry and
    // the search may end here.
    if (!rEntry) return E_FAIL;
    if (*rEntry == pszName) {
      if (pId) *pId = static_cast<uint16_t>(i | kMsgBaseUser);
      return 0;
    }
    i = (i + 1) % uMax;
  } while (i != uStart);
  return E_FAIL;
}

HRESULT MessageRegistrationService::GetMessageName(uint16_t uId, const char** ppszName) {
  if (ppszName) *ppszName = nullptr;
  const uint32_t uMessageIndex = uId & 0x7FFFu;
  const uint32_t c_uMaxMessages = GetMaxMessages();
  QEB_ASSERT(uMessageIndex < c_uMaxMessages);
  // GetMaxMessages returns 0 without tables, so the index test also keeps c_pTables from being
  // used when it is null.
  if (uMessageIndex >= c_uMaxMessages || !c_pTables->names[uMessageIndex]) return E_FAIL;
  // Points into the stored string and becomes invalid when the name table is cleared.
  if (ppszName) *ppszName = c_pTables->names[uMessageIndex]->c_str();
  return 0;
}

HRESULT MessageRegistrationService::RegisterInterest(BaseTask* pTask, uint16_t MsgId,
                                                     QebPtr<MessageInterest>& rInterest) {
  QEB_ASSERT((MsgId & kMsgBaseUser) == kMsgBaseUser);
  QEB_ASSERT(pTask != 0);
  // Cleared before the checks, so the caller holds null after each failure.
  rInterest = nullptr;
  const uint32_t uIndex = MsgId & 0x7FFFu;
  if (!c_pTables || (MsgId & kMsgBaseUser) != kMsgBaseUser || !pTask || uIndex >= c_pTables->c_uMaxMessages)
    return E_FAIL;

  // The list follows the task's class, checked before an interest is taken.
  const QebClass* pClass = pTask->GetClass();
  uint32_t uList;
  // The first match decides, so a class that is of more than one of these kinds goes into one list
  // only.
  if (pClass && pClass->IsKindOf(&LogicEntity::c_class)) {
    uList = kListLogicEntities;
  } else if (pClass && pClass->IsKindOf(&Entity::c_class)) {
    uList = kListEntities;
  } else if (pClass && pClass->IsKindOf(&Service::c_class)) {
    uList = kListServices;
  } else {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  if (c_pTables->freeList.empty()) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  MessageInterest* pInterest = c_pTables->freeList.back();
  c_pTables->freeList.pop_back();
  pInterest->m_uTaskId = pTask->GetTaskId();
  pInterest->m_uMessageId = MsgId;
  // OnMessage passes over an interest without references, so this one receives nothing until
  // rInterest holds it.
  pInterest->m_uRefs = 0;
  pInterest->m_bActive = 1;
  // There is no test for duplicates: a task that registers twice for one id is sent the message
  // twice.
  c_pTables->lists[uList][uIndex].push_back(pInterest);
  rInterest = pInterest;
  return 0;
}

void MessageRegistrationService::ReturnInterest(MessageInterest* pInterest) {
  if (!c_pTables || !pInterest) return;
  const uint32_t uIndex = pInterest->m_uMessageId & 0x7FFFu;
  bool bFound = false;
  if (uIndex < c_pTables->c_uMaxMessages) {
    // An interest does not record its list, so all four are searched under its message index.
    for (uint32_t uList : {kListLogicEntities, kListEntities, kListUnfilled, kListServices}) {
      auto& rList = c_pTables->lists[uList][uIndex];
      auto it = std::find(rList.begin(), rList.end(), pInterest);
      if (it != rList.end()) {
        rList.erase(it);
        bFound = true;
        break;
      }
    }
  }
  QEB_ASSERT(bFound && "false");
  // A running OnMessage may still hold this pointer in its copy of the list. Back in the pool it
  // could be handed out again at once, and the delivery would then reach the wrong task.
  if (c_pTables->uDeliveryDepth > 0) {
    c_pTables->waiting.push_back(pInterest);  // back to the pool after the delivery
    return;
  }
  pInterest->m_uTaskId = kTaskIdInvalid;
  pInterest->m_uMessageId = 0;
  pInterest->m_uRefs = 0;
  pInterest->m_bActive = 1;
  c_pTables->freeList.push_back(pInterest);
  if (!c_pTheInstance && c_pTables->freeList.size() == c_pTables->uMaxInterests) {
    delete c_pTables;
    c_pTables = nullptr;
  }
}

uint32_t MessageRegistrationService::GetInterestsInUse() {
  // Interests on the waiting list count as in use, since they are not in freeList yet.
  return c_pTables ? c_pTables->uMaxInterests - static_cast<uint32_t>(c_pTables->freeList.size()) : 0;
}

HRESULT MessageRegistrationService::SendToRegistrationService(Message* pMsg) {
  QEB_ASSERT(c_pTheInstance && "false");
  if (!c_pTheInstance) return E_FAIL;
  TaskManager* pManager = TaskManager::GetInstance();
  // The task tree is used only if the service's id really leads to this object.
  if (pManager && pManager->GetTask(c_pTheInstance->GetTaskId()) == c_pTheInstance)
    return pManager->SendMessageToTask(pMsg, c_pTheInstance->GetTaskId(), false);
  // The service is not in the task tree: deliver through it directly.
  return c_pTheInstance->OnMessage(pMsg);
}

float MessageRegistrationService::Update(float) { return kUpdateNever; }

HRESULT MessageRegistrationService::OnMessage(Message* pMsg) {
  if (!pMsg) return Service::OnMessage(pMsg);
  if (pMsg->GetId() == kMsgTaskBirth) {
    const HRESULT hr = Service::OnMessage(pMsg);
    return hr < 0 ? E_FAIL : hr;
  }
  if (c_pTables && (pMsg->GetId() & kMsgBaseUser) && !pMsg->IsConsumed()) {
    const uint32_t uIndex = pMsg->GetId() & 0x7FFFu;
    TaskManager* pManager = TaskManager::GetInstance();
    if (uIndex < c_pTables->c_uMaxMessages && pManager) {
      ++c_pTables->uDeliveryDepth;
      for (uint32_t uList : {kListUnfilled, kListLogicEntities, kListServices, kListEntities}) {
        // A copy, because handlers may register or release interests while the loop runs. Each
        // list is copied when its turn comes, so an interest added to a later list by a handler
        // still gets this message.
        const std::vector<MessageInterest*> copy = c_pTables->lists[uList][uIndex];
        for (MessageInterest* pInterest : copy) {
          // Leaves the inner loop only; the remaining lists then stop at their first entry.
          if (pMsg->IsConsumed()) break;
          // An interest released during this delivery gets nothing more.
          if (!pInterest->IsActive() || pInterest->m_uRefs == 0) continue;
          pManager->SendMessageToTask(pMsg, pInterest->m_uTaskId, false);
        }
      }
      --c_pTables->uDeliveryDepth;
    }
  }
  // Only the outermost delivery gets here with depth 0, when no copy of a list is in use any more.
  if (c_pTables && c_pTables->uDeliveryDepth == 0) {
    std::vector<MessageInterest*> waiting;
    waiting.swap(c_pTables->waiting);
    for (MessageInterest* p : waiting) {
      p->m_uTaskId = kTaskIdInvalid;
      p->m_uMessageId = 0;
      p->m_uRefs = 0;
      p->m_bActive = 1;
      c_pTables->freeList.push_back(p);
    }
  }
  return Service::OnMessage(pMsg);
}
