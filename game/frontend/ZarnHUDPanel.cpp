/*
 * Keeps one creature's plate in step with the game and draws it from stored captures. LogicUpdate
 * picks the slide state, counts the health and copies the position; GraphicalUpdate then turns
 * that into visibility and drawing, so the two halves meet in the member fields alone. The dirty
 * flags carry changes across: logic, SetZarn and a snapshot restore set them, and Draw clears them
 * once the frame's capture budget lets it render again. Until SetZarn names a creature that
 * GetZarn can find, both updates stop after their base call. The captures have to be released
 * before the panel is destroyed, which OnRemoved sees to.
 */
#include "game/frontend/ZarnHUDPanel.h"

#include <algorithm>

#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "common/ui/FM_Font.h"
#include "game/app/GuiTextLib.h"
#include "game/app/PCControlTextHelper.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/WeaponPanelTeam.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/vehicles/VehicleEnum.h"
#include "game/frontend/ZarnHUDCurrentArrow.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDSelect.h"
#include "game/input/UserMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/CameraMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/netplay/NetSetup.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XVector3.h"

static const QebClassInfo s_ZarnHUDPanelInfo = {"ZarnHUDPanel", 0, sizeof(ZarnHUDPanel), &CLSID_ZarnHUDPanel, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDPanel::c_class(&s_ZarnHUDPanelInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDPanel>, kCategoryEntity, nullptr);

// The limit counts the bytes kept, so with the dots a cut name can reach 19. If bytes 15 to 17 of
// a 20-byte name are one three-byte character, byte 16 is a continuation byte, the cut steps back
// to 15, and 15 bytes plus "..." come out.
std::string ZarnHUDPanel::CutTeamLine(const std::string& strName) {
  if (strName.size() <= kMaxTeamLineBytes) return strName;
  size_t uCut = kMaxTeamLineBytes;
  // Never inside a character: step back over continuation bytes.
  while (uCut > 0 && (static_cast<uint8_t>(strName[uCut]) & 0xC0) == 0x80) --uCut;
  return strName.substr(0, uCut) + "...";
}

// Looked up by index at each call instead of holding a pointer, so callers must be ready for null:
// an unassigned panel, no creature manager, or a slot for which the manager gives nothing.
Zarn* ZarnHUDPanel::GetZarn() const {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  return (m_ZarnIndex != -1 && pZarns != nullptr) ? pZarns->GetZarnEntity(m_ZarnIndex) : nullptr;
}

// The index is stored before GetZarn runs, because the lookup reads it. When no creature is found,
// the name, team line, colour and orders keep their former values.
void ZarnHUDPanel::SetZarn(int32_t iIndex, bool bIsVital) {
  m_ZarnIndex = iIndex;
  m_bVital = bIsVital;
  m_bNameDirty = m_bHealthDirty = true;
  Zarn* pZarn = GetZarn();
  if (pZarn == nullptr) return;
  m_NameLine = pZarn->GetName();
  const int32_t iTeam = pZarn->GetTeamIndex();
  const uint32_t uIndex = static_cast<uint32_t>(iIndex);
  // Three orders in a row per creature keep its box, shadow and text apart from its neighbour's:
  // index 5 takes 15, 16 and 17, and index 6 starts at 18.
  m_BoxOrder = 3 * uIndex;
  m_ShadowOrder = 3 * uIndex + 1;
  m_TextOrder = 3 * uIndex + 2;
  if (iTeam < 0 || !MatchSpec::IsAlive()) return;
  const uint32_t uTeam = static_cast<uint32_t>(iTeam);
  m_TeamColour = MatchSpec::GetTeamColour(uTeam);
  if (MatchSpec::GetIsNetworkGame()) {
    // The owning player's platform name; none leaves the line as it was.
    const QebPlatform::Gamer gamer = UserMan::GetTeamPlatformUser(uTeam);
    if (gamer.IsValid()) {
      const std::string strName = gamer.GetName().GetText();
      if (!strName.empty()) m_TeamLine = CutTeamLine(strName);
    }
  } else {
    m_TeamLine = MatchSpec::GetTeamName(uTeam).c_str();
  }
}

// The mode decides which lines go into the name capture, so that one is rendered again. The health
// capture holds the same text in any mode and just gets a different offset in Draw.
void ZarnHUDPanel::SetDisplayMode(uint32_t uMode) {
  if (uMode == m_DisplayMode) return;
  m_DisplayMode = uMode;
  m_bNameDirty = true;
}

// The order of the tests is their precedence: a HUD number beats everything, a turn without
// control or hot seat comes next, and a long idle or hot seat beats having acted. A creature in
// play whose player has neither acted nor idled past 10 matches no branch and keeps its state.
void ZarnHUDPanel::UpdateCurrent(Zarn& rZarn, bool bActed) {
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  ZarnHUDCurrentArrow* pArrow = pHud != nullptr ? pHud->GetCurrentArrow() : nullptr;
  const ZarnHUDSelect* pSelect = pHud != nullptr ? pHud->GetSelect() : nullptr;
  const bool bInControl = pTurn != nullptr && pTurn->IsPlayerInControl();
  const bool bHotSeat = pTurn != nullptr && pTurn->IsInHotSeatTime();
  const bool bInPlay = !rZarn.IsOutOfPlay();
  if (rZarn.GetHUDNumber() != -1.0f) {
    m_State = kState_HUDNumber;
    if (bActed && pArrow != nullptr) pArrow->SetVisible(false);
  } else if (!bInControl && !bHotSeat) {
    SetStateUnlessRest(kState_Returning);
  } else if (m_State == kState_HUDNumber) {
    // The number has just ended. The plate is parked at once instead of sliding off, and the real
    // health is taken directly, since otherwise the count would start from the number that was on
    // show.
    m_State = kState_Parked;
    // Health below zero becomes 0 before the cast; a negative value made unsigned would show as a
    // huge number.
    m_ShownHealth = static_cast<uint32_t>(rZarn.GetHealth() > 0 ? rZarn.GetHealth() : 0);
    m_bHealthDirty = true;
  } else if (bInPlay && ((pTurn != nullptr && pTurn->GetIdleTime() > 10.0f) || bHotSeat)) {
    // While the creature HUD is hidden (a placement runs) the arrow stays away.
    if (pHud != nullptr && !pHud->IsVisible()) pArrow = nullptr;
    // Showing the arrow and centring the camera happen once, when the arrow is not yet visible;
    // the position below is refreshed on each pass through this branch.
    if (pArrow != nullptr && !pArrow->IsVisible() && (pSelect == nullptr || !pSelect->IsVisible())) {
      pArrow->SetVisible(true);
      if (CameraMan* pCamera = CameraMan::GetInstance(); pCamera != nullptr && pCamera->GetTrackingMode() != 2)
        pCamera->CentreOnTarget();
    }
    if (pArrow != nullptr) {
      const XVector3f pos = rZarn.GetUnitPosition3();
      pArrow->SetPosition(pos.x, pos.y, 1.0f);
    }
    SetStateUnlessRest(kState_Returning);
  } else if (!bInPlay || bActed) {
    // A parked plate must stay parked, or it would start leaving again on the next tick.
    // SetStateUnlessRest does not fit here, because a plate normally leaves from rest.
    if (m_State != kState_Parked) m_State = kState_Leaving;
    if (pArrow != nullptr) pArrow->SetVisible(false);
  }
  UpdatePrompt(rZarn);
}

// The flag is cleared first and set on the last line, so each early return leaves the prompt off.
// The vehicle index is kept even then, as Draw compares it to tell when the prompt's capture is
// out of date.
void ZarnHUDPanel::UpdatePrompt(Zarn& rZarn) {
  m_EnterableVehicle = rZarn.GetEnterableVehicleIndex(false);
  m_bShowPrompt = false;
  if (m_EnterableVehicle == -1) return;
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  BaseVehicle* pVehicle = pVehicles != nullptr ? pVehicles->GetVehicle(m_EnterableVehicle) : nullptr;
  if (pVehicle == nullptr) {
    QebAssertFailed("ZarnHUDPanel", __LINE__, "pEnterVehicle != nullptr");
    return;
  }
  const int32_t iTeam = rZarn.GetTeamIndex();
  if (iTeam < 0 || !pVehicle->IsInPlay(false, false) || MatchSpec::IsAITeam(static_cast<uint32_t>(iTeam))) return;
  // Online, only the player at this machine is offered the vehicle.
  if (MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame() && !NetSetup::IsUserLocal(static_cast<uint32_t>(iTeam)))
    return;
  // Zeroed before the read and again if it fails, so one vehicle's offset does not carry over to
  // the next.
  m_PromptOffset = 0.0f;
  if (pVehicle->GetDatum() == nullptr ||
      FAILED(QebScript::ToNumber(pVehicle->GetDatum(), "HUDEnterOffset", m_PromptOffset)))
    m_PromptOffset = 0.0f;
  const CollisionVec2 at = pVehicle->GetPosition();
  m_PromptPosition[0] = at.x;
  m_PromptPosition[1] = at.y;
  m_PromptVehicleKind = static_cast<uint32_t>(pVehicle->GetVehicleID());
  m_bShowPrompt = true;
}

void ZarnHUDPanel::UpdateState(Zarn& rZarn) {
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  // A player looking through the team's weapons counts as acting.
  const int32_t iTeam = rZarn.GetTeamIndex();
  const bool bActed =
      (iTeam >= 0 && iTeam == WeaponPanelTeam::Get()) || (pTurn != nullptr && pTurn->HasPlayerActed());
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns != nullptr && pZarns->GetCurrentZarn() == m_ZarnIndex) {
    UpdateCurrent(rZarn, bActed);
    return;
  }
  // A creature that is not the current one also drops its number for the real health at once,
  // without counting from it.
  if (m_State == kState_HUDNumber) {
    m_bHealthDirty = true;
    m_ShownHealth = static_cast<uint32_t>(rZarn.GetHealth() > 0 ? rZarn.GetHealth() : 0);
  }
  m_bShowPrompt = false;
  SetStateUnlessRest(kState_Returning);
}

