/*
 * Turns the burning flames into up to eight looping sounds, worked out afresh each logic step.
 * Flames enter through RegisterFlame and stay in their slots; LogicUpdate copies those in play
 * into m_Burning, lets GroupFlame spread each group from neighbour to neighbour, writes the group
 * numbers back to the flames and then moves, starts or stops the sounds. GroupFlame and Unchain
 * share the chain of ungrouped flames that starts at m_FirstUngrouped, so the list must be
 * complete before the first of them runs. Initialize must come before the first update, as an
 * entry without a sound is passed over.
 */
#include "game/effects/FlameMan.h"

#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/equipment/FirePayload.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_FlameMan = {
    0x6FF507A8, 0x83A6, 0x432E, {0x93, 0x18, 0xA7, 0x85, 0xB7, 0x01, 0x4D, 0x9D}};

static const QebClassInfo s_FlameManInfo = {"FlameMan", 0, sizeof(FlameMan), &CLSID_FlameMan, &g_GameUnit, 0,
                                            0,          0, nullptr,          nullptr};
XEntityClass FlameMan::c_class(&s_FlameManInfo, &BaseManager::c_class, &QebCreateTracked<FlameMan>,
                               kCategoryEntity, nullptr);

namespace FlameManLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("FlameMan", iLine, pszText); }
}  // namespace FlameManLocal

