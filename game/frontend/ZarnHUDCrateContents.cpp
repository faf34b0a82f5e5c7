/*
 * Plays a pop-up for one collected item: Start picks the picture and sets the clock, LogicUpdate
 * moves, turns and fades it, and GraphicalUpdate draws the picture with its count. A pop-up is
 * idle, waiting for its delay, or running, and m_bActive and m_bWaiting tell these apart. Reset is
 * the common way back to idle: it is used on construction, on expiry, after a restore and just
 * before a new start. The tuning values are read once in Initialize and are left alone by Reset,
 * so they hold for later starts.
 */
#include "game/frontend/ZarnHUDCrateContents.h"

#include <cstdio>

#include "common/ui/FM_Font.h"
#include "game/app/GameOptions.h"
#include "game/app/GuiTextLib.h"
#include "game/creatures/ZarnMan.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/CrateContentList.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_ZarnHUDCrateContentsInfo = {"ZarnHUDCrateContents", 0, sizeof(ZarnHUDCrateContents), &CLSID_ZarnHUDCrateContents, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDCrateContents::c_class(&s_ZarnHUDCrateContentsInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDCrateContents>, kCategoryEntity, nullptr);

namespace ZarnHUDCrateContentsLocal {

// The crafting ingredients' pictures, codes 37 to 40.
const char* const kIngredientTextures[] = {"FE_Craft_TumpySauce_01.png", "FE_Craft_DonkeyPaste_01.png",
                                           "FE_Craft_BananaSeed_01.png", "FE_Craft_ZarnTears_01.png"};

void ReadTuning(const char* pszOption, float& rValue) {
  GameOptions::GetFloat(pszOption, rValue);  // a missing option leaves it as it is
}

}  // namespace ZarnHUDCrateContentsLocal

ZarnHUDCrateContents::ZarnHUDCrateContents() { Reset(); }

// Puts back everything that belongs to one showing. The four tuning values are left out on
// purpose: clearing them here would lose what Initialize read.
void ZarnHUDCrateContents::Reset() {
  m_IconResource = 0;
  m_pszTexture = nullptr;
  m_X = m_Y = 0.0f;
  m_Angle = 25.0f;
  m_Alpha = 1.0f;
  m_StartTime = m_EndTime = m_DelayedStart = 0.0f;
  m_Count = 1;
  m_bActive = false;
  m_bWaiting = false;
}

// Without a task manager the time is 0, so a start still gets a valid span, from 0 to m_AliveTime.
float ZarnHUDCrateContents::Now() {
  const TaskMan* pTasks = TaskMan::GetInstance();
  return pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
}

void ZarnHUDCrateContents::Initialize() {
  BaseEntity::Initialize();
  using ZarnHUDCrateContentsLocal::ReadTuning;
  ReadTuning("?CrateContentsRotationSpeed", m_RotationSpeed);
  ReadTuning("?CrateContentsFadeOutSpeed", m_FadeOutSpeed);
  ReadTuning("?CrateContentsAliveTime", m_AliveTime);
  ReadTuning("?CrateContentsMoveStep", m_MoveStep);
}

// The start and end are absolute logic times. If a restore moved the clock back, a running pop-up
// would stay up longer than its span, so it is dropped instead.
void ZarnHUDCrateContents::PostRestoreSnapshot() {
  BaseEntity::PostRestoreSnapshot();
  Reset();
}

// Every refusal returns before Reset, so a pop-up already running here goes on undisturbed; an
// accepted start replaces it.
bool ZarnHUDCrateContents::Start(int32_t iCode, float fX, float fY, uint32_t uCount, float fDelaySeconds) {
  // These two codes are refused quietly; any other code without a picture reaches the assertion
  // below.
  if (iCode == -1 || iCode == 45) return false;
  uint16_t uIcon = 0;
  const char* pszTexture = nullptr;
  const int32_t iEquip = CrateContentList::GetEquipID(iCode);
  if (iEquip != EquipEnum::kEquip_Nothing) {
    // An invalid equipment leaves uIcon at 0, which the check for a missing picture then turns
    // into a refusal.
    if (!EquipEnum::IsValidEquip(iEquip)) QebAssertFailed(__FILE__, __LINE__, "Equip icon is not valid!");
    else uIcon = EquipEnum::GetIconResourceID(iEquip);
  } else if (iCode >= kFirstIngredient && iCode <= kLastIngredient) {
    // The range test above keeps the index within the table: code 37 gives entry 0 and code 40
    // gives entry 3.
    pszTexture = ZarnHUDCrateContentsLocal::kIngredientTextures[iCode - kFirstIngredient];
  }
  if (uIcon == 0 && pszTexture == nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "Failed to find texture for crate contents!");
    return false;
  }
  Reset();
  m_IconResource = uIcon;
  m_pszTexture = pszTexture;
  m_X = fX;
  m_Y = fY;
  m_Count = uCount;
  m_bActive = true;
  const float fNow = Now();
  // With a delay, only the moment to begin is stored; LogicUpdate sets the start and end once it
  // is reached.
  if (fDelaySeconds != 0.0f) {
    m_bWaiting = true;
    m_DelayedStart = fNow + fDelaySeconds;
  } else {
    m_StartTime = fNow;
    m_EndTime = fNow + m_AliveTime;
  }
  return true;
}

