/*
 * Builds a stock of giblets from a giblet file and launches idle ones on request, with random
 * values taken from latches. Load fills the table with up to ten pieces per description.
 * SpawnGiblets draws a count, then a description for each round, and gives the first idle piece to
 * LaunchGiblet, which draws angle, speed and expiry. All draws share one row of latches, so their
 * number and order decide every later value: a spawn that launches 5 pieces in 5 rounds takes 1 +
 * 5 x 4 = 21. LogicUpdate refills the used ones.
 */
#include "game/effects/GibletPool.h"

#include <cmath>
#include <cstring>

#include "game/effects/Giblet.h"
#include "game/effects/GibletDesc.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"

static const QebClassInfo s_GibletPoolInfo = {
    "GibletPool", 0, sizeof(GibletPool), &CLSID_GibletPool, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
// GibletMan::CreateGibletPool tests a made object against this record before casting it to
// GibletPool.
XEntityClass GibletPool::c_class(&s_GibletPoolInfo, &TaskObject::c_class, &QebCreateTracked<GibletPool>,
                                 kCategoryEntity, nullptr);

namespace GibletPoolLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("GibletPool", iLine, pszText); }
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
}  // namespace GibletPoolLocal

GibletPool::GibletPool() {
  // Empty latches with a fixed fill: the block is snapshot data.
  std::memset(static_cast<void*>(m_Latches), 0, sizeof(m_Latches));
}

GibletPool::~GibletPool() = default;

// Puts the file's values and the piece table back to empty. The latches are left alone, being
// logical data rather than part of the file.
void GibletPool::Reset() {
  m_Name = "UNDEFINED";
  m_iIndex = -1;
  m_uDescCount = 0;
  m_uSpawnMin = m_uSpawnMax = 0;
  for (auto& row : m_pGiblets)
    for (QebPtr<Giblet>& p : row) p = nullptr;
}

void GibletPool::Load(const char* pszName, int32_t iIndex) {
  Reset();
  TaskObject::Initialize();
  m_Name = pszName != nullptr ? pszName : "";
  m_iIndex = iIndex;
  const std::string strPath = GibletFile::GetPath(m_Name.c_str());
  m_pTweakFile = strPath.empty() ? nullptr : QebScript::Datum::Load(strPath.c_str());
  if (m_pTweakFile == nullptr) {
    GibletPoolLocal::Report(__LINE__, "m_tweakFile != nullptr");
    // The pool keeps its name but has no descriptions and a spawn range of 0 to 0, so a later
    // spawn runs no rounds.
    return;
  }
  GibletFile file;
  if (!file.Read(m_pTweakFile.Get())) return;
  m_uSpawnMin = file.m_NumberToSpawnMin;
  m_uSpawnMax = file.m_NumberToSpawnMax;
  m_uDescCount = static_cast<uint32_t>(file.m_Descs.size());
  uint32_t uSerial = 0;
  for (uint32_t d = 0; d < m_uDescCount; ++d) {
    for (uint32_t c = 0; c < kGibletsPerDescription; ++c) {
      QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_Giblet, "a giblet");
      // The slot stays null and no serial is used up, so serials run on without gaps.
      if (pObject == nullptr || !pObject->GetClass()->IsKindOf(&Giblet::c_class)) continue;
      Giblet* pGiblet = static_cast<Giblet*>(pObject.Get());
      AddChild(pGiblet);
      // When every piece is made, the serial is d x 10 + c: description 2, column 3 gets 23.
      pGiblet->Configure(file.m_Descs[d], uSerial++);
      m_pGiblets[d][c] = pGiblet;
    }
  }
}

Giblet* GibletPool::GetGiblet(uint32_t uDesc, uint32_t uColumn) const {
  return uDesc < kMaxDescriptions && uColumn < kGibletsPerDescription ? m_pGiblets[uDesc][uColumn].Get()
                                                                      : nullptr;
}