// The state is settled first because both the shown number and the slide below depend on it.
float ZarnHUDPanel::LogicUpdate(float fLogicalTime) {
  BaseEntity::LogicUpdate(fLogicalTime);
  Zarn* pZarn = GetZarn();
  if (pZarn == nullptr) return TaskMan::kLogicStep;
  UpdateState(*pZarn);
  const uint32_t uHealth = static_cast<uint32_t>(pZarn->GetHealth() > 0 ? pZarn->GetHealth() : 0);
  if (m_State == kState_HUDNumber) {
    // The number in place of the health, cut towards zero (37.9 shows 37).
    m_bHealthDirty = true;
    const float fNumber = pZarn->GetHUDNumber();
    // The cap keeps the value below 2^32, where the cast to unsigned would no longer be defined.
    // Zero, negative numbers and NaN fail the comparison and show 0.
    m_ShownHealth = fNumber > 0.0f ? static_cast<uint32_t>(std::min(fNumber, 4.0e9f)) : 0u;
  } else if (!m_bHealthStarted) {
    // The first tick with a creature takes its health as it is; counting applies to later changes.
    m_bHealthStarted = true;
    m_ShownHealth = uHealth;
  } else if (m_ShownHealth != uHealth && fLogicalTime >= m_NextHealthStep) {
    m_bHealthDirty = true;
    // Adding the unsigned form of -1 wraps round to a subtraction of one. A drop from 100 to 97
    // shows 99, 98, 97 over three steps.
    m_ShownHealth += m_ShownHealth < uHealth ? 1u : static_cast<uint32_t>(-1);
    m_NextHealthStep = fLogicalTime + kHealthStepSeconds;
  }
  const XVector3f pos = pZarn->GetUnitPosition3();
  m_Position[0] = pos.x;
  m_Position[1] = pos.y;
  m_Position[2] = pos.z;
  const float fTop = ZarnHUDMan::GetViewTop();
  if (m_State == kState_HUDNumber) {
    m_SlideOffset = 0.0f;
  } else if (m_State == kState_Returning) {
    // Each tick removes a tenth of what is left: 100, 90, 81. Such an approach has no exact end,
    // so an offset of 1 or less counts as arrived.
    m_SlideOffset += (0.0f - m_SlideOffset) * 0.1f;
    if (m_SlideOffset - 1.0f <= 0.0f) m_State = kState_Rest;
  } else if (m_State == kState_Leaving) {
    // Much slower than the return: half a percent of the remaining way per tick. With a view top
    // of 400 the offset goes 0, 2, 3.99, and the plate parks on reaching 375.
    m_SlideOffset += (fTop - m_SlideOffset) * 0.005f;
    if (fTop <= m_SlideOffset + 25.0f) m_State = kState_Parked;
  }
  return TaskMan::kLogicStep;
}

