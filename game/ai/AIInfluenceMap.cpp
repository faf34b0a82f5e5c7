/*
 * Spreads the recomputation of the AI's score grids over logic ticks and holds the AI's random
 * stream. MarkAllDirty and MarkRegionDirty set dirty bits on the root cell's squares and the same
 * bits in m_Pending; LogicUpdate turns pending bits into a kind and runs at most one step of it
 * per tick. The cell tree does the walking and keeps its position in the static
 * AIInfluenceMapData::s_Resume, so the position is copied in from the logical block before a step
 * and back after it. Passes need both the root from Initialize and the bounds from SetUp.
 */
#include "game/ai/AIInfluenceMap.h"

#include <cstring>

#include "game/ai/AIInfluenceMapCell.h"
#include "game/ai/AIInfluenceMapData.h"
#include "game/ai/AISimulationManager.h"
#include "game/app/InGameTime.h"
#include "game/equipment/ExplosionMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/DestructibleEntity.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_AIInfluenceMapInfo = {"AIInfluenceMap", 0, sizeof(AIInfluenceMap), &CLSID_AIInfluenceMap,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass AIInfluenceMap::c_class(&s_AIInfluenceMapInfo, &BaseManager::c_class,
                                     &QebCreateTracked<AIInfluenceMap>, kCategoryEntity, nullptr);

namespace AIInfluenceMapLocal {

using D = AIInfluenceMapData;
using Cell = AIInfluenceMapCell;

// One update kind and the passes it runs in order. Entries of auPhases past uPhaseCount are filler
// and are not read. The phases within one plan must differ, because StepKind finds its place in
// the plan by the phase number alone.
struct KindPlan {
  uint32_t uKind;
  uint32_t uTakenBy;  // pending bits that start the kind (all cleared)
  uint32_t auPhases[4];
  uint32_t uPhaseCount;
  int32_t iBlurRadius;  // after pass 6
};
// In priority order.
const KindPlan kPlans[] = {
    {5, Cell::kDirty_SurfaceLink | Cell::kDirty_Surface, {1, 5, 6, 7}, 4, 3},
    {3, Cell::kDirty_Heat, {3, 6, 4, 0}, 3, 2},
    {9, Cell::kDirty_LandDensity, {1, 6, 9, 0}, 3, 3},
    {1, Cell::kDirty_LandCover, {1, 0, 0, 0}, 1, 0},
};

const KindPlan* FindPlan(uint32_t uKind) {
  for (const KindPlan& p : kPlans)
    if (p.uKind == uKind) return &p;
  return nullptr;
}

void Report(int32_t iLine, const char* pszExpression) { QebAssertFailed("AIInfluenceMap", iLine, pszExpression); }

void HeatFromExplosion(float fX, float fY) {
  if (AIInfluenceMap* pMap = AIInfluenceMap::GetInstance(); pMap != nullptr) pMap->AddExplosionHeat(fX, fY);
}

}  // namespace AIInfluenceMapLocal

AIInfluenceMap::AIInfluenceMap() {
  if (c_pTheInstance != nullptr) AIInfluenceMapLocal::Report(__LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  // Zeroed as raw bytes, padding included, because the checksum covers the whole block. Seeding
  // has to come afterwards or it would be wiped.
  std::memset(static_cast<void*>(&m_Ld), 0, sizeof(m_Ld));
  m_Ld.m_Random.Seed(0);
  ExplosionMan::SetHeatHook(&AIInfluenceMapLocal::HeatFromExplosion);
}

AIInfluenceMap::~AIInfluenceMap() {
  // A manager that has been replaced as the instance must not remove the hook its successor relies
  // on.
  if (c_pTheInstance == this) {
    c_pTheInstance = nullptr;
    ExplosionMan::SetHeatHook(nullptr);
  }
}

void AIInfluenceMap::Initialize() {
  const auto watch = WatchLogical(m_Ld);
  // A second call would lose the pointer to the existing root, so it is refused before the shared
  // grids are reset.
  if (m_pInfluenceMap != nullptr) {
    AIInfluenceMapLocal::Report(__LINE__, "m_pInfluenceMap == nullptr");
    return;
  }
  // The shared grids carry nothing from an earlier round.
  AIInfluenceMapData::ResetAll();
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_AIInfluenceMapCell, "AIInfluenceMap:");
  if (pObject && pObject->GetClass()->IsKindOf(&AIInfluenceMapCell::c_class)) {
    m_pInfluenceMap = static_cast<AIInfluenceMapCell*>(pObject.Get());
    AddChild(m_pInfluenceMap);
    m_pInfluenceMap->CreateChildren();
  }
  m_Ld.m_Pending = 0;
  m_Ld.m_Level = 0;
  m_Ld.m_ResumeFlag = 0;
  // Every machine starts the stream from the same state.
  m_Ld.m_Random.Seed(0);
}