uint32_t GibletPool::GetThreadedRand(uint32_t uRange) {
  for (XRandomLatch& latch : m_Latches)
    if (latch.IsReady()) {
      MarkLogicalDataWritten();
      // A latch value of 0.73 with a range of 6 gives 4.38, cut to 4. A range of 0 gives 0 but
      // still uses up a latch.
      return static_cast<uint32_t>(static_cast<float>(uRange) * latch.Take());
    }
  GibletPoolLocal::Report(__LINE__,
                          "0 && \"GibletPool::GetThreadedRand - ran out - kMaxThreadedRands too low?\"");
  return 0;
}

float GibletPool::GetThreadedRand() {
  for (XRandomLatch& latch : m_Latches)
    if (latch.IsReady()) {
      MarkLogicalDataWritten();
      return latch.Take();
    }
  GibletPoolLocal::Report(__LINE__,
                          "0 && \"GibletPool::GetThreadedRand - ran out - kMaxThreadedRands too low?\"");
  // The middle value keeps a launch usable: no spread in the angle, and a speed and flight time
  // halfway between their limits.
  return 0.5f;
}

void GibletPool::RefillThreadedRands() {
  for (XRandomLatch& latch : m_Latches) {
    // Draws take the first ready latch, so the used ones lie at the front and the first that needs
    // no refill ends the work.
    if (!latch.Update()) break;
    MarkLogicalDataWritten();
  }
}

uint32_t GibletPool::GetReadyLatchCount() const {
  uint32_t n = 0;
  for (const XRandomLatch& latch : m_Latches) n += latch.IsReady() ? 1u : 0u;
  return n;
}

uint32_t GibletPool::GetActiveGibletCount() const {
  uint32_t n = 0;
  for (uint32_t d = 0; d < m_uDescCount; ++d)
    for (const QebPtr<Giblet>& p : m_pGiblets[d])
      if (p != nullptr && p->IsActive()) ++n;
  return n;
}

void GibletPool::RemoveAllGiblets() {
  for (uint32_t d = 0; d < m_uDescCount; ++d)
    for (const QebPtr<Giblet>& p : m_pGiblets[d])
      if (p != nullptr && p->IsInPlay(false, false)) p->RemoveFromPlay();
}

uint32_t GibletPool::SpawnGiblets(const CollisionVec2& position, const CollisionVec2& direction, float fScale,
                                  uint32_t uMaximum) {
  // With a file range of 4 to 8 and uMaximum 6, lo is 4 and hi is 6; with uMaximum 3 both are 3
  // and the draw adds nothing.
  const uint32_t lo = m_uSpawnMin < uMaximum ? m_uSpawnMin : uMaximum;
  const uint32_t hi = m_uSpawnMax < uMaximum ? m_uSpawnMax : uMaximum;
  // A file whose Min exceeds Max is clamped when it is read; hi >= lo here.
  uint32_t n = GetThreadedRand(hi - lo) + lo;
  // The scale comes from data (a payload's or a crate's explosion): a
  // negative or not-a-number product launches nothing, and a huge one is
  // held to what any pool could ever launch, never a four-billion-round loop.
  const float fRounds = static_cast<float>(n) * fScale;
  // Fractions are cut off: 5 pieces at a scale of 1.5 make 7 rounds.
  n = fRounds > 0.0f ? (fRounds < static_cast<float>(kMaxSpawnRounds) ? static_cast<uint32_t>(fRounds)
                                                                       : kMaxSpawnRounds)
                     : 0u;
  uint32_t uLaunched = 0;
  for (uint32_t i = 0; i < n; ++i) {
    // A round is a try, not a sure launch: when all ten pieces of the drawn description are
    // flying, it launches nothing and no other description is tried.
    const uint32_t d = GetThreadedRand(m_uDescCount);
    for (uint32_t c = 0; c < kGibletsPerDescription; ++c) {
      Giblet* pGiblet = d < kMaxDescriptions ? m_pGiblets[d][c].Get() : nullptr;
      if (pGiblet == nullptr) {
        GibletPoolLocal::Report(__LINE__, "giblet != nullptr && \"Ran out of giblets!\"");
        continue;
      }
      if (pGiblet->IsActive()) continue;
      LaunchGiblet(pGiblet, position, direction);
      ++uLaunched;
      break;
    }
  }
  return uLaunched;
}