ZarnHUDPanel::~ZarnHUDPanel() {
  QEB_ASSERT(m_CaptureHandle == NULL);
  QEB_ASSERT(m_healthCaptureHandle == NULL);
  QEB_ASSERT(m_EnterVehicleCaptureHandle == NULL);
}

void ZarnHUDPanel::ReleaseGraphics() {
  ZarnHUDDraw::FreeCapture(m_CaptureHandle);
  ZarnHUDDraw::FreeCapture(m_healthCaptureHandle);
  ZarnHUDDraw::FreeCapture(m_EnterVehicleCaptureHandle);
  // No real vehicle has this index, so the next Draw with an enterable one takes its change branch
  // again.
  m_PromptsVehicle = -1;
  BaseEntity::ReleaseGraphics();
}

// Released before the base class is told, so that the destructor's assertions hold.
void ZarnHUDPanel::OnRemoved() {
  ReleaseGraphics();
  BaseEntity::OnRemoved();
}

std::string ZarnHUDPanel::GetHealthText() const {
  // This tests the shown value, so a HUD number cut to 1000 reads as infinite too, while 999 and
  // 1001 appear as digits.
  if (m_ShownHealth == 1000) return GuiTextLib::GetText("Gui.Common.Infinite").c_str();
  return std::to_string(m_ShownHealth);
}

