#include "game/render/NinjaRopeGraphicsMan.h"

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/BaseTask.h"
#include "qeb/xbase/QebAssert.h"
#include "sys/base/SysPath.h"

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

namespace NinjaRopeGraphicsManDetail {
const char* const kKindNames[kRopeGraphics_RopeMax + 1] = {
    "kRopeGraphics_NinjaRope", "kRopeGraphics_NinjaRopePro", "kRopeGraphics_EasyModeRope",
    "kRopeGraphics_GoatTongue", "kRopeGraphics_RopeMax"};
}  // namespace NinjaRopeGraphicsManDetail

int32_t NinjaRopeGraphicsMan::KindFromName(const char* pszName) {
  if (pszName == nullptr) return kRopeGraphics_NinjaRope;
  for (int32_t i = 0; i < kRopeGraphics_RopeMax; ++i)
    if (sys::EqualsNoCase(pszName, NinjaRopeGraphicsManDetail::kKindNames[i])) return i;
  return kRopeGraphics_NinjaRope;
}

const char* NinjaRopeGraphicsMan::KindName(int32_t iKind) {
  if (iKind >= 0 && iKind <= kRopeGraphics_RopeMax) return NinjaRopeGraphicsManDetail::kKindNames[iKind];
  QEB_ASSERT(!"[unknown graphics]");
  return "[unknown graphics]";
}

void NinjaRopeGraphicsMan::Initialize() {
  m_ShownKind = m_CurrentKind = kRopeGraphics_NinjaRope;
  m_Polyline.clear();
  m_bVisible = false;
}

float NinjaRopeGraphicsMan::LogicUpdate(float) { return BaseTask::kLogicUpdateDelay; }

float NinjaRopeGraphicsMan::GraphicalUpdate(float) {
  const uint32_t n =
      g_RopePoints.m_Count < RopePoints::kMaxRopePoints ? g_RopePoints.m_Count : RopePoints::kMaxRopePoints;
  if (n < 2) {
    // No rope this frame: the current kind's rope goes.
    m_bVisible = false;
    m_Polyline.clear();
    g_RopePoints.Clear();
    return BaseTask::kUpdateNextFrame;
  }
  m_ShownKind = m_CurrentKind;
  m_bVisible = true;
  m_Polyline.assign(&g_RopePoints.m_Points[0][0], &g_RopePoints.m_Points[0][0] + 2 * n);
  // Drawn: the rope code writes the table again while the rope is out.
  g_RopePoints.Clear();
  return BaseTask::kUpdateNextFrame;
}

void NinjaRopeGraphicsMan::ReleaseGraphics() {
  m_Polyline.clear();
  m_bVisible = false;
  BaseManager::ReleaseGraphics();
}