void GibletPool::LaunchGiblet(Giblet* pGiblet, const CollisionVec2& position,
                              const CollisionVec2& direction) {
  using GibletPoolLocal::kPi;
  const GibletDesc& desc = pGiblet->GetDesc();
  // Used when the direction is zero or not a number, which also keeps the division by the length
  // below from dividing by zero.
  float ux = 0.0f, uy = -1.0f;
  if (direction.x * direction.x + direction.y * direction.y > 0.0f) {
    ux = -direction.x;
    uy = -direction.y;
  }
  const float fLength = std::sqrt(ux * ux + uy * uy);
  ux /= fLength;
  uy /= fLength;
  float a = XMath::Atan2(uy, ux) - XMath::Atan2(1.0f, 0.0f);
  if (a < 0.0f) a += GibletPoolLocal::kTwoPi;
  const float r1 = GetThreadedRand();
  // The quarter turn taken off above is added back, with a spread of up to 45 degrees either side.
  // A direction of (0, 1) is turned round to (0, -1), so a is 180 degrees; with r1 at 0.5 the
  // angle is 270 and the piece flies towards negative y, which is up in landscape coordinates.
  const float fDegrees = (r1 - 0.5f) * 90.0f + a * 180.0f / kPi + 90.0f;
  const float fAngle = fDegrees * kPi / 180.0f;
  const float r2 = GetThreadedRand();
  const float fSpeed = r2 * (desc.m_InitialSpeedMax - desc.m_InitialSpeedMin) + desc.m_InitialSpeedMin;
  const float c = XMath::Cos(fAngle), s = XMath::Sin(fAngle);
  const float fNorm = std::sqrt(c * c + s * s);
  const CollisionVec2 v{c / fNorm * fSpeed, s / fNorm * fSpeed};
  const CollisionVec2 start{position.x + kStartOffsetX * c, position.y + kStartOffsetY * s};
  const float r3 = GetThreadedRand();
  const TaskMan* pTasks = TaskMan::GetInstance();
  const float fNow = pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
  // The expiry is a point in logical time, not a duration: at time 1000 with limits of 100 and
  // 200, an r3 of 0.5 gives 1150.
  const float fExpiry = fNow + r3 * (desc.m_ExpiryTimeMax - desc.m_ExpiryTimeMin) + desc.m_ExpiryTimeMin;
  pGiblet->Launch(start, v, fExpiry);
}

float GibletPool::LogicUpdate(float fLogicalTime) {
  TaskObject::LogicUpdate(fLogicalTime);
  RefillThreadedRands();
  return TaskMan::kLogicStep;
}

FLOW_DATA_DEFINE_CHAIN(GibletPool, TaskObject, m_Latches)
FLOW_DATA_DEFINE_NAMES(GibletPool, TaskObject, m_Latches)

uint32_t GibletPool::RestoreData(const uint8_t* pIn) {
  // The ready flags of a block from outside must be 0 or 1.
  for (uint32_t i = 0; i < kMaxThreadedRands; ++i)
    if (pIn[i * 8] > 1) {
      // One bad flag refuses the whole latch block and the present latches stay. Its 2048 bytes
      // are still stepped over, so that TaskObject reads its own data from the right place.
      GibletPoolLocal::Report(__LINE__, "IsValidLatches(restored)");
      return kOwnDataSize + TaskObject::RestoreData(pIn + kOwnDataSize);
    }
  const uint32_t uOwn = FlowData::Restore(this, "GibletPool", m_Latches, pIn, kOwnDataSize);
  return uOwn + TaskObject::RestoreData(pIn + uOwn);
}
