/*
 * Turns aiming input into a launch angle held inside a gadget's wedges, which are angle ranges in
 * degrees. The aim is stored as one number, the wedge index plus half the place within the wedge,
 * so 2.25 is the middle of wedge 2. Select loads the gadget's data and start angle, GUI events
 * fill the input, and ProcessAimInput uses it up once per tick. The state lives in the block m_Ld,
 * which snapshots save and restore; outside the constructor, methods that write it take
 * WatchLogical first. Helpers in a simulation leave the shared reticle, input tree and settings
 * alone.
 */
#include "game/gadgets/AimAngleHelper.h"

#include <cmath>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/frontend/UISettings.h"
#include "game/frontend/ZarnHUDAimReticle.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/gadgets/GadgetParams.h"
#include "game/gadgets/GadgetHelperData.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyLandscape.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XMath.h"

inline constexpr GUID CLSID_AimAngleHelper = {0x85C54702, 0x6F64, 0x4A0F, {0x95, 0x25, 0x8F, 0x4A, 0x63, 0xF2, 0x12, 0x82}};

static const QebClassInfo s_AimAngleHelperInfo = {"AimAngleHelper", 0, sizeof(AimAngleHelper), &CLSID_AimAngleHelper,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass AimAngleHelper::c_class(&s_AimAngleHelperInfo, &BaseEntity::c_class, &QebCreateTracked<AimAngleHelper>,
                                     kCategoryEntity, nullptr);

namespace AimAngleHelperLocal {
// The order is the channel number: ProcessAimInput reads channel 0 and mask bit 0x01 as up,
// channel 1 and bit 0x02 as down.
const char* const kInputNames[AimAngleHelper::kNumInputs] = {"ZarnUp", "ZarnDown"};
GadgetChannelMap g_ChannelMap(kInputNames, AimAngleHelper::kNumInputs);
const char* const kLinkName = "AimAngleHelper";
constexpr float kPi = 3.14159265358979323846f;
constexpr float kTickSecs = 1.0f / 60.0f;
constexpr float kBlendSecs = 0.6f;
void Report(int32_t iLine, const char* pszExpr) { QebAssertFailed("AimAngleHelper", iLine, pszExpr); }
ZarnHUDAimReticle* Reticle() {
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  return pHud != nullptr ? pHud->GetAimReticle() : nullptr;
}
void SetReticleShown(bool b) {
  if (ZarnHUDAimReticle* p = Reticle()) p->SetVisible(b);
}
float LogicalNow() {
  const TaskMan* pTasks = TaskMan::GetInstance();
  return pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
}
// Turns counter-clockwise with y up, the angle in radians: (1, 0) by pi / 2 becomes (0, 1).
XVector2f Rotate(float x, float y, float fAngle) {
  float s = 0.0f, c = 1.0f;
  XMath::FastSinCos(fAngle, &s, &c);
  return {x * c - y * s, x * s + y * c};
}
}  // namespace AimAngleHelperLocal

AimAngleHelper::AimAngleHelper() {
  // The fields Initialize and Select write keep the fill of a new object
  // until then, except those the block's check reads: a block saved before
  // any selection (the round's start snapshot) must restore. The rest starts
  // at zero, with wedges 1..7 left filled.
  std::memset(&m_Ld.m_Input, 0, sizeof(m_Ld.m_Input));
  m_Ld.m_Input.m_Mask = 0xFF;
  m_Ld.m_Style = kStyle_Click;
  m_Ld.m_LoopStyle = kLoop_None;
  m_Ld.m_UseFacing = 0;
  m_Ld.m_Speed = m_Ld.m_CurrentSpeed = m_Ld.m_AccelerationTime = 0.0f;
  m_Ld.m_BlendEndTime = m_Ld.m_BlendRate = m_Ld.m_BlendStart = 0.0f;
  m_Ld.m_DropOriginX = m_Ld.m_DropOriginY = m_Ld.m_DropRadialX = m_Ld.m_DropRadialY = 0.0f;
  m_Ld.m_ShellOffsetX = m_Ld.m_ShellOffsetY = m_Ld.m_ShellPositionX = m_Ld.m_ShellPositionY = 0.0f;
  m_Ld.m_AimValue = 0.0f;
  // One zeroed wedge together with aim value 0 is a valid aim, so SplitAimValue and IsValidData
  // accept the block before the first Select.
  m_Ld.m_WedgeCount = 1;
  std::memset(&m_Ld.m_Wedges[0], 0, sizeof(Wedge));
  m_Ld.m_AnchorX = m_Ld.m_AnchorY = 0.0f;
  float fDepth = 0.0f;
  if (SUCCEEDED(GameOptions::GetFloat("ZarnAimReticleZOffset", fDepth))) m_fReticleDepth = fDepth;
}

// OnRemoved clears the flag, so the link is given back once whichever of the two runs first. It
// has to go before the object does, because the link holds a raw pointer to it.
AimAngleHelper::~AimAngleHelper() {
  if (m_bLinkRegistered) LogicalGuiInput::UnregisterLink(AimAngleHelperLocal::kLinkName, m_Ld.m_GuiKey);
}

// Meant to be called once: a second id is reported but still replaces the first.
void AimAngleHelper::SetSimulationID(int32_t iSimID) {
  if (m_SimulationID != -1) AimAngleHelperLocal::Report(__LINE__, "m_SimulationID == Simulation::kInvalidSimID");
  m_SimulationID = iSimID;
}

void AimAngleHelper::Initialize() {
  const auto watch = WatchLogical(m_Ld);
  BaseEntity::Initialize();
  // Each helper outside a simulation joins the input tree under a link
  // number of its own (the first takes 0).
  m_Ld.m_ReticleShown = 0;
  m_Ld.m_UpLatch = m_Ld.m_DownLatch = 0;
  if (IsInSimulation()) {
    m_Ld.m_GuiKey = 0;
  } else if (!m_bLinkRegistered) {
    // The flag guards against a second registration when Initialize runs again. RegisterLink
    // returns 0 on success, and only then is there a link to unregister later.
    m_Ld.m_GuiKey = LogicalGuiInput::NewLinkKey(AimAngleHelperLocal::kLinkName);
    m_bLinkRegistered = LogicalGuiInput::RegisterLink(AimAngleHelperLocal::kLinkName, m_Ld.m_GuiKey,
                                                            &AimAngleHelper::OnAimGuiInput, this) == 0;
  }
}

void AimAngleHelper::OnRemoved() {
  if (m_bLinkRegistered) LogicalGuiInput::UnregisterLink(AimAngleHelperLocal::kLinkName, m_Ld.m_GuiKey);
  m_bLinkRegistered = false;
  BaseEntity::OnRemoved();
}

// Brings an angle into -180..180 with both ends left as they are: 190 becomes -170, and 540
// becomes 180. Returns false and leaves the angle alone when it is not finite.
bool AimAngleHelper::WrapAngle(float& rAngle) {
  // A remainder, never a loop: an infinite angle would never come home.
  if (!std::isfinite(rAngle)) return false;
  if (rAngle > 180.0f) rAngle -= 360.0f * std::ceil((rAngle - 180.0f) / 360.0f);
  if (rAngle < -180.0f) rAngle += 360.0f * std::ceil((-180.0f - rAngle) / 360.0f);
  return true;
}

// Copies the gadget's wedges into the block. A missing list gives a count of 0; bad entries are
// reported and still take their slot, so wedge indices match the order in the data.
void AimAngleHelper::ReadWedges(const QebScript::Datum* pWedges) {
  const auto watch = WatchLogical(m_Ld);
  uint32_t uCount = pWedges != nullptr ? pWedges->GetChildCount() : 0;
  if (uCount > kWedge_Max) {
    // The block has room for eight: the rest are reported and left out.
    AimAngleHelperLocal::Report(__LINE__, "m_Ld.m_Limit <= kWedge_Max");
    uCount = kWedge_Max;
  }
  for (uint32_t i = 0; i < uCount; ++i) {
    const QebScript::Datum* pWedge = pWedges->GetChild(i);
    Wedge w;
    // Clearing the whole wedge also terminates the animation name, since the copy below brings
    // only the characters.
    std::memset(&w, 0, sizeof(w));
    uint32_t uDir = 1;
    // An unreadable direction counts as MinToMax. MaxToMin turns the sign, so that the up input
    // lowers the place in the wedge.
    if (FAILED(QebScript::ToIndex(pWedge, "Dir", uDir, {"MaxToMin", "MinToMax"})))
      AimAngleHelperLocal::Report(__LINE__, "XSUCCEEDED(Result)");
    w.m_Dir = uDir == 0 ? -1.0f : 1.0f;
    if (FAILED(QebScript::ToNumber(pWedge, "Min", w.m_Min)) || FAILED(QebScript::ToNumber(pWedge, "Max", w.m_Max)))
      AimAngleHelperLocal::Report(__LINE__, "XSUCCEEDED(Result)");
    const char* pszAnim = nullptr;
    if (SUCCEEDED(QebScript::AsText(pWedge, "Anim", pszAnim)) && pszAnim != nullptr) {
      size_t uLen = std::strlen(pszAnim);
      if (uLen + 1 > kAnimName_Limit) {
        AimAngleHelperLocal::Report(__LINE__, "QebStrlen(Anim) + 1 <= kAnimName_Limit");
        uLen = kAnimName_Limit - 1;  // cut, and still terminated
      }
      std::memcpy(w.m_Anim, pszAnim, uLen);
    }
    // Written as a negated comparison so that NaN is reported too. These two checks only report;
    // the values are changed further down.
    if (!(w.m_Min <= w.m_Max)) AimAngleHelperLocal::Report(__LINE__, "temp.m_Min <= temp.m_Max");
    if (!(w.m_Min + 360.0f >= w.m_Max)) AimAngleHelperLocal::Report(__LINE__, "temp.m_Min + 360.0f >= temp.m_Max");
    if (!std::isfinite(w.m_Min) || !std::isfinite(w.m_Max)) {
      AimAngleHelperLocal::Report(__LINE__, "std::isfinite(temp.m_Min) && std::isfinite(temp.m_Max)");
      // A zero-width wedge at 0 keeps NaN and infinity out of the block, which IsValidData would
      // refuse on restore.
      w.m_Min = w.m_Max = 0.0f;
    }
    // Both ends move by whole turns until the minimum lies in -180..180.
    if (w.m_Min < -180.0f || w.m_Min >= 180.0f) {
      // Min 200, Max 260 gives one turn and becomes -160..-100. Min -190, Max -100 gives minus one
      // turn and becomes 170..260: the width is kept, so the maximum may lie above 180.
      const float fTurns = std::floor((w.m_Min + 180.0f) / 360.0f);
      w.m_Min -= 360.0f * fTurns;
      w.m_Max -= 360.0f * fTurns;
    }
    std::memcpy(&m_Ld.m_Wedges[i], &w, sizeof(w));
  }
  m_Ld.m_WedgeCount = uCount;
}

// Takes over a newly held gadget: reads its settings, rebuilds the wedges, then places the aim
// from fAimValue, which uses the same coding as m_AimValue. Missing or bad settings are reported
// and replaced by defaults, so selection goes through even without a datum.
void AimAngleHelper::Select(const QebScript::Datum* pGadgetDatum, float fAimValue) {
  const auto watch = WatchLogical(m_Ld);
  AimData& d = m_Ld;
  // Without the options there is no dead zone.
  m_fDeadZoneUp = m_fDeadZoneDown = 0.0f;
  if (FAILED(GameOptions::GetFloat("ControlDeadZones.AimUp", m_fDeadZoneUp)) || !std::isfinite(m_fDeadZoneUp))
    m_fDeadZoneUp = 0.0f;
  if (FAILED(GameOptions::GetFloat("ControlDeadZones.AimDown", m_fDeadZoneDown)) || !std::isfinite(m_fDeadZoneDown))
    m_fDeadZoneDown = 0.0f;
  const QebScript::Datum* pAim = pGadgetDatum != nullptr ? pGadgetDatum->FindChild("AimAngleHelper") : nullptr;
  const auto Check = [](HRESULT hr, int32_t iLine) {
    if (FAILED(hr)) AimAngleHelperLocal::Report(iLine, "XSUCCEEDED(Result)");
  };
  // Starting from kStyle_Max lets a failed read stay recognisable: ProcessAimInput has no case for
  // it and leaves the aim where it is.
  uint32_t uStyle = kStyle_Max;
  if (pAim == nullptr || FAILED(QebScript::ToIndex(pAim, "Style", uStyle, {"Click", "Press", "OnPress", "Auto"})) ||
      uStyle >= kStyle_Max)
    AimAngleHelperLocal::Report(__LINE__, "XSUCCEEDED(Result) && (Style < kStyle_Max)");
  d.m_Style = static_cast<int32_t>(uStyle);
  // On an AI team's turn the gadget's own style gives way to Press, where the aim follows the
  // strength of the held input.
  if (const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
      pStats != nullptr && MatchSpec::IsAlive() && MatchSpec::IsAITeam(pStats->GetCurrentTeamIndex()))
    d.m_Style = kStyle_Press;
  uint32_t uLoop = kLoop_None;
  bool bUseFacing = false, bShowReticle = false;
  XVector2f shell{0.0f, 0.0f}, shellPosition{0.0f, 0.0f};
  d.m_Speed = d.m_AccelerationTime = 0.0f;
  if (pAim != nullptr) {
    Check(QebScript::ToIndex(pAim, "LoopStyle", uLoop, {"None", "Cycle", "Loop"}), __LINE__);
    Check(QebScript::ToNumber(pAim, "Speed", d.m_Speed), __LINE__);
    Check(QebScript::ToNumber(pAim, "AccelerationTime", d.m_AccelerationTime), __LINE__);
    Check(QebScript::ToBool(pAim, "UseFacing", bUseFacing), __LINE__);
    Check(QebScript::ToBool(pAim, "ShowReticle", bShowReticle), __LINE__);
    // The two shell offsets are optional, so they are looked up first and their absence is not
    // reported.
    if (pAim->FindChild("ShellOffset") != nullptr) Check(QebScript::ToVector(pAim, "ShellOffset", shell), __LINE__);
    if (pAim->FindChild("ShellPositionOffset") != nullptr)
      Check(QebScript::ToVector(pAim, "ShellPositionOffset", shellPosition), __LINE__);
  }
  if (!std::isfinite(d.m_Speed)) d.m_Speed = 0.0f;
  if (!std::isfinite(d.m_AccelerationTime)) d.m_AccelerationTime = 0.0f;
  d.m_LoopStyle = static_cast<int32_t>(uLoop);
  d.m_CurrentSpeed = 0.0f;
  d.m_UseFacing = bUseFacing ? 1 : 0;
  d.m_ReticleShown = bShowReticle ? 1 : 0;
  d.m_ShellOffsetX = shell.x, d.m_ShellOffsetY = shell.y;
  d.m_ShellPositionX = shellPosition.x, d.m_ShellPositionY = shellPosition.y;

  float fMin = 0.0f, fMax = 0.0f;
  if (pAim != nullptr) {
    Check(QebScript::ToNumber(pAim, "AnimAngles.Min", fMin), __LINE__);
    Check(QebScript::ToNumber(pAim, "AnimAngles.Max", fMax), __LINE__);
  }
  if (!(fMin < fMax))
    AimAngleHelperLocal::Report(
        __LINE__, "animAngleMin < animAngleMax && \"AimAnglerHelper::Select - Min should never be less than max!\"");
  d.m_AnimMin = fMin;
  d.m_AnimMax = fMax;
  // Zero when the limits are equal or missing; GetAimAnimation tests for that before dividing.
  d.m_AnimRange = std::fabs(fMin - fMax);
  d.m_DropRadialX = d.m_DropRadialY = 0.0f;
  d.m_AngleOffset = 0.0f;
  // Has to come before the start angle, which is worked out from the new wedges.
  ReadWedges(pAim != nullptr ? pAim->FindChild("Wedges") : nullptr);

  // The start angle: the remembered value's place in its wedge, snapped
  // down to the Speed grid.
  float fAngle = 0.0f;
  if (d.m_WedgeCount > 0) {
    const float fStart = std::isfinite(fAimValue) ? fAimValue : 0.0f;
    float fWhole = std::floor(fStart);
    // Doubling undoes the halved coding: 0.25 is wedge 0 at fraction 0.5. In a wedge of 0..180
    // that is 90 degrees, and with Speed 4 the grid below takes it to 22 whole steps, 88.
    float fFraction = 2.0f * (fStart - fWhole);
    // The value may come from a gadget with more wedges; an index past the end falls back to the
    // last wedge.
    if (fWhole < 0.0f || fWhole >= static_cast<float>(d.m_WedgeCount)) {
      AimAngleHelperLocal::Report(__LINE__, "Whole < m_Ld.m_Limit");
      fWhole = fWhole < 0.0f ? 0.0f : static_cast<float>(d.m_WedgeCount - 1);
    }
    fFraction = fFraction < 0.0f ? 0.0f : (fFraction > 1.0f ? 1.0f : fFraction);
    const Wedge& w = d.m_Wedges[static_cast<uint32_t>(fWhole)];
    fAngle = w.m_Min + fFraction * (w.m_Max - w.m_Min);
    if (d.m_Speed != 0.0f) fAngle = d.m_Speed * std::floor((fAngle - w.m_Min) / d.m_Speed) + w.m_Min;
  }
  d.m_BlendStart = 0.0f;
  // Ends any animation blend left over from the previous gadget.
  d.m_BlendEndTime = 0.0f;
  // Facing 1 keeps the angle from being mirrored. The wedge is chosen afresh by its centre, so
  // with overlapping wedges it can differ from the remembered one.
  SetAimAngle(1, fAngle);
  if (!IsInSimulation()) {
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Gadget, AimAngleHelperLocal::kLinkName, m_Ld.m_GuiKey);
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Gadget, AimAngleHelperLocal::kLinkName, m_Ld.m_GuiKey);
  }
  d.m_Input.m_Mask = 0xFF;
  // With the latches open, a button still held from before counts as a new press under OnPress.
  d.m_UpLatch = d.m_DownLatch = 0;
}

