/*
 * Shows a rising number, drawn once into a capture and then replayed at its moving place. Start
 * writes the block and the text and marks the picture dirty; the next GraphicalUpdate records it,
 * and later frames only move it. LogicUpdate raises the number until it goes idle. The block is
 * shared with snapshots and checksums, so its writers mark it first, while the text, capture and
 * dirty flag stay outside it.
 */
#include "game/frontend/ZarnHUDDamage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/ui/FM_Font.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/match/BaseFlowLogic.h"
#include "qeb/xbase/QebAssert.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"

static const QebClassInfo s_ZarnHUDDamageInfo = {"ZarnHUDDamage", 0, sizeof(ZarnHUDDamage), &CLSID_ZarnHUDDamage, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDDamage::c_class(&s_ZarnHUDDamageInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDDamage>, kCategoryEntity, nullptr);

// The whole block is cleared, padding included, because the checksum runs over all 44 bytes and
// stray padding would make equal states differ.
ZarnHUDDamage::ZarnHUDDamage() {
  std::memset(&m_Ld, 0, sizeof(m_Ld));
  m_Ld.m_Colour[0] = 1.0f;
  m_Ld.m_Colour[3] = 1.0f;
  m_Ld.m_bIdle = true;
}

ZarnHUDDamage::~ZarnHUDDamage() { QEB_ASSERT(m_CaptureHandle == NULL); }

void ZarnHUDDamage::ReleaseGraphics() {
  ZarnHUDDraw::FreeCapture(m_CaptureHandle);
  BaseEntity::ReleaseGraphics();
}

// Removal frees the capture, which the destructor asserts is gone.
void ZarnHUDDamage::OnRemoved() {
  ReleaseGraphics();
  BaseEntity::OnRemoved();
}

void ZarnHUDDamage::PostRestoreSnapshot() {
  BaseEntity::PostRestoreSnapshot();
  m_bDirty = true;
}

float ZarnHUDDamage::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  if (m_Ld.m_bIdle || pHud == nullptr || pHud->GetNamePlateLayer() < 0) return 0.0f;
  const int32_t iLayer = pHud->GetNamePlateLayer();
  // The capture was recorded at 0, 0, so a moving number needs only a new screen place, not a new
  // recording.
  if (m_CaptureHandle != nullptr && !m_bDirty) {
    float afScreen[2];
    ZarnHUDMan::WorldToScreen(m_Ld.m_Position, afScreen);
    ZarnHUDDraw::DrawCapture(iLayer, 305, afScreen[0], afScreen[1], m_CaptureHandle);
    return 0.0f;
  }
  FM_Font* pFont = ZarnHUDDraw::FindFont(ZarnHUDDraw::kPlateFace, 20);
  // Measured before the capture opens, so that new glyphs are flushed ahead of the recording.
  ZarnHUDDraw::PrepareText(pFont, m_Text.c_str(), false);
  ZarnHUDDraw::BeginCapture(m_CaptureHandle);
  if (pFont != nullptr) {
    pFont->SetBox(0.0f, 0.0f, 0.0f, 0.0f);
    const float afShadow[4] = {0.0f, 0.0f, 0.0f, 150.0f / 255.0f};
    ZarnHUDDraw::DrawShadowedText(*pFont, iLayer, 0.0f, 0.0f, m_Text.c_str(), m_Ld.m_Colour, afShadow, 1.0f, 1.0f, 1,
                                  2, false);
  }
  ZarnHUDDraw::EndCapture(m_CaptureHandle);
  // If no capture came back, the null handle alone makes the next frame record again.
  m_bDirty = false;
  return 0.0f;
}

// Starting a number that is still rising replaces it and begins the rise anew.
void ZarnHUDDamage::Start(float fX, float fY, float fZ, uint32_t uAmount, int32_t iStyle) {
  MarkLogicalDataWritten();
  const float afPos[3] = {fX, fY, fZ};
  std::memcpy(m_Ld.m_Position, afPos, sizeof(afPos));
  std::memcpy(m_Ld.m_StartPosition, afPos, sizeof(afPos));
  // The largest 32-bit value, 4294967295, needs 11 bytes with its terminator, so 16 are enough.
  char sz[16];
  std::snprintf(sz, sizeof(sz), "%u", uAmount);
  m_Text = sz;
  m_bDirty = true;
  m_Ld.m_bIdle = false;
  // Any style other than healing comes out red.
  const bool bHealing = iStyle == kStyle_Healing;
  m_Ld.m_Colour[0] = bHealing ? 0.0f : 1.0f;
  m_Ld.m_Colour[1] = bHealing ? 1.0f : 0.0f;
  m_Ld.m_Colour[2] = 0.0f;
  m_Ld.m_Colour[3] = 1.0f;
}

float ZarnHUDDamage::LogicUpdate(float fLogicalTime) {
  BaseEntity::LogicUpdate(fLogicalTime);
  if (!m_Ld.m_bIdle) {
    MarkLogicalDataWritten();
    m_Ld.m_Position[1] += kRisePerTick;
    // A number started at height 100 goes idle on reaching 600, at its 100th tick.
    if (m_Ld.m_Position[1] >= m_Ld.m_StartPosition[1] + kRiseHeight) m_Ld.m_bIdle = true;
  }
  return TaskMan::kLogicStep;
}

bool ZarnHUDDamage::IsValidBlock(const uint8_t* pBlock) {
  // Read as a byte, not as a bool: a bool holding anything but 0 or 1 is undefined behaviour, and
  // this byte is not yet checked.
  uint8_t uIdle = 0;
  std::memcpy(&uIdle, pBlock + offsetof(Block, m_bIdle), 1);
  if (uIdle > 1) return false;
  // The ten floats are both positions and the colour, the 40 bytes before the idle flag.
  float afFloats[10];
  std::memcpy(afFloats, pBlock, sizeof(afFloats));
  for (float f : afFloats)
    if (!std::isfinite(f)) return false;
  if (uIdle == 1) return true;
  // A showing number must still be able to finish its rise: its height lies
  // within the rise, and small enough that each tick's step still counts.
  const float fY = afFloats[1], fStartY = afFloats[4];
  // From a start of 100, heights from 100 up to but not including 600 pass. Below a million,
  // neighbouring floats are at most 0.0625 apart, so a step of 5 still registers; at very large
  // heights it would round away and the number would never finish.
  return fY >= fStartY && fY < fStartY + kRiseHeight && std::fabs(fStartY) < kMaxHeight;
}

FLOW_DATA_DEFINE_CHAIN(ZarnHUDDamage, BaseEntity, m_Ld)

uint32_t ZarnHUDDamage::RestoreData(const uint8_t* pIn) {
  if (!HasLogicalData()) return 0;
  // A refused block leaves the present state as it was, but its bytes still count as read, so
  // BaseEntity finds its own data at the right place.
  if (IsValidBlock(pIn)) FlowData::Restore(this, "ZarnHUDDamage", &m_Ld, pIn, kOwnDataSize);
  return kOwnDataSize + BaseEntity::RestoreData(pIn + kOwnDataSize);
}

std::string ZarnHUDDamage::GetDataMemberName(uint32_t uOffset) {
  // Offsets run through this class's block first and then BaseEntity's data, which starts again
  // from 0.
  if (uOffset < kOwnDataSize) return "ZarnHUDDamage";
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void ZarnHUDDamage::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
