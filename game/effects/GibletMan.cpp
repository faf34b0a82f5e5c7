/*
 * Turns spawn requests raised on any thread into giblet launches on the logic thread.
 * RequestGiblets copies each call into a queue under m_Lock; LogicUpdate runs
 * ProcessSpawnRequests, which takes the queue and passes each request to SpawnGiblets, which finds
 * the pool by name and lets it launch. CreateGibletPool must have made that pool beforehand. The
 * lock guards the queue alone: the pool table, the enabled flag and the cached active count are
 * used without it.
 */
#include "game/effects/GibletMan.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "game/effects/GibletPool.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_GibletManInfo = {
    "GibletMan", 0, sizeof(GibletMan), &CLSID_GibletMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass GibletMan::c_class(&s_GibletManInfo, &BaseManager::c_class, &QebCreateTracked<GibletMan>,
                                kCategoryEntity, nullptr);

namespace GibletManLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("GibletMan", iLine, pszText); }
}  // namespace GibletManLocal

GibletMan::GibletMan() {
  if (c_pTheInstance != nullptr) GibletManLocal::Report(__LINE__, "c_pTheInstance == nullptr");
  c_pTheInstance = this;
}

GibletMan::~GibletMan() {
  if (c_pTheInstance == nullptr) GibletManLocal::Report(__LINE__, "c_pTheInstance != nullptr");
  // A manager destroyed after a newer one has registered itself must leave the newer one's pointer
  // in place.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void GibletMan::Initialize() {
  BaseManager::Initialize();
  for (QebPtr<GibletPool>& p : m_pPools) p = nullptr;
  // The queue is not touched here; only ProcessSpawnRequests and PreRestoreSnapshot empty it.
  m_poolCount = 0;
  m_bEnabled = true;
}

GibletPool* GibletMan::GetPool(uint32_t uIndex) const {
  return uIndex < m_poolCount ? m_pPools[uIndex].Get() : nullptr;
}

GibletPool* GibletMan::FindGibletPool(const char* pszName) const {
  if (pszName == nullptr) return nullptr;
  for (uint32_t i = 0; i < m_poolCount; ++i)
    if (m_pPools[i] != nullptr && m_pPools[i]->GetName() == pszName) return m_pPools[i].Get();
  return nullptr;
}

bool GibletMan::CreateGibletPool(const char* pszName) {
  if (pszName == nullptr || pszName[0] == '\0' || FindGibletPool(pszName) != nullptr) return true;
  if (!(m_poolCount < kMaxGibletPools)) {
    // The table never grows past its 50 entries: the pool is not made.
    GibletManLocal::Report(__LINE__,
                           "m_poolCount < kMaxGibletPools && \"GibletMan::CreateGibletPool() - increase "
                           "kMaxGibletPools\"");
    return true;
  }
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_GibletPool, "the giblet pool");
  // The answer is true even when no pool could be made; the lack shows later, when SpawnGiblets
  // reports the unknown name.
  if (pObject == nullptr || !pObject->GetClass()->IsKindOf(&GibletPool::c_class)) return true;
  GibletPool* pPool = static_cast<GibletPool*>(pObject.Get());
  // The count before the increment is both the pool's index and its slot. A pool whose file fails
  // to load is still entered, so its name is found and the file is not tried again.
  pPool->Load(pszName, static_cast<int32_t>(m_poolCount));
  AddChild(pPool);
  m_pPools[m_poolCount++] = pPool;
  return true;
}

void GibletMan::RequestGiblets(const char* pszPoolName, const float afPosition[2], const float afDirection[2],
                               float fScale) {
  GibletSpawnRequest request;
  std::memset(&request, 0, sizeof(request));
  // The name is cut to 31 characters. FindGibletPool compares whole names, so a request can only
  // reach pools whose names are no longer than that.
  std::snprintf(request.m_szPoolName, sizeof(request.m_szPoolName), "%s",
                pszPoolName != nullptr ? pszPoolName : "");
  request.m_Position[0] = afPosition[0];
  request.m_Position[1] = afPosition[1];
  request.m_Direction[0] = afDirection[0];
  request.m_Direction[1] = afDirection[1];
  request.m_Scale = fScale;
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Queue.push_back(request);
}

size_t GibletMan::GetQueuedCount() {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Queue.size();
}

void GibletMan::PreRestoreSnapshot() {
  BaseManager::PreRestoreSnapshot();
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Queue.clear();
}

std::vector<GibletSpawnRequest> GibletMan::CopyQueue() {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Queue;
}

uint32_t GibletMan::GetActiveGibletCount() const {
  if (m_bActiveCached) return m_uCachedActive;
  uint32_t n = 0;
  for (uint32_t i = 0; i < m_poolCount; ++i)
    if (m_pPools[i] != nullptr) n += m_pPools[i]->GetActiveGibletCount();
  return n;
}

bool GibletMan::SpawnGiblets(const GibletSpawnRequest& request) {
  if (IsInSimulation()) return true;
  // A disabled manager drops requests rather than holding them back, because ProcessSpawnRequests
  // has already taken them off the queue.
  if (!m_bEnabled || request.m_szPoolName[0] == '\0') return true;
  GibletPool* pPool = FindGibletPool(request.m_szPoolName);
  if (pPool == nullptr) {
    GibletManLocal::Report(__LINE__,
                           "!\"GibletMan::SpawnGiblets() - unable to find giblet pool. Did you call "
                           "CreateGibletPool()? \\n\"");
    return false;
  }
  const uint32_t uActive = GetActiveGibletCount();
  if (uActive >= kMaxActiveGiblets) return true;
  // The pool is told how much room is left: with 60 giblets flying, uMaximum is 4.
  const uint32_t uLaunched = pPool->SpawnGiblets({request.m_Position[0], request.m_Position[1]},
                                                 {request.m_Direction[0], request.m_Direction[1]},
                                                 request.m_Scale, kMaxActiveGiblets - uActive);
  if (m_bActiveCached) m_uCachedActive += uLaunched;
  return true;
}

void GibletMan::ProcessSpawnRequests() {
  // Requests are appended under the lock by any thread; here, on the logic
  // thread, the queue is taken whole.
  std::vector<GibletSpawnRequest> queue;
  {
    // The lock is held for the swap alone, so other threads can go on queueing during the
    // launches; what they add waits for the next call.
    std::lock_guard<std::mutex> guard(m_Lock);
    queue.swap(m_Queue);
  }
  if (queue.empty()) return;
  // A launch only ever sets an active flag, so the count is taken once and
  // kept up to date while the queue is worked.
  m_uCachedActive = GetActiveGibletCount();
  // Set only after the count above: with the flag already up, GetActiveGibletCount would hand back
  // the old cached number.
  m_bActiveCached = true;
  for (const GibletSpawnRequest& request : queue) SpawnGiblets(request);
  // Giblets can stop flying between updates, so calls from outside this loop must count the pools
  // afresh.
  m_bActiveCached = false;
}

void GibletMan::RemoveAllGiblets() {
  for (uint32_t i = 0; i < m_poolCount; ++i)
    if (m_pPools[i] != nullptr) m_pPools[i]->RemoveAllGiblets();
}

float GibletMan::LogicUpdate(float fLogicalTime) {
  BaseManager::LogicUpdate(fLogicalTime);
  ProcessSpawnRequests();
  return TaskMan::kLogicStep;
}