// A simulated helper only drops its input; the reticle and the input tree belong to the real game.
void AimAngleHelper::Deselect() {
  const auto watch = WatchLogical(m_Ld);
  m_Ld.m_Input.Reset();
  if (IsInSimulation()) return;
  m_Ld.m_ReticleShown = 0;
  AimAngleHelperLocal::SetReticleShown(false);
  LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Gadget, AimAngleHelperLocal::kLinkName, m_Ld.m_GuiKey);
}

// Takes the stored aim apart: 1.5 is wedge 1 at fraction 1. Bad values are reported and clamped,
// so the index can be used on m_Wedges directly.
void AimAngleHelper::SplitAimValue(uint32_t& rWedge, float& rFraction) const {
  const float v = std::isfinite(m_Ld.m_AimValue) ? m_Ld.m_AimValue : 0.0f;
  float fWhole = std::floor(v);
  rFraction = 2.0f * (v - fWhole);
  // At least one, so a gadget without wedges reads slot 0 and not a slot before the array.
  const uint32_t uCount = m_Ld.m_WedgeCount < 1 ? 1 : (m_Ld.m_WedgeCount > kWedge_Max ? kWedge_Max : m_Ld.m_WedgeCount);
  if (fWhole < 0.0f || fWhole >= static_cast<float>(uCount)) {
    AimAngleHelperLocal::Report(__LINE__, "Whole < m_Ld.m_Limit");
    fWhole = fWhole < 0.0f ? 0.0f : static_cast<float>(uCount - 1);
  }
  // The doubled remainder runs up to 2, so a value such as 1.75 gives 1.5 here and is cut to 1.
  if (!(rFraction >= 0.0f && rFraction <= 1.0f)) {
    AimAngleHelperLocal::Report(__LINE__, "(0.0f <= Fract) && (Fract <= 1.0f)");
    rFraction = rFraction < 0.0f ? 0.0f : 1.0f;
  }
  rWedge = static_cast<uint32_t>(fWhole);
}