// Drops any kind in progress, since the geometry it was using is replaced. The pending bits are
// left alone, so marks made before the first unpaused tick are still worked off.
void AIInfluenceMap::SetUp() {
  const auto watch = WatchLogical(m_Ld);
  const CollisionRect bounds = DestructibleEntity::GetWorldBounds();
  if (!(bounds.right - bounds.left > 0.0f)) AIInfluenceMapLocal::Report(__LINE__, "landBounds.GetWidth() > 0");
  if (!(bounds.top - bounds.bottom > 0.0f)) AIInfluenceMapLocal::Report(__LINE__, "landBounds.GetHeight() > 0");
  m_Ld.m_Kind = m_Ld.m_Phase = m_Ld.m_LastPhase = 0;
  ComputeInfluenceGridMetrics(bounds);
  m_bSetUp = true;
}

// A kind is taken and given its first step in the same tick. The tick that runs SetUp does no
// pass, and a paused game leaves the queue where it stands.
float AIInfluenceMap::LogicUpdate(float) {
  if (InGameTime::IsPaused()) return 1.0f;
  if (!m_bSetUp) {
    SetUp();
    return 1.0f;
  }
  if (m_pInfluenceMap == nullptr) return 1.0f;
  if (m_Ld.m_Kind == 0) TakeNextKind();
  if (m_Ld.m_Kind != 0) {
    LoadResume();
    StepKind();
    SaveResume();
  }
  return 1.0f;
}

// The bits are cleared when the kind starts, not when it ends, so a mark made while it runs stays
// pending and starts the kind again. After MarkAllDirty the kinds run in table order: 5, 3, 9, 1.
void AIInfluenceMap::TakeNextKind() {
  const auto watch = WatchLogical(m_Ld);
  for (const AIInfluenceMapLocal::KindPlan& p : AIInfluenceMapLocal::kPlans)
    if (m_Ld.m_Pending & p.uTakenBy) {
      m_Ld.m_Pending &= ~p.uTakenBy;
      m_Ld.m_Kind = p.uKind;
      m_Ld.m_Phase = p.auPhases[0];
      return;
    }
}

void AIInfluenceMap::LoadResume() {
  AIInfluenceMapData::Resume& r = AIInfluenceMapData::s_Resume;
  // Gives this tick a fresh budget of squares. The count is not saved, because it has no meaning
  // beyond the tick.
  r.m_Visited = 0;
  for (int32_t level = 0; level < AIInfluenceMapData::kLevels; ++level) {
    r.m_Row[level] = m_Ld.m_Resume[level * 2];
    r.m_Column[level] = m_Ld.m_Resume[level * 2 + 1];
  }
  r.m_Level = m_Ld.m_Level;
  r.m_Flag = m_Ld.m_ResumeFlag;
}

// Puts the walk's position back into logical state. Without this a restored game would continue a
// suspended pass at the wrong square.
void AIInfluenceMap::SaveResume() {
  const auto watch = WatchLogical(m_Ld);
  const AIInfluenceMapData::Resume& r = AIInfluenceMapData::s_Resume;
  for (int32_t level = 0; level < AIInfluenceMapData::kLevels; ++level) {
    m_Ld.m_Resume[level * 2] = r.m_Row[level];
    m_Ld.m_Resume[level * 2 + 1] = r.m_Column[level];
  }
  m_Ld.m_Level = r.m_Level;
  m_Ld.m_ResumeFlag = r.m_Flag;
}

