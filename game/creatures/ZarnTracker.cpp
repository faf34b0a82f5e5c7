/*
 * Keeps the round's creatures in a table by creature index and answers questions about one
 * creature or the nearest suitable one. Initialize empties the table, so it has to run before the
 * AddZarn calls that fill it. On each logic update the tracker compares every listed creature's
 * position with the stored one and records whether it moved. Single look-ups go through Checked,
 * which reports a missing creature. The searches go through IsAvailable, which passes over one
 * quietly. The count, last positions and moved flags form one plain block that is checksummed and
 * restored before the base class's data.
 */
#include "game/creatures/ZarnTracker.h"

#include <cstring>

#include "game/creatures/Zarn.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/world/BuildingMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_ZarnTrackerInfo = {"ZarnTracker", 0, sizeof(ZarnTracker), &CLSID_ZarnTracker, &g_GameUnit,
                                               0, 0, 0, nullptr, nullptr};
XEntityClass ZarnTracker::c_class(&s_ZarnTrackerInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnTracker>,
                                  kCategoryEntity, nullptr);

namespace zarn_tracker {

constexpr const char* kIndexCheck = "ZarnIndex < kMaxZarnsPerRound && m_pZarnList[ZarnIndex] != nullptr";
constexpr float kLargestDistance = 3.4028235e38f;

// The root is left out because the searches just compare distances, and squaring keeps their
// order: (0,0) to (3,4) gives 25.
float SquaredDistance(const CollisionVec2& a, const CollisionVec2& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return dx * dx + dy * dy;
}

}  // namespace zarn_tracker

ZarnTracker::ZarnTracker() {
  if (c_pTheInstance != nullptr) QebAssertFailed("ZarnTracker", __LINE__, "c_pTheInstance == 0");
  // A second tracker is reported but still takes over as the instance.
  c_pTheInstance = this;
  // The count is 0 from here on, so an update before Initialize would loop over nothing.
  std::memset(&m_Ld, 0, sizeof(m_Ld));
}

ZarnTracker::~ZarnTracker() {
  // The check keeps the pointer intact when a later tracker has already replaced this one.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void ZarnTracker::Initialize() {
  // The plain assignments below do not mark the block themselves, so it is marked here;
  // MarksLogicalWrites promises that every write is marked.
  MarkLogicalDataWritten();
  m_Ld.m_Count = 0;
  BaseEntity::Initialize();
  for (uint32_t i = 0; i < kMaxZarnsPerRound; ++i) {
    // The stored positions start at the origin and AddZarn leaves them so. A creature standing at
    // (100, 50) therefore counts as moved in its first update, with a squared step of 12500.
    m_Ld.m_LastPositions[i] = {0.0f, 0.0f};
    m_Ld.m_Moved[i] = 0;
    m_apZarns[i] = nullptr;
  }
}

void ZarnTracker::AddZarn(Zarn* pZarn) {
  // The manager never lists more than the round's table holds.
  if (m_Ld.m_Count >= kMaxZarnsPerRound) {
    QebAssertFailed("ZarnTracker", __LINE__, "m_uNumZarns < kMaxZarnsPerRound");
    return;
  }
  // The order of calls fixes the creature index: the first creature gets 0, and the 48th gets 47
  // and fills the table.
  m_apZarns[m_Ld.m_Count++] = pZarn;
  MarkLogicalDataWritten();
}

// The bound is tested before the slot is read. The answer may still be null for a slot that is
// empty, and nothing is reported.
Zarn* ZarnTracker::Listed(uint32_t uIndex) const {
  return uIndex < kMaxZarnsPerRound ? m_apZarns[uIndex].Get() : nullptr;
}

// The caller passes the text of the condition, since the look-ups word it differently. The null
// answer is handed on, so each caller needs its own fallback.
Zarn* ZarnTracker::Checked(uint32_t uIndex, const char* pszExpression) const {
  Zarn* p = Listed(uIndex);
  if (p == nullptr) QebAssertFailed("ZarnTracker", __LINE__, pszExpression);
  return p;
}

float ZarnTracker::LogicUpdate(float fLogicalTime) {
  BaseEntity::LogicUpdate(fLogicalTime);
  for (uint32_t i = 0; i < m_Ld.m_Count && i < kMaxZarnsPerRound; ++i) {
    Zarn* p = Checked(i, zarn_tracker::kIndexCheck);
    // An empty slot below the count is treated as a creature at the origin, so the loop goes on
    // after the report.
    const CollisionVec2 pos = p != nullptr ? p->GetPosition() : CollisionVec2{0.0f, 0.0f};
    const float dx = pos.x - m_Ld.m_LastPositions[i].x;
    const float dy = pos.y - m_Ld.m_LastPositions[i].y;
    // The threshold applies to the squared step: a step of 0.3 gives 0.09 and is no move, while
    // 0.4 gives 0.16 and is one. The differences must be taken before the next line replaces the
    // old position.
    SetLogical(m_Ld.m_Moved[i], static_cast<uint8_t>((dx * dx + dy * dy) > kMovedThreshold ? 1 : 0));
    SetLogical(m_Ld.m_LastPositions[i], {pos.x, pos.y});
  }
  return TaskMan::kLogicStep;
}