// Stores an angle in degrees as an aim value. With UseFacing, facing 0 is mirrored first, since
// wedges are kept in terms of facing 1. An angle outside the chosen wedge is pulled to its nearer
// end; one that is not finite leaves the aim unchanged.
void AimAngleHelper::SetAimAngle(int32_t iFacing, float fAngle) {
  const auto watch = WatchLogical(m_Ld);
  float a = (m_Ld.m_UseFacing != 0 && iFacing == 0) ? -fAngle : fAngle;
  if (!WrapAngle(a)) {
    AimAngleHelperLocal::Report(__LINE__, "std::isfinite(Angle)");
    return;
  }
  const uint32_t uCount = m_Ld.m_WedgeCount > kWedge_Max ? kWedge_Max : m_Ld.m_WedgeCount;
  uint32_t uBest = 0;
  float fBest = 0.0f;
  for (uint32_t i = 0; i < uCount; ++i) {
    // The wedge with the nearest centre wins, the lower index on a tie. For wedges 0..90 and
    // 90..180, an angle of 120 is 75 from the first centre and 15 from the second, so it goes to
    // wedge 1 at one third: about 1.167.
    const float fDiff = std::fabs((m_Ld.m_Wedges[i].m_Min + m_Ld.m_Wedges[i].m_Max) * 0.5f - a);
    if (i == 0 || fDiff < fBest) {
      fBest = fDiff;
      uBest = i;
    }
  }
  const Wedge& w = m_Ld.m_Wedges[uBest];
  const float fRange = w.m_Max - w.m_Min;
  // A wedge without width has no place to measure, so its middle stands for it and the division is
  // avoided.
  float f = 0.5f;
  if (fRange > 1.0e-9f) {
    f = (a - w.m_Min) / fRange;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  }
  // Only half of each whole number is used, so the end of a wedge (index + 0.5) never reads as the
  // start of the next.
  m_Ld.m_AimValue = f * 0.5f + static_cast<float>(uBest);
}