void AIInfluenceMap::StepKind() {
  const auto watch = WatchLogical(m_Ld);
  const AIInfluenceMapLocal::KindPlan* pPlan = AIInfluenceMapLocal::FindPlan(m_Ld.m_Kind);
  if (pPlan == nullptr) {
    m_Ld.m_Kind = m_Ld.m_Phase = 0;
    return;
  }
  // The fine grid is scratch space shared by the kinds and may still hold heat or blurred values
  // from another one. Marking all root squares makes pass 1 refill it with land cover before the
  // density blur reads it.
  if (m_Ld.m_Kind == 9 && m_Ld.m_Phase == 1) m_pInfluenceMap->OrDirtyAll(AIInfluenceMapCell::kDirty_LandCover);
  const AIInfluenceMapData::Metrics& m = AIInfluenceMapData::s_Metrics;
  AIInfluenceMapCell::Request rq;
  rq.m_Word = m_RequestWord;
  rq.m_Type = static_cast<int32_t>(m_Ld.m_Phase);
  rq.m_Level = 0;
  rq.m_Target = 1;
  rq.m_OriginX = rq.m_OriginY = 0.0f;
  // One seventh and one fifth of the landscape, the size of a root square. With target level 1 the
  // root squares hand the work down and the children's squares do it.
  rq.m_SquareW = m.m_W * 0.14285715f;
  rq.m_SquareH = m.m_H * 0.2f;
  rq.m_DirtyBits = 0;
  AIInfluenceMapData::s_TimeSlice = true;
  // The tick's budget is used up. Kind and phase stay as they are, so the next tick goes on from
  // the saved square.
  if (m_pInfluenceMap->Visit(rq) == AIInfluenceMapCell::kVisit_Suspended) return;
  // Visit returns at once for this phase, and the blur covers the whole fine grid in one tick. The
  // pairs must be built between the blur and pass 9: the search writes peaks into the fine grid,
  // and pass 9 then stores them as land density.
  if (m_Ld.m_Phase == AIInfluenceMapCell::kScore_Blur) {
    BlurInfluenceGrid(pPlan->iBlurRadius);
    if (m_Ld.m_Kind == 9) m_pInfluenceMap->BuildDarksidePairs();
  }
  m_Ld.m_LastPhase = m_Ld.m_Phase;
  uint32_t k = 0;
  while (k < pPlan->uPhaseCount && pPlan->auPhases[k] != m_Ld.m_Phase) ++k;
  // Kind 3 goes 3, 6, 4: at phase 6 k is 1 and phase 4 follows; at phase 4 k is 2, 3 < 3 fails and
  // the kind ends.
  if (k + 1 < pPlan->uPhaseCount) {
    m_Ld.m_Phase = pPlan->auPhases[k + 1];
  } else {
    m_Ld.m_Kind = 0;
    m_Ld.m_Phase = 0;
  }
}

// Pass 13 computes no score; its walk copies the root's dirty bits down to the children's squares
// and leaves the root's bits set. It may be called while another pass is suspended, so the resume
// position is set aside, zeroed for a full walk and put back. Time slicing is off meanwhile, which
// keeps the walk from stopping halfway.
void AIInfluenceMap::RunWholePass13() {
  if (m_pInfluenceMap == nullptr || !m_bSetUp) return;
  const AIInfluenceMapData::Metrics& m = AIInfluenceMapData::s_Metrics;
  AIInfluenceMapCell::Request rq{m_RequestWord, 13, 0, 1, 0.0f, 0.0f, m.m_W7, m.m_H5, 0};
  AIInfluenceMapData::Resume saved = AIInfluenceMapData::s_Resume;
  std::memset(&AIInfluenceMapData::s_Resume, 0, sizeof(AIInfluenceMapData::s_Resume));
  AIInfluenceMapData::s_TimeSlice = false;
  m_pInfluenceMap->Visit(rq);
  AIInfluenceMapData::s_TimeSlice = true;
  AIInfluenceMapData::s_Resume = saved;
}