CollisionVec2 ZarnTracker::GetZarnPosition(uint32_t uIndex) const {
  Zarn* p = Checked(uIndex, zarn_tracker::kIndexCheck);
  return p != nullptr ? p->GetPosition() : CollisionVec2{0.0f, 0.0f};
}

CollisionVec2 ZarnTracker::GetZarnMaskSize(uint32_t uIndex) const {
  Zarn* p = Checked(uIndex, zarn_tracker::kIndexCheck);
  // A creature that has no mask also answers a zero size, but without a report.
  const CollisionMask* pMask = p != nullptr ? p->GetCollisionMask() : nullptr;
  if (pMask == nullptr) return {0.0f, 0.0f};
  return {static_cast<float>(pMask->GetWidth()), static_cast<float>(pMask->GetHeight())};
}

CollisionVec2 ZarnTracker::GetZarnOrVehicleVelocity(uint32_t uIndex) const {
  // A creature in a vehicle moves with it: the vehicle's velocity counts.
  Zarn* p = Checked(uIndex, zarn_tracker::kIndexCheck);
  if (p == nullptr) return CollisionVec2{0.0f, 0.0f};
  // GetVehicle goes by the creature's vehicle index and not its state, so a creature at a static
  // gun takes this path too.
  if (BaseVehicle* pVehicle = p->GetVehicle(); pVehicle != nullptr) return pVehicle->GetWorldVelocity();
  return p->GetWorldVelocity();
}

int32_t ZarnTracker::GetTeamIndex(uint32_t uIndex) const {
  Zarn* p = Checked(uIndex, zarn_tracker::kIndexCheck);
  return p != nullptr ? p->GetTeamIndex() : -1;
}

int32_t ZarnTracker::GetAlliance(uint32_t uIndex) const {
  Zarn* p = Checked(uIndex, zarn_tracker::kIndexCheck);
  return p != nullptr ? p->GetAlliance() : -1;
}

int32_t ZarnTracker::GetHealth(uint32_t uIndex) const {
  Zarn* p = Checked(uIndex, "uZarnIndex < kMaxZarnsPerRound && m_pZarnList[uZarnIndex] != nullptr");
  return p != nullptr ? p->GetHealth() : 0;
}

bool ZarnTracker::IsInPlay(uint32_t uIndex) const {
  Zarn* p = Checked(uIndex, zarn_tracker::kIndexCheck);
  return p != nullptr && p->IsInPlay(false, false);
}

bool ZarnTracker::IsInVehicle(uint32_t uIndex) const {
  Zarn* p = Checked(uIndex, "zarnIndex < kMaxZarnsPerRound && m_pZarnList[zarnIndex] != nullptr");
  return p != nullptr && p->IsInVehicle();
}

bool ZarnTracker::IsInBuilding(uint32_t uIndex) const {
  if (Checked(uIndex, zarn_tracker::kIndexCheck) == nullptr) return false;
  const BuildingMan* pBuildings = BuildingMan::GetInstance();
  // The manager's table has its own limit, so the index is tested against that as well before the
  // read.
  return pBuildings != nullptr && uIndex < BuildingMan::kMaxZarns &&
         pBuildings->GetData().m_CreatureBuilding[uIndex] != 0;
}

bool ZarnTracker::HasMoved(uint32_t uIndex) const {
  // Checked comes first because it also guards the read of m_Moved against an index of 48 or more.
  return Checked(uIndex, zarn_tracker::kIndexCheck) != nullptr && m_Ld.m_Moved[uIndex] != 0;
}

ZarnPoser* ZarnTracker::GetPoser(uint32_t uIndex) const {
  Zarn* p = Checked(uIndex, zarn_tracker::kIndexCheck);
  return p != nullptr ? p->GetPoser() : nullptr;
}

CollisionVec2 ZarnTracker::GetCurrentZarnPosition() const {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // Without turn statistics the index passed is 48, one past the last slot, so the look-up reports
  // it and answers the zero vector.
  return GetZarnPosition(pStats != nullptr ? pStats->GetCurrentZarnIndex() : kMaxZarnsPerRound);
}

int32_t ZarnTracker::GetCurrentZarnTeam() const {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return GetTeamIndex(pStats != nullptr ? pStats->GetCurrentZarnIndex() : kMaxZarnsPerRound);
}