// Returns the aim in degrees and, if asked, as a unit vector. Angle 0 points up and 90 to positive
// x, hence sine first and cosine second.
float AimAngleHelper::GetAimVector(int32_t iFacing, XVector2f* pOut) const {
  uint32_t uWedge = 0;
  float f = 0.0f;
  SplitAimValue(uWedge, f);
  const Wedge& w = m_Ld.m_Wedges[uWedge];
  float fAngle = w.m_Min + (w.m_Max - w.m_Min) * f;
  if (m_Ld.m_UseFacing != 0) fAngle = iFacing == 0 ? -fAngle : (iFacing == 1 ? fAngle : 0.0f);
  // Added after mirroring, so it turns the aim the same way for both facings.
  fAngle += m_Ld.m_AngleOffset;
  if (pOut != nullptr) {
    float s = 0.0f, c = 1.0f;
    XMath::FastSinCos(fAngle * AimAngleHelperLocal::kPi / 180.0f, &s, &c);
    *pOut = {s, c};
  }
  return fAngle;
}

void AimAngleHelper::AddAimAngle(int32_t iFacing, float fDelta) {
  // The offset is taken off because the stored aim does not contain it; otherwise every call would
  // add it again.
  float a = GetAimVector(iFacing, nullptr) - m_Ld.m_AngleOffset + fDelta;
  // Never across the vertical: one half-circle per facing.
  if (iFacing == 0)
    a = a < -180.0f ? -180.0f : (a > 0.0f ? 0.0f : a);
  else
    a = a < 0.0f ? 0.0f : (a > 180.0f ? 180.0f : a);
  SetAimAngle(iFacing, a);
}