float ZarnHUDCrateContents::LogicUpdate(float fLogicalTime) {
  BaseEntity::LogicUpdate(fLogicalTime);
  if (!m_bActive) return TaskMan::kLogicStep;
  if (m_bWaiting) {
    if (fLogicalTime < m_DelayedStart) return TaskMan::kLogicStep;
    m_bWaiting = false;
    // The span counts from the tick that really starts it, not from m_DelayedStart, so a late tick
    // does not shorten the showing. The same tick goes on to make the first move.
    m_StartTime = fLogicalTime;
    m_EndTime = fLogicalTime + m_AliveTime;
  }
  // Expiry is tested before the step, so the tick that reaches the end moves nothing and frees the
  // entry for another Start.
  if (fLogicalTime >= m_EndTime) {
    Reset();
    return TaskMan::kLogicStep;
  }
  m_Y += m_MoveStep;
  // The fade covers only the last 0.3 seconds. With a start at 10.0 and an alive time of 1.25, the
  // end is 11.25 and fading begins at about 10.95; at 0.03 a tick, ten ticks bring the alpha from
  // 1 to 0.7.
  if (m_EndTime - fLogicalTime <= 0.3f) m_Alpha -= m_FadeOutSpeed;
  m_Angle -= m_RotationSpeed;
  return TaskMan::kLogicStep;
}

float ZarnHUDCrateContents::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (!m_bActive || m_bWaiting || pHud == nullptr || pHud->GetNamePlateLayer() < 0 ||
      (pZarns != nullptr && pZarns->IsHiddenZarn(-1)))
    return 0.0f;
  const int32_t iLayer = pHud->GetNamePlateLayer();
  const float afWorld[3] = {m_X, m_Y, 1.0f};
  float afScreen[2];
  ZarnHUDMan::WorldToScreen(afWorld, afScreen);
  // The icon swings about its top-left corner's offset, as the art did.
  const float fAngle = m_Angle * 3.1415927f / 180.0f;
  // An ingredient's picture is found by its file's name, an equipment's by its icon.
  ZarnHUDDraw::DrawIcon(iLayer, m_IconResource, m_pszTexture, afScreen[0], afScreen[1],
                        ZarnHUDDraw::IconSide(m_IconResource, m_pszTexture, kIconSide), fAngle, m_Alpha, 300);
  FM_Font* pFont = ZarnHUDDraw::FindFont(ZarnHUDDraw::kPromptFace, 30);
  // The picture is already drawn here, so a missing font costs only the count.
  if (pFont == nullptr) return 0.0f;
  const std::string strText = GetCountText(GuiTextLib::GetText("Gui.Common.Infinite").c_str());
  // The text is lowered by a quarter of the font's size, for example 7.5 for a size of 30.
  const float d = static_cast<float>(pFont->GetPixelSize()) * 0.25f;
  const float afShadow[4] = {0.0f, 0.0f, 0.0f, m_Alpha}, afWhite[4] = {1.0f, 1.0f, 1.0f, m_Alpha};
  ZarnHUDDraw::PrepareText(pFont, strText.c_str(), true);
  pFont->SetAlignment(0);
  pFont->SetBox(0.0f, 0.0f, 0.0f, 0.0f);
  // The shadow lies one to the right of the white text and one below it, and takes the order
  // between picture (300) and text (302). Both use m_Alpha, so they fade with the picture.
  pFont->DrawTextAt(iLayer, 301, afScreen[0] + 51.0f, afScreen[1] - 1.0f - d, strText.c_str(), afShadow, true);
  pFont->DrawTextAt(iLayer, 302, afScreen[0] + 50.0f, afScreen[1] - d, strText.c_str(), afWhite, true);
  return 0.0f;
}

// A count of 255 stands for the infinite text, so it cannot appear as a number. A null text leaves
// just the "x ", and a long one is cut to the buffer's 63 characters.
std::string ZarnHUDCrateContents::GetCountText(const char* pszInfinite) const {
  char sz[64];
  if (m_Count == kInfiniteCount)
    std::snprintf(sz, sizeof(sz), "x %s", pszInfinite != nullptr ? pszInfinite : "");
  else
    std::snprintf(sz, sizeof(sz), "x %u", m_Count);
  return sz;
}