// Uses Listed, so asking about an empty slot is no error.
bool ZarnTracker::IsAvailable(uint32_t uIndex) const {
  Zarn* p = Listed(uIndex);
  return p != nullptr && p->IsInPlay(false, false) && !p->IsOutOfPlay();
}

template <class Filter>
int32_t ZarnTracker::FindNearestWhere(const CollisionVec2& point, Filter accept) const {
  int32_t iBest = -1;
  float fBest = zarn_tracker::kLargestDistance;
  for (uint32_t i = 0; i < m_Ld.m_Count && i < kMaxZarnsPerRound; ++i) {
    // IsAvailable has to come before the filter, because the filters and the distance below use
    // the slot without a null test.
    if (!IsAvailable(i) || !accept(i)) continue;
    const float d = zarn_tracker::SquaredDistance(point, m_apZarns[i]->GetPosition());
    // The strict comparison lets the first of equals win: squared distances 9, 4, 4 answer index
    // 1.
    if (d < fBest) {
      fBest = d;
      iBest = static_cast<int32_t>(i);
    }
  }
  return iBest;
}

int32_t ZarnTracker::FindNearest(const CollisionVec2& point) const {
  return FindNearestWhere(point, [](uint32_t) { return true; });
}

int32_t ZarnTracker::FindNearestOther(uint32_t uIndex) const {
  // A missing creature answers -1 without a report here, unlike in the enemy and friend searches.
  Zarn* p = Listed(uIndex);
  if (p == nullptr) return -1;
  // Without the filter the creature would find itself at distance 0.
  return FindNearestWhere(p->GetPosition(), [uIndex](uint32_t i) { return i != uIndex; });
}

int32_t ZarnTracker::FindNearestEnemy(uint32_t uIndex) const {
  Zarn* p = Checked(uIndex, zarn_tracker::kIndexCheck);
  if (p == nullptr) return -1;
  const int32_t iTeam = p->GetTeamIndex();
  // The creature's own index needs no test, as it shares its own team.
  return FindNearestWhere(p->GetPosition(), [this, iTeam](uint32_t i) { return m_apZarns[i]->GetTeamIndex() != iTeam; });
}

int32_t ZarnTracker::FindNearestFriend(uint32_t uIndex) const {
  Zarn* p = Checked(uIndex, zarn_tracker::kIndexCheck);
  if (p == nullptr) return -1;
  const int32_t iTeam = p->GetTeamIndex();
  return FindNearestWhere(p->GetPosition(), [this, iTeam, uIndex](uint32_t i) {
    // Here the index test is needed, because the creature would otherwise be its own nearest
    // friend.
    return i != uIndex && m_apZarns[i]->GetTeamIndex() == iTeam;
  });
}

int32_t ZarnTracker::FindFirstOfTeam(uint32_t uTeam) const {
  if (uTeam >= 6) return -1;
  for (uint32_t i = 0; i < m_Ld.m_Count && i < kMaxZarnsPerRound; ++i)
    if (IsAvailable(i) && m_apZarns[i]->GetTeamIndex() == static_cast<int32_t>(uTeam)) return static_cast<int32_t>(i);
  return -1;
}

int32_t ZarnTracker::CountAvailableOfTeam(uint32_t uTeam) const {
  // Teams run from 0 to 5. A team outside that range answers -1, which differs from the 0 of a
  // valid team with nobody available.
  if (uTeam > 5) return -1;
  int32_t n = 0;
  for (uint32_t i = 0; i < m_Ld.m_Count && i < kMaxZarnsPerRound; ++i)
    if (IsAvailable(i) && m_apZarns[i]->GetTeamIndex() == static_cast<int32_t>(uTeam)) ++n;
  return n;
}

FLOW_DATA_DEFINE_CHAIN(ZarnTracker, BaseEntity, m_Ld)

uint32_t ZarnTracker::RestoreData(const uint8_t* pIn) {
  Data incoming;
  // The copy gives an aligned block to inspect while m_Ld is still untouched.
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // A block from outside is checked before use: the count must match the
  // creatures this tracker lists, and the flags are 0 or 1.
  bool bOk = incoming.m_Count == m_Ld.m_Count;
  for (uint8_t m : incoming.m_Moved) bOk = bOk && m <= 1;
  // A refused block leaves the present data as it was. The size returned below is the same either
  // way, so the base class still reads from its own part.
  if (bOk) FlowData::Restore(this, "ZarnTracker", &m_Ld, pIn, kOwnDataSize);
  return kOwnDataSize + BaseEntity::RestoreData(pIn + kOwnDataSize);
}

std::string ZarnTracker::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "ZarnTracker";
  // Offsets 0 to 435 belong to this class, so offset 436 is passed on as the base class's 0.
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void ZarnTracker::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  // The tracker's own text precedes the base's, in the same order as the data blocks.
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
