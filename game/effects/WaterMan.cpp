#include "game/effects/WaterMan.h"

#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_WaterManInfo = {"WaterMan", 0, sizeof(WaterMan), &CLSID_WaterMan, &g_GameUnit, 0,
                                            0,          0, nullptr,          nullptr};
XEntityClass WaterMan::c_class(&s_WaterManInfo, &BaseManager::c_class, &QebCreateTracked<WaterMan>,
                               kCategoryEntity, nullptr);

WaterMan::WaterMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("WaterMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

WaterMan::~WaterMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void WaterMan::AddSplash(const float afPosition[2], const float afVelocity[2], float fSize) {
  std::lock_guard<std::mutex> lock(m_QueueLock);
  m_Queue.push_back({{afPosition[0], afPosition[1]}, {afVelocity[0], afVelocity[1]}, fSize, false});
}

void WaterMan::AddSkimSplash(const float afPosition[2], const float afVelocity[2]) {
  std::lock_guard<std::mutex> lock(m_QueueLock);
  m_Queue.push_back({{afPosition[0], afPosition[1]}, {afVelocity[0], afVelocity[1]}, 1.0f, true});
}

float WaterMan::LogicUpdate(float) {
  std::lock_guard<std::mutex> lock(m_QueueLock);
  for (const Splash& s : m_Queue) ++(s.m_bSkim ? m_uSkims : m_uSplashes);
  m_Queue.clear();
  return TaskMan::kLogicStep;
}