void AIInfluenceMap::MarkAllDirty() {
  const auto watch = WatchLogical(m_Ld);
  // Marking the root is enough: a pass hands a root square's bits on to the child below it.
  if (m_pInfluenceMap != nullptr) m_pInfluenceMap->OrDirtyAll(kAllDirty);
  m_Ld.m_Pending |= kAllDirty;
}

void AIInfluenceMap::AddExplosionHeat(float fX, float fY) {
  const CollisionRect b = DestructibleEntity::GetWorldBounds();
  if (!m_bSetUp || m_pInfluenceMap == nullptr) return;
  if (!(fX >= b.left && fX <= b.right && fY >= b.bottom && fY <= b.top)) return;
  int32_t iColumn = 0;
  int32_t iRow = 0;
  AIInfluenceMapData::WorldToFine(fX, fY, iColumn, iRow);
  // A position on the right or top edge maps one past the grid: it heats
  // the edge square, and nothing outside the 35 children is touched.
  if (iColumn >= AIInfluenceMapData::kFineColumns) iColumn = AIInfluenceMapData::kFineColumns - 1;
  if (iRow >= AIInfluenceMapData::kFineRows) iRow = AIInfluenceMapData::kFineRows - 1;
  if (iColumn < 0 || iRow < 0) return;
  // Fine column 17, row 9 belongs to child (2, 1), square (3, 4).
  AIInfluenceMapCell* pChild = m_pInfluenceMap->GetChild(iColumn / 7, iRow / 5);
  if (pChild == nullptr) return;
  const int32_t sx = iColumn % 7;
  const int32_t sy = iRow % 5;
  // Added in 32 bits and capped before narrowing: a square at 90 becomes 100, not 120. The heat
  // dirty bit is not set here, so decay and spreading wait for the next heat mark.
  const uint32_t uHeat = pChild->GetScore(sx, sy, AIInfluenceMapCell::kScore_Heat) + 30u;
  pChild->SetScore(sx, sy, AIInfluenceMapCell::kScore_Heat, static_cast<uint8_t>(uHeat > 100u ? 100u : uHeat));
  ++m_uHeatsThisRound;
}

void AIInfluenceMap::OnRemoved() {
  MatchFlowLog("AIInfluenceMap: the round's explosions heated a square %u times", m_uHeatsThisRound);
  m_uHeatsThisRound = 0;
}

// Marks the root squares touched by the box of half-width fDistance around the point; parts
// outside the grid count for the edge squares. On a landscape 1400 wide, fX 500 and fDistance 100
// give 400 * 7 / 1400 = 2 and 600 * 7 / 1400 = 3, so columns 2 and 3 are marked.
void AIInfluenceMap::MarkRegionDirty(float fX, float fY, float fDistance, uint32_t uBits) {
  const auto watch = WatchLogical(m_Ld);
  if (m_pInfluenceMap == nullptr || !m_bSetUp) return;
  const AIInfluenceMapData::Metrics& m = AIInfluenceMapData::s_Metrics;
  // Keeps the divisions below from dividing by zero.
  if (!(m.m_W > 0.0f) || !(m.m_H > 0.0f)) return;
  auto clampTo = [](float f, int32_t hi) {
    const int32_t v = static_cast<int32_t>(f);
    return v < 0 ? 0 : (v > hi ? hi : v);
  };
  const int32_t c0 = clampTo((fX - fDistance) * 7.0f / m.m_W, 6);
  const int32_t c1 = clampTo((fX + fDistance) * 7.0f / m.m_W, 6);
  const int32_t r0 = clampTo((fY - fDistance) * 5.0f / m.m_H, 4);
  const int32_t r1 = clampTo((fY + fDistance) * 5.0f / m.m_H, 4);
  for (int32_t c = c0; c <= c1; ++c)
    for (int32_t r = r0; r <= r1; ++r) m_pInfluenceMap->OrDirty(c, r, uBits);
  m_Ld.m_Pending |= uBits;
}