// One logic tick of aiming: reads the input by style, moves the place in the wedge, applies the
// loop style, stores the aim and then updates reticle and outputs. Without permission to aim the
// input counts as none and the reticle is hidden.
void AimAngleHelper::ProcessAimInput(GadgetParams& rParams) {
  const auto watch = WatchLogical(m_Ld);
  AimData& d = m_Ld;
  uint32_t uWedge = 0;
  float f = 0.0f;
  SplitAimValue(uWedge, f);
  const Wedge& w = d.m_Wedges[uWedge];
  const float fRange = w.m_Max - w.m_Min;
  // Speed is in degrees per tick and becomes a share of the wedge: 2 degrees in a wedge of 180 is
  // about 0.011, or 90 ticks from end to end.
  const float fStep = fRange < 1.0e-9f ? 0.0f : d.m_Speed / fRange;
  const bool bMayAim = rParams.m_OwnerFlags.Get(15);

  float h = 0.0f;
  if (bMayAim) {
    // An input the filter hides reads as 0.
    const float fUp = (d.m_Input.m_Mask & 0x01) != 0 ? d.m_Input.GetValue(0) : 0.0f;
    const float fDown = (d.m_Input.m_Mask & 0x02) != 0 ? d.m_Input.GetValue(1) : 0.0f;
    switch (d.m_Style) {
      case kStyle_Click:
        // Bits 0x18 are cleared at the end of every tick, so one event moves the aim once. If both
        // inputs have them, down wins.
        if ((d.m_Input.GetState(0) & 0x18) != 0) h = 1.0f;
        if ((d.m_Input.GetState(1) & 0x18) != 0) h = -1.0f;
        break;
      case kStyle_Press:
        // The input's strength scales the step; up takes precedence while it is over its dead
        // zone.
        if (fUp > m_fDeadZoneUp)
          h = fUp;
        else if (fDown > m_fDeadZoneDown)
          h = -fDown;
        break;
      case kStyle_OnPress:
        // The latch allows one step per press, and opens again once the input falls back to its
        // dead zone or below.
        if (fUp > m_fDeadZoneUp && d.m_UpLatch == 0) {
          h = 1.0f;
          d.m_UpLatch = 1;
        } else if (fDown > m_fDeadZoneDown && d.m_DownLatch == 0) {
          h = -1.0f;
          d.m_DownLatch = 1;
        }
        if (fUp <= m_fDeadZoneUp) d.m_UpLatch = 0;
        if (fDown <= m_fDeadZoneDown) d.m_DownLatch = 0;
        break;
      case kStyle_Auto:
        break;
      default:
        AimAngleHelperLocal::Report(__LINE__, "!\"Unrecognised AimAngleHelper style\"");
        break;
    }
  }
  if (h == 0.0f) {
    // Dropping to zero makes the next press build its speed up from the start.
    d.m_CurrentSpeed = 0.0f;
  } else {
    rParams.m_InputFlags.Set(GadgetParams::kInput_Aiming, true);
    rParams.m_RequestFlags.Set(21, true);
    rParams.m_OutState = 6;  // the owner's aiming camera interest
    if (!IsInSimulation()) {
      if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetPlayerActed(true);
    }
    if (d.m_AccelerationTime <= 0.0f) {
      d.m_CurrentSpeed = fStep;
    } else {
      float fSpeed = d.m_CurrentSpeed + AimAngleHelperLocal::kTickSecs / d.m_AccelerationTime * fStep;
      fSpeed = fSpeed < 0.0f ? 0.0f : fSpeed;
      d.m_CurrentSpeed = fSpeed > d.m_Speed ? d.m_Speed : fSpeed;
    }
    // f may leave 0..1 here; the loop style below decides what that means.
    f += w.m_Dir * d.m_CurrentSpeed * h;
  }
  const uint32_t uCount = d.m_WedgeCount < 1 ? 1 : d.m_WedgeCount;
  if (d.m_LoopStyle == kLoop_Cycle) {
    // Crossing an end enters the neighbouring wedge at its near end and drops the overshoot: with
    // three wedges, 1.02 in wedge 2 becomes wedge 0 at 0. Exactly 1 stays, so the end can be aimed
    // at.
    if (f > 1.0f) {
      uWedge = (uWedge + 1) % uCount;
      f = 0.0f;
    } else if (f < 0.0f) {
      uWedge = uWedge == 0 ? uCount - 1 : uWedge - 1;
      f = 1.0f;
    }
  } else if (d.m_LoopStyle == kLoop_Loop) {
    // Jumps to the other end of the same wedge.
    if (f > 1.0f)
      f = 0.0f;
    else if (f < 0.0f)
      f = 1.0f;
  }
  // For a style without looping this is what stops the aim at the wedge's ends.
  f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  d.m_AimValue = f * 0.5f + static_cast<float>(uWedge);

  if (d.m_ReticleShown != 0) {
    if (!bMayAim) {
      if (!IsInSimulation()) AimAngleHelperLocal::SetReticleShown(false);
    } else if (rParams.m_Input.m_Facing == d.m_FacingSeen) {
      // After a change of facing the reticle waits a tick.
      XVector2f v{0.0f, 0.0f};
      const float fAngle = GetAimVector(rParams.m_Input.m_Facing, &v);
      if (v.x * v.x + v.y * v.y == 0.0f) AimAngleHelperLocal::Report(__LINE__, "x * x + y * y != 0.0f");
      const CollisionVec2 at = LegacyLandscape::LegacyToWorld(rParams.m_PosX, rParams.m_PosY);
      // The offset is given for facing 0, so its x is mirrored for facing 1.
      const float fOx = rParams.m_Input.m_Facing == 1 ? -d.m_DropOriginX : d.m_DropOriginX;
      const XVector2f off = AimAngleHelperLocal::Rotate(fOx, d.m_DropOriginY, rParams.m_AimInput);
      d.m_AnchorX = at.x + off.x;
      d.m_AnchorY = at.y + off.y;
      if (!IsInSimulation()) ShowReticle(fAngle);
      // The flag and the angle are set in simulations too; only the reticle and the settings are
      // kept to the real game.
      rParams.m_RequestFlags.Set(14, true);
      rParams.m_OutAimAngle = fAngle;
      if (!IsInSimulation()) {
        // The settings receive the coded aim value, not the angle in degrees.
        if (UISettings* pSettings = UISettings::GetInstance()) pSettings->SetAimAngle(d.m_AimValue);
      }
    }
  }
  // Stored after the reticle step, which compares against the previous tick's facing.
  d.m_FacingSeen = rParams.m_Input.m_Facing;
  // Removes the bits Click reacts to, now that they are used; the lower three bits stay for the
  // next tick.
  d.m_Input.m_States[0] &= 0x07;
  d.m_Input.m_States[1] &= 0x07;
}