float ZarnHUDPanel::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  if (GetZarn() == nullptr) return 0.0f;
  UpdateVisibility();
  Draw();
  return 0.0f;
}

void ZarnHUDPanel::DrawCaptionLine(const float afAnchor[2], float fHeight, const std::string& strText) {
  float afColour[4];
  ZarnHUDDraw::UnpackColour(m_TeamColour, afColour);
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  const int32_t iLayer = pHud != nullptr ? pHud->GetNamePlateLayer() : -1;
  ZarnHUDDraw::DrawCaption(ZarnHUDDraw::FindFont(ZarnHUDDraw::kPlateFace, 20), iLayer, afAnchor[0],
                           afAnchor[1] + fHeight + ZarnHUDDraw::kBoxHeight, strText, afColour,
                           static_cast<int32_t>(m_BoxOrder), static_cast<int32_t>(m_ShadowOrder),
                           static_cast<int32_t>(m_TextOrder), m_bVital);
}

// Draw and GetPlateBox both ask this, so the layout makes room for the same plates that get drawn.
bool ZarnHUDPanel::IsPlateShown() const {
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  if (pHud == nullptr || pHud->GetNamePlateLayer() < 0 || !m_bVisible || m_State == kState_Parked) return false;
  if (const NUI_Cache* pCache = NUI_Cache::GetInstance(); pCache != nullptr && pCache->m_bHideZarnHUD) return false;
  // Mode 3 hides the lines, but a HUD number still shows through it.
  return !(m_DisplayMode == 3 && m_State != kState_HUDNumber);
}

// These edges must agree with the centres Draw uses; change both together. Taking H as 20 and no
// slide, the base is 85: mode 0 spans 65 to 125, mode 1 65 to 105, mode 2 65 to 85, and a HUD
// number 55 to 75.
void ZarnHUDPanel::GetPlateSpan(float& rBottom, float& rTop) const {
  constexpr float H = ZarnHUDDraw::kBoxHeight;
  const float fBase = m_SlideOffset + 85.0f;
  // The health line's box lies under the name lines' (Draw's centres).
  if (m_State == kState_HUDNumber) {
    rBottom = fBase - H * 1.5f;
    rTop = fBase - H * 0.5f;
    return;
  }
  rBottom = fBase - H;
  rTop = m_DisplayMode == 0 ? fBase + 2.0f * H : m_DisplayMode == 1 ? fBase + H : fBase;
}

bool ZarnHUDPanel::GetPlateBox(ZarnHUDPlateLayout::Plate& rPlate) const {
  if (GetZarn() == nullptr || !IsPlateShown()) return false;
  float afAnchor[2];
  ZarnHUDMan::WorldToScreen(m_Position, afAnchor);
  float fBottom = 0.0f, fTop = 0.0f;
  GetPlateSpan(fBottom, fTop);
  float fWidth = ZarnHUDDraw::CaptureWidth(m_healthCaptureHandle);
  // The name capture may still exist while its lines are not drawn, so it counts towards the width
  // just in the modes and states that show it.
  if (m_State != kState_HUDNumber && m_DisplayMode < 2)
    fWidth = std::max(fWidth, ZarnHUDDraw::CaptureWidth(m_CaptureHandle));
  rPlate.fX = afAnchor[0];
  rPlate.fBottom = afAnchor[1] + fBottom;
  rPlate.fWidth = std::max(fWidth, 20.0f + 2.0f * ZarnHUDDraw::kCapWidth);
  rPlate.fHeight = fTop - fBottom;
  // The layout sorts by this key when two plates stand equally high, so their order does not flip
  // from frame to frame.
  rPlate.iKey = m_ZarnIndex;
  return true;
}

