#include "game/effects/GibletMan.h"

#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_GibletManInfo = {
    "GibletMan", 0, sizeof(GibletMan), &CLSID_GibletMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass GibletMan::c_class(&s_GibletManInfo, &BaseManager::c_class, &QebCreateTracked<GibletMan>,
                                kCategoryEntity, nullptr);

GibletMan::GibletMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("GibletMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

GibletMan::~GibletMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

const GibletMan::Pool* GibletMan::FindPool(const char* pszSetName) const {
  if (pszSetName == nullptr) return nullptr;
  for (const Pool& p : m_Pools)
    if (p.m_SetName == pszSetName) return &p;
  return nullptr;
}

int32_t GibletMan::CreateGibletPool(const char* pszSetName) {
  const std::string strName = pszSetName != nullptr ? pszSetName : "";
  for (size_t i = 0; i < m_Pools.size(); ++i)
    if (m_Pools[i].m_SetName == strName) return static_cast<int32_t>(i);
  if (m_Pools.size() >= static_cast<size_t>(kMaxGibletPools)) {
    QebAssertFailed("GibletMan", __LINE__, "kMaxGibletPools");
    return -1;
  }
  m_Pools.push_back({strName, 0, 0});
  return static_cast<int32_t>(m_Pools.size() - 1);
}

void GibletMan::QueueGiblets(const char* pszSetName, const float afPosition[2], const float afVelocity[2],
                             uint32_t uCount) {
  Request r;
  r.m_SetName = std::string(pszSetName != nullptr ? pszSetName : "").substr(0, kMaxRequestName);
  r.m_Position[0] = afPosition[0];
  r.m_Position[1] = afPosition[1];
  r.m_Velocity[0] = afVelocity[0];
  r.m_Velocity[1] = afVelocity[1];
  r.m_Count = uCount;
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Queue.push_back(std::move(r));
}

size_t GibletMan::GetQueuedCount() {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Queue.size();
}

float GibletMan::LogicUpdate(float) {
  std::vector<Request> queue;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    queue.swap(m_Queue);
  }
  for (const Request& r : queue) {
    const int32_t iPool = CreateGibletPool(r.m_SetName.c_str());
    if (iPool < 0) continue;
    Pool& pool = m_Pools[static_cast<size_t>(iPool)];
    ++pool.m_Requests;
    pool.m_Giblets += r.m_Count;
  }
  return TaskMan::kLogicStep;
}