void AimAngleHelper::ShowReticle(float fAngle) {
  ZarnHUDAimReticle* pReticle = AimAngleHelperLocal::Reticle();
  if (pReticle == nullptr) return;
  pReticle->SetVisible(true);
  pReticle->SetPosition(m_Ld.m_AnchorX, m_Ld.m_AnchorY, m_fReticleDepth, 0.0f, 0.0f, 0.0f);
  // Changes from degrees clockwise from up to radians counter-clockwise from positive x: aim 90
  // gives 0, aim 0 gives pi / 2.
  pReticle->SetRotation(0.0f, 0.0f, (90.0f - fAngle) * AimAngleHelperLocal::kPi / 180.0f);
}

// Gives the wedge's animation and the place in it, from 1 at the lower limit to 0 at the upper: 45
// degrees in 0..180 gives 0.75. The name points into m_Ld and changes with the wedges. Facing and
// angle offset play no part.
void AimAngleHelper::GetAimAnimation(const char*& pszName, float& fFraction) {
  const auto watch = WatchLogical(m_Ld);
  uint32_t uWedge = 0;
  float f = 0.0f;
  SplitAimValue(uWedge, f);
  const Wedge& w = m_Ld.m_Wedges[uWedge];
  pszName = w.m_Anim;
  float fAngle = (1.0f - f) * w.m_Min + f * w.m_Max;
  fAngle = fAngle < m_Ld.m_AnimMin ? m_Ld.m_AnimMin : (fAngle > m_Ld.m_AnimMax ? m_Ld.m_AnimMax : fAngle);
  fFraction = m_Ld.m_AnimRange > 0.0f ? 1.0f - std::fabs(fAngle - m_Ld.m_AnimMin) / m_Ld.m_AnimRange : 0.0f;
  if (m_Ld.m_BlendEndTime > 0.0f) {
    const float fNow = AimAngleHelperLocal::LogicalNow();
    if (fNow < m_Ld.m_BlendEndTime) {
      const float fLeft = m_Ld.m_BlendEndTime - fNow;
      // A rate of 0 means not worked out yet, so the first call after RestartAimTimer fixes it.
      // From 0.5 towards 0.8 with 0.6 s left the rate is 0.5; with 0.3 s left the result is 0.8 -
      // 0.15 = 0.65, and it meets the target as the time runs out.
      if (std::fabs(m_Ld.m_BlendRate) < 1.0e-9f) m_Ld.m_BlendRate = (fFraction - m_Ld.m_BlendStart) / fLeft;
      fFraction -= fLeft * m_Ld.m_BlendRate;
    } else {
      m_Ld.m_BlendEndTime = 0.0f;
    }
  }
}