void ZarnHUDPanel::Draw() {
  ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  if (pHud == nullptr || pHud->GetNamePlateLayer() < 0) return;
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  const bool bHidden = pCache != nullptr && pCache->m_bHideZarnHUD;
  if (IsPlateShown()) {
    constexpr float H = ZarnHUDDraw::kBoxHeight;
    float afAnchor[2];
    ZarnHUDMan::WorldToScreen(m_Position, afAnchor);
    // Moved clear of the plates next to it.
    afAnchor[0] += m_PlateShift[0];
    afAnchor[1] += m_PlateShift[1];
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    const bool bCurrent = pZarns != nullptr && pZarns->GetCurrentZarn() == m_ZarnIndex;
    // The current creature's order of 200 lies above the box orders of 48 creatures, which end at
    // 3 * 47 = 141.
    const int32_t iOrder = static_cast<int32_t>(bCurrent ? m_CurrentOrder : m_BoxOrder);
    const int32_t iLayer = pHud->GetNamePlateLayer();
    float fBase = m_SlideOffset + 85.0f;
    // The name lines.
    if (m_State != kState_HUDNumber) {
      if (m_CaptureHandle == nullptr || m_bNameDirty) {
        // The dirty flag is cleared after the budget is granted, so a refused render is tried
        // again. The return also leaves out the health line and the prompt for this frame.
        if (!pHud->TakeCapture()) return;  // the frame's budget is spent: next frame
        m_bNameDirty = false;
        if (m_DisplayMode != 2) {
          ZarnHUDDraw::BeginCapture(m_CaptureHandle);
          DrawCaptionLine(afAnchor, fBase, m_NameLine);
          if (m_DisplayMode == 1) fBase += H * 0.5f;
          if (m_DisplayMode == 0) {
            fBase += H;
            DrawCaptionLine(afAnchor, fBase, m_TeamLine);
          }
          ZarnHUDDraw::EndCapture(m_CaptureHandle);
        }
      } else if (m_DisplayMode != 2) {
        // Must add the same amount as the rendering branch above, half a box for one line and a
        // whole one for two, because the health line's offset starts from the result.
        fBase += m_DisplayMode == 1 ? H * 0.5f : H;
        ZarnHUDDraw::DrawCapture(iLayer, iOrder, afAnchor[0], afAnchor[1] + fBase, m_CaptureHandle);
      }
    }
    // The health line.
    bool bHealthReady = true;
    if (m_healthCaptureHandle == nullptr || m_bHealthDirty) {
      if (!pHud->TakeCapture()) {
        // The old capture is held back as well, so an outdated value is not drawn while waiting
        // for the budget.
        bHealthReady = false;
      } else {
        m_bHealthDirty = false;
        ZarnHUDDraw::BeginCapture(m_healthCaptureHandle);
        DrawCaptionLine(afAnchor, fBase, GetHealthText());
        ZarnHUDDraw::EndCapture(m_healthCaptureHandle);
      }
    }
    if (bHealthReady && m_healthCaptureHandle != nullptr) {
      // Evens out what the name lines added, so that the health box's centre ends half a box under
      // the base in modes 0 to 2, and a whole box under it for a HUD number.
      if (m_State == kState_HUDNumber)
        fBase += H * 0.5f;
      else if (m_DisplayMode == 2)
        fBase += H;
      else if (m_DisplayMode == 1)
        fBase += H * 0.5f;
      fBase -= H * 1.5f;
      ZarnHUDDraw::DrawCapture(iLayer, iOrder, afAnchor[0], afAnchor[1] + fBase, m_healthCaptureHandle);
    }
  }
  // The vehicle prompt, also while the plate is parked.
  if (m_EnterableVehicle != m_PromptsVehicle) {
    // The capture has the vehicle's name rendered into it, so a change of vehicle, or having none,
    // discards it.
    m_PromptsVehicle = m_EnterableVehicle;
    ZarnHUDDraw::FreeCapture(m_EnterVehicleCaptureHandle);
  }
  if (m_bShowPrompt && m_bVisible && !bHidden) DrawPrompt();
}