uint8_t AIInfluenceMap::GetScoreAt(float fX, float fY, int32_t iType) const {
  return m_pInfluenceMap != nullptr && m_bSetUp ? m_pInfluenceMap->GetScoreAt(fX, fY, iType) : 0;
}

// The root takes facing and equipment before the output pointers, unlike this function. When the
// result is false, the outputs are not written.
bool AIInfluenceMap::FindDarksidePoint(float fX, float fY, float* pX, float* pY, int32_t iFacing,
                                       int32_t iEquipId) const {
  return m_pInfluenceMap != nullptr && m_pInfluenceMap->FindDarksidePoint(fX, fY, iFacing, iEquipId, pX, pY);
}

// Draws advance logical state, so machines stay in step only if they make the same draws in the
// same order. A call outside the main update is reported but still draws.
uint32_t AIInfluenceMap::GetRandomInt() {
  const auto watch = WatchLogical(m_Ld);
  if (!AISimulationManager::IsInMainUpdateNow())
    AIInfluenceMapLocal::Report(__LINE__, "AISimulationManager::GetInstance()->IsInMainUpdate()");
  return m_Ld.m_Random.Draw();
}

// Uses up one draw of the same stream as GetRandomInt, so swapping one call for the other keeps
// later numbers in place.
float AIInfluenceMap::GetRandomFloat() {
  const auto watch = WatchLogical(m_Ld);
  return XRandom::ToUnitFloat(m_Ld.m_Random.Draw());
}

bool AIInfluenceMap::IsValidBlock(const InfluenceData& d) {
  if (d.m_Level >= AIInfluenceMapData::kLevels || d.m_ResumeFlag > 1) return false;
  // Even entries are rows, below 5, and odd entries are columns, below 7. The values are unsigned,
  // so no lower bound is needed.
  for (int32_t level = 0; level < AIInfluenceMapData::kLevels; ++level)
    if (d.m_Resume[level * 2] >= 5 || d.m_Resume[level * 2 + 1] >= 7) return false;
  // A kind must be in the plan table and its phase must belong to that plan: kind 3 with phase 6
  // passes, kind 3 with phase 5 does not. With no kind the phase must be 0.
  if (d.m_Kind != 0) {
    const AIInfluenceMapLocal::KindPlan* pPlan = AIInfluenceMapLocal::FindPlan(d.m_Kind);
    if (pPlan == nullptr) return false;
    bool bPhase = false;
    for (uint32_t k = 0; k < pPlan->uPhaseCount; ++k) bPhase = bPhase || pPlan->auPhases[k] == d.m_Phase;
    if (!bPhase) return false;
  } else if (d.m_Phase != 0) {
    return false;
  }
  if (d.m_Random.GetBank() < 0 || d.m_Random.GetBank() > 3) return false;
  if (d.m_Random.GetRepeat() < 0 || d.m_Random.GetRepeat() > 64) return false;
  return true;
}

FLOW_DATA_DEFINE_CHAIN(AIInfluenceMap, BaseManager, m_Ld)

uint32_t AIInfluenceMap::RestoreData(const uint8_t* pIn) {
  // Copied into a local block first, so the check can read it as a structure while m_Ld is still
  // untouched.
  InfluenceData incoming;
  std::memcpy(static_cast<void*>(&incoming), pIn, kOwnDataSize);
  // A block from outside is checked before use and refused whole.
  if (IsValidBlock(incoming))
    FlowData::Restore(this, "AIInfluenceMap", &m_Ld, pIn, kOwnDataSize);
  else
    AIInfluenceMapLocal::Report(__LINE__, "a restored influence-map block is out of range; refused");
  // The own part counts as consumed even when it was refused; otherwise the base class would start
  // reading at the wrong offset.
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string AIInfluenceMap::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "AIInfluenceMap";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

// Own block first, then the base, the same order in which RestoreData reads them.
void AIInfluenceMap::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