void AimAngleHelper::RestartAimTimer() {
  const auto watch = WatchLogical(m_Ld);
  const float fSpan = m_Ld.m_AnimMax - m_Ld.m_AnimMin;
  m_Ld.m_BlendStart = fSpan != 0.0f ? (m_Ld.m_Wedges[0].m_Min + m_Ld.m_Wedges[0].m_Max) * 0.5f / fSpan : 0.0f;
  // Tells GetAimAnimation to work out the rate on its next call, when the target is known.
  m_Ld.m_BlendRate = 0.0f;
  m_Ld.m_BlendEndTime = AimAngleHelperLocal::LogicalNow() + AimAngleHelperLocal::kBlendSecs;
}

void AimAngleHelper::SetReticleVisible(bool bVisible) {
  const auto watch = WatchLogical(m_Ld);
  // An unchanged state returns early, so the reticle is not touched again.
  if (IsInSimulation() || (m_Ld.m_ReticleShown != 0) == bVisible) return;
  m_Ld.m_ReticleShown = bVisible ? 1 : 0;
  AimAngleHelperLocal::SetReticleShown(bVisible);
}

XVector2f AimAngleHelper::GetRotatedDropOriginOffset(int32_t iFacing, float fAngle) const {
  return AimAngleHelperLocal::Rotate(iFacing == 1 ? -m_Ld.m_DropOriginX : m_Ld.m_DropOriginX, m_Ld.m_DropOriginY,
                                     fAngle);
}

XVector2f AimAngleHelper::GetRotatedShellPositionOffset(int32_t iFacing, float fAngle) const {
  return AimAngleHelperLocal::Rotate(iFacing == 1 ? -m_Ld.m_ShellPositionX : m_Ld.m_ShellPositionX,
                                     m_Ld.m_ShellPositionY, fAngle);
}

// Not mirrored by facing, unlike the drop origin.
XVector2f AimAngleHelper::GetRotatedDropRadialOffset(float fAngle) const {
  return AimAngleHelperLocal::Rotate(m_Ld.m_DropRadialX, m_Ld.m_DropRadialY, fAngle);
}