// The text is built and rendered once per vehicle; later frames replay the capture at the
// vehicle's current screen point.
void ZarnHUDPanel::DrawPrompt() {
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  const int32_t iLayer = pHud != nullptr ? pHud->GetNamePlateLayer() : -1;
  const CameraMan* pCamera = CameraMan::GetInstance();
  // Maps a zoom fraction of 0 to 1 onto 0.6 to 1: at 0.5 the factor is 0.8, and an offset of 40
  // becomes 32. Without a camera the full offset is used.
  const float fZoom = 1.0f - (1.0f - (pCamera != nullptr ? pCamera->GetZoomFraction() : 1.0f)) * 0.4f;
  const float afPoint[3] = {m_PromptPosition[0], m_PromptPosition[1] + m_PromptOffset * fZoom, 1.0f};
  float afScreen[2];
  ZarnHUDMan::WorldToScreen(afPoint, afScreen);
  if (m_EnterVehicleCaptureHandle == nullptr) {
    FM_Font* pFont = ZarnHUDDraw::FindFont(ZarnHUDDraw::kPromptFace, 24);
    // The handle stays null, so the next frame looks for the font again.
    if (pFont == nullptr) return;
    // The vehicle's name is an argument of the text, never its format.
    XString strText = GuiTextLib::GetText("Gui.Vehicle.Enter%s");
    std::string strLine = strText.c_str();
    const char* pszVehicle = VehicleEnum::GetDisplayName(static_cast<int32_t>(m_PromptVehicleKind));
    if (const size_t uAt = strLine.find("%s"); uAt != std::string::npos)
      strLine.replace(uAt, 2, pszVehicle != nullptr ? pszVehicle : "");
    XString strReplaced(strLine.c_str());
    PCControlTextHelper::ReplaceControlTokens(strReplaced);
    const float fWidth = static_cast<float>(ZarnHUDDraw::PrepareText(pFont, strReplaced.c_str(), true));
    // The width is measured after both replacements, on the very string that is drawn, and half of
    // it centres the line: 120 wide at x 50 starts at -10.
    const float fX = afScreen[0] - fWidth * 0.5f, fY = afScreen[1] + static_cast<float>(pFont->GetPixelSize());
    const float afShadow[4] = {0.0f, 0.0f, 0.0f, 1.0f}, afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ZarnHUDDraw::BeginCapture(m_EnterVehicleCaptureHandle);
    pFont->SetAlignment(0);
    pFont->SetBox(0.0f, 0.0f, 0.0f, 0.0f);
    pFont->DrawTextAt(iLayer, 1, fX + 1.0f, fY - 1.0f, strReplaced.c_str(), afShadow, true);
    pFont->DrawTextAt(iLayer, 2, fX, fY, strReplaced.c_str(), afWhite, true);
    ZarnHUDDraw::EndCapture(m_EnterVehicleCaptureHandle);
    return;
  }
  ZarnHUDDraw::DrawCapture(iLayer, 2, afScreen[0], afScreen[1], m_EnterVehicleCaptureHandle);
}

void ZarnHUDPanel::UpdateVisibility() {
  Zarn* pZarn = GetZarn();
  if (pZarn == nullptr) return;
  // A hidden HUD wins over everything, a HUD number included.
  if (const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance(); pHud != nullptr && !pHud->IsVisible()) {
    m_bVisible = false;
    return;
  }
  // Used below without a null check: GetZarn has just found a creature, which it can do only
  // through this manager.
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (m_State == kState_HUDNumber) {
    m_bVisible = !pZarns->IsHiddenZarn(m_ZarnIndex);
    return;
  }
  const int32_t iTeam = pZarn->GetTeamIndex();
  // A creature without a team (a negative index) is not hidden on this ground.
  const bool bTeamOut = iTeam >= 0 && pZarns->CountActive(iTeam) == 0;
  const bool bActive = (pZarn->GetFlags() & kActive) != 0 && (pZarn->GetFlags() & kFinished) == 0;
  m_bVisible = pZarn->IsVisible() && bActive && !pZarn->IsOutOfPlay() && !bTeamOut && !pZarn->IsDrowning();
}

// Sets the display back to a settled plate at the restored health, with nothing left to count or
// slide.
void ZarnHUDPanel::PostRestoreSnapshot() {
  BaseEntity::PostRestoreSnapshot();
  m_bNameDirty = m_bHealthDirty = true;
  // The restored clock may be earlier than the pending step. With a step due at 50.01 and the
  // clock back at 20, the count would stand still until then.
  m_NextHealthStep = 0.0f;
  m_State = kState_Rest;
  m_SlideOffset = 0.0f;
  if (const Zarn* pZarn = GetZarn()) m_ShownHealth = static_cast<uint32_t>(pZarn->GetHealth() > 0 ? pZarn->GetHealth() : 0);
}