FlameMan::FlameMan() {
  if (c_pTheInstance != nullptr) FlameManLocal::Report(__LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  // Initialize resets only m_bPlaying, so the boxes and counts get their first defined values
  // here.
  std::memset(static_cast<void*>(m_Groups), 0, sizeof(m_Groups));
}

FlameMan::~FlameMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void FlameMan::Initialize() {
  TaskObject::Initialize();
  // Emptying the slots means that flames have to register again after each Initialize.
  for (QebPtr<FirePayload>& p : m_pFlames) p = nullptr;
  m_GroupCount = 0;
  // Initialised again after linking: the sounds are made once.
  for (uint32_t i = 0; i < kMaxGroups; ++i) {
    if (m_pSounds[i] == nullptr) m_pSounds[i] = BaseSound::Create(kFireSound, this);
    m_Groups[i].m_bPlaying = false;
  }
}

// Register a flame once: a repeat takes a second slot. With 64 random sets, slot 70 gets set 6,
// the same as slot 6.
void FlameMan::RegisterFlame(FirePayload* pFlame) {
  if (pFlame == nullptr) return;
  for (uint32_t i = 0; i < kFlameMax; ++i) {
    if (m_pFlames[i] != nullptr) continue;
    m_pFlames[i] = pFlame;
    pFlame->SetFlameGroup(-1);
    pFlame->LoadRandomSet(i % FirePayload::kNumRandomSets);
    return;
  }
  // The payload manager pools exactly 192 flames; one more keeps the random
  // set it has and burns without a sound group.
  FlameManLocal::Report(__LINE__, "i < kFlameMax && \"Over the fire limit!\"");
}

// Counts filled slots, whether or not the flame in them is burning.
uint32_t FlameMan::GetNumFlames() const {
  uint32_t n = 0;
  for (const QebPtr<FirePayload>& p : m_pFlames)
    if (p != nullptr) ++n;
  return n;
}

BaseSound* FlameMan::GetGroupSound(uint32_t uIndex) const {
  return uIndex < kMaxGroups ? m_pSounds[uIndex].Get() : nullptr;
}

float FlameMan::LogicUpdate(float) {
  m_GroupCount = 0;
  m_BurningCount = 0;
  for (uint32_t i = 0; i < kFlameMax; ++i) {
    FirePayload* pFlame = m_pFlames[i].Get();
    if (pFlame == nullptr) continue;
    // Flames out of play must lose last step's group too, so this comes before the in-play test.
    pFlame->SetFlameGroup(-1);
    if (!pFlame->IsInPlay(false, false)) continue;
    const CollisionVec2 p = pFlame->GetPosition();
    const uint32_t n = m_BurningCount++;
    // The first entry's m_Prev wraps round, but it is never followed because Unchain treats the
    // head apart. The last entry's m_Next equals m_BurningCount, which ends every walk.
    m_Burning[n] = Burning{p.x, p.y, -1, i, n + 1, n - 1};
  }
  m_FirstUngrouped = 0;
  // A flame still at -1 here was reached by no earlier group, so it seeds a new one.
  for (uint32_t i = 0; i < m_BurningCount; ++i)
    if (m_Burning[i].m_Group == -1) GroupFlame(i);
  for (uint32_t i = 0; i < m_BurningCount; ++i)
    m_pFlames[m_Burning[i].m_Slot]->SetFlameGroup(m_Burning[i].m_Group);
  for (uint32_t i = 0; i < kMaxGroups; ++i) {
    FireGroup& g = m_Groups[i];
    BaseSound* pSound = m_pSounds[i].Get();
    if (pSound == nullptr) continue;
    if (i < m_GroupCount) {
      // A lone flame at (10, 5) has the box 9 to 11 by 5 to 9, which puts its sound at (10, 7).
      const float x = (g.m_MaxX - g.m_MinX) * 0.5f + g.m_MinX;
      const float y = (g.m_MaxY - g.m_MinY) * 0.5f + g.m_MinY;
      // The sound is asked as well as the flag, so one that ended by itself is started again.
      if (!g.m_bPlaying || !pSound->IsPlaying()) {
        pSound->Play(0);
        g.m_bPlaying = true;
      }
      pSound->SetPosition(XVector3f{x, y, 0.0f});
      // 16 flames give a "Size" of 0.25 and 64 give 1.
      pSound->SetParameter("Size", static_cast<float>(g.m_Count) * kSizePerFlame);
    } else if (g.m_bPlaying || pSound->IsPlaying()) {
      pSound->Stop(1);
      g.m_bPlaying = false;
    }
  }
  return TaskMan::kLogicStep;
}

void FlameMan::Unchain(uint32_t uIndex) {
  // A chained flame's links are kept when it leaves the chain, so a walk
  // standing on it goes on to the next flame still chained.
  const Burning& flame = m_Burning[uIndex];
  if (uIndex == m_FirstUngrouped)
    m_FirstUngrouped = flame.m_Next;
  else
    m_Burning[flame.m_Prev].m_Next = flame.m_Next;
  // The last flame's m_Next is the end mark, not an entry, and has no m_Prev to mend.
  if (flame.m_Next < m_BurningCount) m_Burning[flame.m_Next].m_Prev = flame.m_Prev;
}

// Flood fill by recursion. A flame at -1 opens a group; one that already has a number was just
// added by the caller and only passes the group on. Flames at x 0, 15 and 30 share a group
// although the outer two are 30 apart, because the middle one links them.
void FlameMan::GroupFlame(uint32_t uIndex) {
  // Only burning flames are listed; the in-play test was taken when the
  // list was made.
  Burning& flame = m_Burning[uIndex];
  int32_t g = flame.m_Group;
  if (g == -1) {
    if (m_GroupCount < kMaxGroups) {
      g = static_cast<int32_t>(m_GroupCount++);
      FireGroup& group = m_Groups[g];
      group.m_Count = 1;
      group.m_MinX = flame.m_X - 1.0f;
      group.m_MinY = flame.m_Y;
      group.m_MaxX = flame.m_X + 1.0f;
      group.m_MaxY = flame.m_Y + 4.0f;
    } else {
      // Past eight groups the rest join the last one, whose box stays.
      g = static_cast<int32_t>(kMaxGroups - 1);
    }
    flame.m_Group = g;
    Unchain(uIndex);
  }
  FireGroup& group = m_Groups[g];
  const float px = flame.m_X;
  const float py = flame.m_Y;
  // The walk starts at the head of the chain, not after uIndex, since a flame reached by recursion
  // can have ungrouped neighbours earlier in the list.
  for (uint32_t j = m_FirstUngrouped; j < m_BurningCount; j = m_Burning[j].m_Next) {
    Burning& other = m_Burning[j];
    if (j == uIndex || other.m_Group != -1) continue;
    const float dx = other.m_X - px;
    const float dy = other.m_Y - py;
    // Squares are compared to spare a root: the reach is 20 units, and exactly 20 still joins.
    if (dx * dx + dy * dy > kGroupDistanceSq) continue;
    ++group.m_Count;
    if (other.m_X < group.m_MinX)
      group.m_MinX = other.m_X;
    else if (other.m_X > group.m_MaxX)
      group.m_MaxX = other.m_X;
    if (other.m_Y < group.m_MinY)
      group.m_MinY = other.m_Y;
    else if (other.m_Y > group.m_MaxY)
      group.m_MaxY = other.m_Y;
    // The number must be set before the recursion; at -1 the nested call would open a group of its
    // own.
    other.m_Group = g;
    Unchain(j);
    GroupFlame(j);
  }
}