XVector2f AimAngleHelper::GetLaunchOffset(int32_t iFacing, float fAimDegrees, float fOwnerRotation) const {
  return LaunchOffset({m_Ld.m_DropRadialX, m_Ld.m_DropRadialY}, {m_Ld.m_DropOriginX, m_Ld.m_DropOriginY}, iFacing,
                      fAimDegrees, fOwnerRotation);
}

// Adds the origin, mirrored for facing 1 and turned with the owner, to the radial part, turned
// with the aim. A radial of (-10, 0) lands 10 units along the aim: at 90 degrees it is turned by
// -180 and becomes (10, 0).
XVector2f AimAngleHelper::LaunchOffset(const XVector2f& radial, const XVector2f& origin, int32_t iFacing,
                                       float fAimDegrees, float fOwnerRotation) {
  constexpr float kPi = AimAngleHelperLocal::kPi;
  const XVector2f o = AimAngleHelperLocal::Rotate(iFacing == 1 ? -origin.x : origin.x, origin.y, fOwnerRotation);
  const XVector2f r = AimAngleHelperLocal::Rotate(radial.x, radial.y, -(fAimDegrees + 90.0f) * kPi / 180.0f);
  return {o.x + r.x, o.y + r.y};
}

XVector2f AimAngleHelper::GetRotatedShellOffset(float fAngle) const {
  XVector2f v = AimAngleHelperLocal::Rotate(m_Ld.m_ShellOffsetX, m_Ld.m_ShellOffsetY, fAngle);
  // The flip comes after the turn; flipping first would reverse the sense of rotation.
  v.y = -v.y;
  return v;
}

// The reticle is not part of the block, so it is brought back in line with the restored flag,
// using the saved anchor and last seen facing.
void AimAngleHelper::PostRestoreSnapshot() {
  BaseEntity::PostRestoreSnapshot();
  if (IsInSimulation()) return;
  AimAngleHelperLocal::SetReticleShown(m_Ld.m_ReticleShown != 0);
  if (m_Ld.m_ReticleShown != 0) ShowReticle(GetAimVector(m_Ld.m_FacingSeen, nullptr));
}

void AimAngleHelper::OnGuiInput(const LogicalGuiInput::Event& rEvent) {
  const auto watch = WatchLogical(m_Ld);
  m_Ld.m_Input.OnEvent(rEvent, AimAngleHelperLocal::g_ChannelMap, "AimAngleHelper",
                       "Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\"");
}

// The handler data is the object pointer given to RegisterLink in Initialize.
bool AimAngleHelper::OnAimGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  static_cast<AimAngleHelper*>(pData)->OnGuiInput(rEvent);
  return false;
}

bool AimAngleHelper::IsValidData(const AimData& d) {
  // kStyle_Max is what Select keeps for an unreadable style (it never moves
  // the aim): a snapshot taken while such a gadget is held must restore.
  if (d.m_Style < 0 || d.m_Style > kStyle_Max || d.m_LoopStyle < kLoop_None || d.m_LoopStyle > kLoop_Loop)
    return false;
  // Must precede the wedge loop below, which trusts the count to stay inside the array.
  if (d.m_WedgeCount > kWedge_Max || d.m_UseFacing > 1 || d.m_ReticleShown > 1 || d.m_UpLatch > 1 ||
      d.m_DownLatch > 1)
    return false;
  const float kFloats[] = {d.m_Speed,        d.m_CurrentSpeed, d.m_AccelerationTime, d.m_BlendEndTime,
                           d.m_BlendRate,    d.m_BlendStart,   d.m_DropOriginX,      d.m_DropOriginY,
                           d.m_DropRadialX,  d.m_DropRadialY,  d.m_AngleOffset,      d.m_ShellOffsetX,
                           d.m_ShellOffsetY, d.m_ShellPositionX, d.m_ShellPositionY, d.m_AnchorX,
                           d.m_AnchorY,      d.m_Input.m_Values[0], d.m_Input.m_Values[1]};
  for (float f : kFloats)
    if (!std::isfinite(f)) return false;
  // The aim value names a wedge that exists, at a place inside it.
  if (!std::isfinite(d.m_AimValue) || d.m_AimValue < 0.0f) return false;
  const float fWhole = std::floor(d.m_AimValue);
  const uint32_t uCount = d.m_WedgeCount < 1 ? 1 : d.m_WedgeCount;
  // With two wedges 2.1 is refused for its index, and 1.6 because its fraction is above one half.
  if (fWhole >= static_cast<float>(uCount) || d.m_AimValue - fWhole > 0.5f) return false;
  // Only wedges in use are checked, as the others may hold arbitrary bytes. Names need a
  // terminator within their space because GetAimAnimation hands them out as plain strings.
  for (uint32_t i = 0; i < d.m_WedgeCount; ++i)
    if (!std::isfinite(d.m_Wedges[i].m_Min) || !std::isfinite(d.m_Wedges[i].m_Max) ||
        std::memchr(d.m_Wedges[i].m_Anim, 0, kAnimName_Limit) == nullptr)
      return false;
  return true;
}

GADGET_HELPER_DATA_DEFINE(AimAngleHelper, BaseEntity, AimData)
