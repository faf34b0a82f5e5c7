/*
 * Counts a payload's fuse down on screen from one cached picture. The setters, called on logic
 * time, store the state and raise m_bDirty when the picture no longer fits, and GraphicalUpdate
 * then records the caption again or shows the one it has. A frame that records shows nothing, so a
 * new number appears one frame later. ReleaseGraphics or OnRemoved has to run before destruction,
 * because the destructor asserts on captures that are left.
 */
#include "game/frontend/ZarnHUDFuseTimer.h"

#include <cstdio>

#include "game/frontend/NUI_Cache.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDVector.h"
#include "qeb/xbase/QebAssert.h"
#include "game/tasktree/GameUnit.h"

static const QebClassInfo s_ZarnHUDFuseTimerInfo = {"ZarnHUDFuseTimer", 0, sizeof(ZarnHUDFuseTimer), &CLSID_ZarnHUDFuseTimer, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDFuseTimer::c_class(&s_ZarnHUDFuseTimerInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDFuseTimer>, kCategoryEntity, nullptr);

void ZarnHUDFuseTimer::Initialize() {
  BaseEntity::Initialize();
  m_Time = 0.0f;
  m_bVisible = false;
  m_bDirty = true;
}

ZarnHUDFuseTimer::~ZarnHUDFuseTimer() {
  QEB_ASSERT(m_CaptureHandle == NULL);
  QEB_ASSERT(m_TextCaptureHandle == NULL);
}

void ZarnHUDFuseTimer::ReleaseGraphics() {
  ZarnHUDDraw::FreeCapture(m_CaptureHandle);
  ZarnHUDDraw::FreeCapture(m_TextCaptureHandle);
  BaseEntity::ReleaseGraphics();
}

float ZarnHUDFuseTimer::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pHud == nullptr || pHud->GetNamePlateLayer() < 0 || (pCache != nullptr && pCache->m_bHideZarnHUD) ||
      !IsShowing() || m_Time == -1.0f)
    return 0.0f;
  const int32_t iLayer = pHud->GetNamePlateLayer();
  if (m_CaptureHandle == nullptr || m_bDirty) {
    m_bDirty = false;
    float afColour[4];
    ZarnHUDDraw::TurnTeamColour(afColour);
    ZarnHUDDraw::BeginCapture(m_CaptureHandle);
    // The world position here only says where the caption is recorded; DrawCapture later centres
    // the finished picture on the screen point, so a moving payload needs no new capture.
    ZarnHUDDraw::DrawCaption(ZarnHUDDraw::FindFont(ZarnHUDDraw::kPlateFace, 20), iLayer, m_Position[0],
                             m_Position[1] + ZarnHUDDraw::kBoxHeight, GetText(), afColour, 0, 1, 2, false);
    ZarnHUDDraw::EndCapture(m_CaptureHandle);
    return 0.0f;  // shown from the next frame, once the capture is drawn
  }
  float afScreen[2];
  ZarnHUDMan::WorldToScreen(m_Position, afScreen);
  ZarnHUDDraw::DrawCapture(iLayer, 305, afScreen[0] - 25.0f, afScreen[1] + 55.0f, m_CaptureHandle);
  return 0.0f;
}

void ZarnHUDFuseTimer::OnRemoved() {
  ReleaseGraphics();
  m_Time = 0.0f;
  m_bVisible = false;
  m_bDirty = false;
  BaseEntity::OnRemoved();
}

void ZarnHUDFuseTimer::SetVisible(bool bOn) {
  // The team colour is read when the picture is recorded, so a timer shown again is redrawn even
  // if its number is the same.
  if (bOn && !m_bVisible) m_bDirty = true;
  m_bVisible = bOn;
}

void ZarnHUDFuseTimer::SetTime(float fSeconds) {
  // Both sides are cut to whole seconds: after 3.7, a call with 3.2 changes nothing, while 2.9 is
  // stored and asks for the picture "3".
  if (static_cast<int32_t>(fSeconds) == static_cast<int32_t>(m_Time)) return;
  m_Time = fSeconds;
  m_bDirty = true;
}

void ZarnHUDFuseTimer::SetPosition(float fX, float fY, float fZ) {
  ZarnHUDSet3(m_Position, fX, fY, fZ);
}

bool ZarnHUDFuseTimer::IsShowing() const { return m_bVisible && m_Time >= 0.0f && m_Time <= 5.0f; }

std::string ZarnHUDFuseTimer::GetText() const {
  char sz[16];
  std::snprintf(sz, sizeof(sz), "%i", static_cast<int32_t>(m_Time) + 1);
  return sz;
}
