#include "game/render/NinjaRopeGraphicsMan.h"

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/BaseTask.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_NinjaRopeGraphicsManInfo = {"NinjaRopeGraphicsMan",
                                                        0,
                                                        sizeof(NinjaRopeGraphicsMan),
                                                        &CLSID_NinjaRopeGraphicsMan,
                                                        &g_GameUnit,
                                                        0,
                                                        0,
                                                        0,
                                                        nullptr,
                                                        nullptr};
XEntityClass NinjaRopeGraphicsMan::c_class(&s_NinjaRopeGraphicsManInfo, &BaseManager::c_class,
                                           &QebCreateTracked<NinjaRopeGraphicsMan>, kCategoryEntity, nullptr);

RopePoints g_RopePoints;

bool RopePoints::Add(float fX, float fY) {
  if (m_Count >= kMaxRopePoints) return false;
  m_Points[m_Count][0] = fX;
  m_Points[m_Count][1] = fY;
  ++m_Count;
  return true;
}

NinjaRopeGraphicsMan::NinjaRopeGraphicsMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("NinjaRopeGraphicsMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

NinjaRopeGraphicsMan::~NinjaRopeGraphicsMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

float NinjaRopeGraphicsMan::GraphicalUpdate(float) {
  const uint32_t n =
      g_RopePoints.m_Count < RopePoints::kMaxRopePoints ? g_RopePoints.m_Count : RopePoints::kMaxRopePoints;
  m_Polyline.assign(&g_RopePoints.m_Points[0][0], &g_RopePoints.m_Points[0][0] + 2 * n);
  return BaseTask::kUpdateNextFrame;
}
