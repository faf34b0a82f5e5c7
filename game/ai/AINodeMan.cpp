// The node table, the test queues and the search that fills them.
#include "game/ai/AINodeMan.h"

#include <cmath>
#include <cstring>
#include <new>

#include "common/worldsystem/WS_System.h"
#include "game/ai/AIMan.h"
#include "game/ai/AINodeSearchJob.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AISimulationManager.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

namespace AINodeManLocal {

void Report(int32_t iLine, const char* pszExpression) { QebAssertFailed("AINodeMan", iLine, pszExpression); }

// Without a shot manager the turn counts as being at its first shot, which gives the normal queue
// order and leaves jet pack take-offs possible.
int32_t TurnState() {
  const AIShotMan* p = AIShotMan::GetInstance();
  return p != nullptr ? p->GetTurnState() : AIShotMan::kFirstShot;
}

// Null for a negative index or when there is no vehicle manager, so callers can pass a node's
// vehicle index unchecked, -1 included.
BaseVehicle* Vehicle(int32_t iVehicle) {
  const VehicleMan* p = VehicleMan::GetInstance();
  return p != nullptr && iVehicle >= 0 ? p->GetVehicle(iVehicle) : nullptr;
}

constexpr float kStep = 1.0f / 60.0f;

}  // namespace AINodeManLocal

const uint32_t AINodeMan::kJumpSettleSteps = static_cast<uint32_t>(0.6f / (1.0f / 60.0f));

// --- records ---

void AINode::Reset() {
  // Clearing the raw bytes requires AINode to stay a plain record without virtual functions or
  // owning members. The slam targets are reset afterwards because their own Reset decides their
  // empty state.
  std::memset(this, 0, sizeof(*this));
  for (AINodeSlamTarget& t : m_SlamTargets) t.Reset();
  // 2 stands for no known facing, the same value DirectionOfKind gives for kinds without a
  // direction.
  m_Facing = 2;
}

// A test takes two neighbouring entries, node then kind, and m_Count counts entries, not tests.
// With head 0 and count 2 the node goes to entry 2 and the kind to entry 3, leaving count 4.
void AINodeTestQueue::Push(int32_t iNode, int32_t iKind) {
  m_Entries[(m_Head + static_cast<uint32_t>(m_Count)) % kSize] = iNode;
  ++m_Count;
  m_Entries[(m_Head + static_cast<uint32_t>(m_Count)) % kSize] = iKind;
  ++m_Count;
}

// The queue must hold a test; NextTest checks IsEmpty before it calls this. Tests leave in the
// order they were pushed.
void AINodeTestQueue::Pop(int32_t& iNode, int32_t& iKind) {
  iNode = m_Entries[m_Head % kSize];
  iKind = m_Entries[(m_Head + 1) % kSize];
  m_Head = (m_Head + 2) % kSize;
  m_Count -= 2;
}

// --- construction ---

AINodeMan::AINodeMan() {
  // Construct zeroes the tweak tables, so it has to run before the scores are loaded.
  Construct();
  LoadNodeScoreTweaks(QebScript::Datum::Load(kCpuCharacterPath).Get());
}

// Takes the scores from the caller instead of loading the character file; a null pointer leaves
// the zeroed tables.
AINodeMan::AINodeMan(const QebScript::Datum* pTweaks) {
  Construct();
  if (pTweaks != nullptr) LoadNodeScoreTweaks(pTweaks);
}

void AINodeMan::Construct() {
  using namespace AINodeManLocal;
  c_pTheInstance = this;
  std::memset(m_Tweaks, 0, sizeof(m_Tweaks));
  for (float& f : m_SelectionHistory) f = 0.0f;
  const AISimulationManager* pSims = AISimulationManager::GetInstance();
  // There is one job per traversal simulation, and job i always works with simulation i. The
  // simulation manager must therefore exist before this object, or there are no jobs and no test
  // can run.
  m_NumJobs = pSims != nullptr ? pSims->GetNumSimulations(AISimMode::kTraversal) : 0;
  if (m_NumJobs == 0) Report(__LINE__, "kMaxSearchJobs > 0");
  if (m_NumJobs > 0) {
    m_pJobs = new AINodeSearchJob*[m_NumJobs];
    for (uint32_t i = 0; i < m_NumJobs; ++i) m_pJobs[i] = new AINodeSearchJob;
  }
  // Simulations 0 .. n-1 serve tests from on-foot nodes, n .. the last
  // the tests from in-vehicle nodes. A single simulation serves both.
  int32_t n = 1;
  if (GameOptions::GetInt("AIVehicleTraversalSims", n) != S_OK) n = -1;
  const int32_t iMax = static_cast<int32_t>(m_NumJobs) - 1;
  // With several jobs, n has to leave at least one simulation on each side, so it must lie in
  // 1..iMax. With 4 jobs and n = 1, simulation 0 tests on-foot nodes and 1 to 3 test in-vehicle
  // nodes.
  if (n < 1 || (m_NumJobs > 1 && n > iMax)) {
    if (m_NumJobs > 1 || n != 1)
      Report(__LINE__, "!\"Missing or invalid AIVehicleTraversalSims value in GameOptions\"");
    n = 1;
  }
  if (m_NumJobs <= 1) {
    m_SimRanges[0] = m_SimRanges[1] = m_SimRanges[2] = m_SimRanges[3] = 0;
  } else {
    m_SimRanges[0] = 0;
    m_SimRanges[1] = static_cast<uint32_t>(n) - 1;
    m_SimRanges[2] = static_cast<uint32_t>(n);
    m_SimRanges[3] = m_NumJobs;
  }
  m_MoveTimeLimit = -1.0f;
  ClearQueues();
  ResetTables();
}

AINodeMan::~AINodeMan() {
  for (uint32_t i = 0; i < m_NumJobs; ++i) delete m_pJobs[i];
  delete[] m_pJobs;
  // The pointer is cleared only if it still names this object, so destroying an older instance
  // doesn't unregister a newer one.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// The node records keep their old contents, because AddNode resets a slot before using it and
// GetNode refuses indices at or above the count. The lists are filled with -1 because 0 is a valid
// node.
void AINodeMan::ResetTables() {
  m_NumNodes = 0;
  m_NumSentryRefusals = 0;
  m_NumGlideNodes = 0;
  m_NumJetpackStartNodes = 0;
  m_NumFlyLandNodes = 0;
  for (int32_t& i : m_VehicleFirstNode) i = -1;
  for (int32_t& i : m_JetpackStartNodes) i = -1;
  for (int32_t& i : m_FlyLandNodes) i = -1;
}

void AINodeMan::ClearQueues() {
  for (AINodeTestQueue& q : m_Queues) q.Clear();
}

void AINodeMan::ResetJobs() {
  for (uint32_t i = 0; i < m_NumJobs; ++i) m_pJobs[i]->Reset();
}

// Halved because a queued test occupies two entries.
uint32_t AINodeMan::GetQueuedCount(uint32_t uSlot) const {
  return uSlot < kNumQueues && m_Queues[uSlot].m_Count > 0
             ? static_cast<uint32_t>(m_Queues[uSlot].m_Count) / 2
             : 0;
}

// Leaves a table that begins with the creature's present position, always entered as on foot, even
// if the creature sits in a vehicle. Any earlier search result is lost, also when pZarn is null.
bool AINodeMan::BuildStartNode(Zarn* pZarn) {
  ResetTables();
  ClearQueues();
  if (pZarn == nullptr) return false;
  const CollisionVec2 at = pZarn->GetUnitPosition();
  const int32_t iNode = AddNode(at.x, at.y, kInvalidAINodeID, kNone, 0.0f, -1.0f, 0, -1, -1, 0.0f, false,
                                false, 0.0f, 0.0f, pZarn->GetFacing() > 0 ? 1 : 0, -1);
  return iNode == 0;
}

// Besides the two glide moves, a flip counts when a mech made it with the air control held for
// some time. The vehicle is looked up at the time of the call, so the answer for a flip becomes
// false once the vehicle is gone.
bool AINodeMan::IsGlideNode(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  if (p == nullptr) return false;
  if (p->m_Kind == kGlideFwdLeft || p->m_Kind == kGlideFwdRight) return true;
  if ((p->m_Kind != kFlipLeft && p->m_Kind != kFlipRight) || p->m_AirControlTime <= 1e-9f) return false;
  const BaseVehicle* pVehicle = AINodeManLocal::Vehicle(p->m_VehicleIndex);
  return pVehicle != nullptr && pVehicle->GetVehicleID() == kVehicle_Mech;
}

int32_t AINodeMan::FindGlideOnPath(int32_t iNode) const {
  uint32_t uGuard = 0;
  // Starts with the node itself and returns the glide nearest to it, not the first one of the
  // path. The step guard ends the walk even if the parent links formed a loop.
  for (int32_t n = iNode; GetNode(n) != nullptr && uGuard <= kMaxNodes; n = m_Nodes[n].m_Parent, ++uGuard)
    if (IsGlideNode(n)) return n;
  return -1;
}

uint32_t AINodeMan::CountGlideNodes() const {
  uint32_t u = 0;
  for (uint32_t i = 0; i < m_NumNodes; ++i)
    if (IsGlideNode(static_cast<int32_t>(i))) ++u;
  return u;
}

// The other queries rely on this check: an index left over from an earlier, larger table gives
// null. The record behind the pointer is overwritten once a new search reuses its slot.
const AINode* AINodeMan::GetNode(int32_t iNode) const {
  return iNode >= 0 && static_cast<uint32_t>(iNode) < m_NumNodes ? &m_Nodes[iNode] : nullptr;
}

// --- the search ---

bool AINodeMan::StartSearch(float x, float y, int32_t iEnterableVehicle, int32_t iVehicle,
                            float fVehicleAngle, float fMoveTimeLimit) {
  m_MoveTimeLimit = fMoveTimeLimit;
  const TaskMan* pTasks = TaskMan::GetInstance();
  m_SearchStartTime = pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
  ResetTables();
  ClearQueues();
  ResetJobs();
  const int32_t iStart = AddNode(x, y, kInvalidAINodeID, kNone, 0.0f, -1.0f, 0, iEnterableVehicle, iVehicle,
                                 fVehicleAngle, false, false, 0.0f, 0.0f, 2, -1);
  // The tables were just reset and AddNode doesn't refuse the first node for nearby hazards, so
  // the start is expected in slot 0.
  if (iStart != 0) AINodeManLocal::Report(__LINE__, "uStartNodeID == 0");
  // With no time to move, the start node is the whole result and the search counts as finished.
  if (fMoveTimeLimit == 0.0f) return true;
  bool bAllSkipped = true;
  for (uint32_t i = 0; i < m_NumJobs; ++i) {
    int32_t iNode = kInvalidAINodeID, iKind = kNone;
    // A job takes tests until one starts.
    for (;;) {
      NextTest(iNode, iKind, static_cast<int32_t>(i));
      if (iNode == kInvalidAINodeID) break;
      // StartNodeTest returns true for a test that was skipped, so false here means the job is now
      // busy. If no job becomes busy, the function returns true and the search is already over.
      if (!m_pJobs[i]->StartNodeTest(static_cast<int32_t>(i), iNode, iKind)) {
        bAllSkipped = false;
        break;
      }
      m_pJobs[i]->Reset();
    }
  }
  return bAllSkipped;
}

// Collects finished tests, turns successes into nodes and gives the free jobs new tests. It
// returns false while some job is still busy, so the caller repeats it until it returns true. A
// limit of -1 keeps the present one; zero or less ends the search at once but keeps the nodes
// found so far.
bool AINodeMan::UpdateSearch(float fMoveTimeLimit) {
  if (fMoveTimeLimit != -1.0f) {
    m_MoveTimeLimit = fMoveTimeLimit;
    if (fMoveTimeLimit <= 0.0f) {
      ClearQueues();
      ResetJobs();
      return true;
    }
  }
  bool bResult = true;
  for (uint32_t i = 0; i < m_NumJobs; ++i) {
    AINodeSearchJob* pJob = m_pJobs[i];
    if (!pJob->IsDone()) {
      // A job that isn't done gets another Start; if that doesn't complete it, its result is left
      // for a later call.
      pJob->Start();
      if (!pJob->IsDone()) {
        bResult = false;
        continue;
      }
    }
    AINodeTestResult& R = pJob->GetResult();
    const int32_t iNode = pJob->GetNode();
    // Hazards are recorded for failed tests too, since a move that leads nowhere can still have
    // met one.
    if (iNode != kInvalidAINodeID) RecordTestHazards(static_cast<uint32_t>(iNode), R.m_HazardFlags);
    if (iNode != kInvalidAINodeID && R.m_Success != 0 && R.m_Consumed == 0) {
      // Marks the result as used, so the same success can't add a second node.
      R.m_Consumed = 1;
      // The length of the held air input: from 0.25 to 0.75 gives 0.5. If either time is missing
      // the value is -1, which IsGlideNode doesn't accept as gliding.
      const float fAir = R.m_InputStartTime != -1.0f && R.m_InputEndTime != -1.0f
                             ? R.m_InputEndTime - R.m_InputStartTime
                             : -1.0f;
      // The tested node becomes the parent and the test's duration the cost, so path times add up
      // along the tree. AddNode also queues the follow-up tests, which the jobs can pick up
      // further down.
      const int32_t iNew = AddNode(R.m_X, R.m_Y, iNode, pJob->GetKind(), R.m_Time, fAir, R.m_CollectedFlags,
                                   R.m_EnterableVehicle, R.m_Vehicle, R.m_VehicleAngle,
                                   R.m_ParachuteOpened != 0, R.m_HeliGunClear != 0, R.m_EndVelocity[0],
                                   R.m_EndVelocity[1], R.m_Facing, static_cast<int32_t>(i));
      if (iNew != kInvalidAINodeID) {
        AINode& n = m_Nodes[iNew];
        for (const AINodeSlamTarget& t : R.m_SlamTargets)
          if (t.m_Valid != 0 && n.m_NumSlamTargets < 4) n.m_SlamTargets[n.m_NumSlamTargets++] = t;
        // The count rises only for glide nodes, because the left side is evaluated first; the log
        // line appears for the first one of a search.
        if (IsGlideNode(iNew) && m_NumGlideNodes++ == 0) {
          const AINode& from = m_Nodes[iNode];
          MatchFlowLog(
              "AINodeMan: the search glides from node %d at (%.0f, %.0f) to node %d at (%.0f, %.0f), "
              "kind %d, holding the glide %.2f s",
              iNode, from.m_X, from.m_Y, iNew, n.m_X, n.m_Y, n.m_Kind, n.m_AirControlTime);
        }
      }
      // No further result could be stored, so the waiting and the running tests are all dropped.
      if (m_NumNodes >= kMaxNodes) {
        ClearQueues();
        ResetJobs();
        return bResult;
      }
    }
    // R refers into the job, so the reset has to come after the last use of the result.
    pJob->Reset();
    for (;;) {
      int32_t iTestNode = kInvalidAINodeID, iKind = kNone;
      NextTest(iTestNode, iKind, static_cast<int32_t>(i));
      if (iTestNode == kInvalidAINodeID) break;
      if (pJob->StartNodeTest(static_cast<int32_t>(i), iTestNode, iKind)) {
        pJob->Reset();
        continue;
      }
      bResult = false;
      break;
    }
  }
  return bResult;
}

// Hands out the next test for a simulation, or kInvalidAINodeID when its queues are empty. The two
// groups of seven queues hold on-foot tests (0 to 6) and in-vehicle tests (7 to 13), and a lower
// slot is emptied before a higher one is touched.
void AINodeMan::NextTest(int32_t& iNode, int32_t& iKind, int32_t iSimID) {
  iNode = kInvalidAINodeID;
  iKind = kNone;
  const uint32_t u = static_cast<uint32_t>(iSimID);
  const bool bA = iSimID >= 0 && u >= m_SimRanges[0] && u <= m_SimRanges[1];
  const bool bB = iSimID >= 0 && u >= m_SimRanges[2] && u <= m_SimRanges[3];
  // One simulation alone serves both groups.
  const bool bBoth = m_NumJobs <= 1 && iSimID == 0;
  // A simulation must belong to exactly one group; equal flags mean none or both.
  if (!bBoth && bA == bB) {
    AINodeManLocal::Report(__LINE__, "!\"AINodeMan::NextTest - invalid simulation ID!\"");
    return;
  }
  static const uint32_t kOrder[7] = {0, 1, 2, 3, 4, 5, 6};
  // During the retreat slot 2 goes before 1 and slot 5 before 4, so jumps are tried ahead of
  // walks.
  static const uint32_t kRetreatOrder[7] = {0, 2, 1, 3, 5, 4, 6};
  const uint32_t* pOrder = AINodeManLocal::TurnState() == AIShotMan::kRetreat ? kRetreatOrder : kOrder;
  for (uint32_t uGroup = 0; uGroup < 2; ++uGroup) {
    // A lone simulation passes through both groups, on-foot first, and so takes in-vehicle tests
    // only when no on-foot test waits.
    if (!bBoth && (uGroup == 0) != bA) continue;
    for (uint32_t k = 0; k < 7; ++k) {
      AINodeTestQueue& q = m_Queues[uGroup * 7 + pOrder[k]];
      if (!q.IsEmpty()) {
        q.Pop(iNode, iKind);
        return;
      }
    }
  }
}

// Tells whether a path that includes flight should get the early queue slots. Some node on it must
// have flight time, and it must end in a vehicle, have passed through another vehicle, or still be
// allowed to fly on foot.
bool AINodeMan::IsPathFlown(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  if (p == nullptr) return false;
  bool bFlight = false;
  bool bOtherVehicle = false;
  // The links are followed without a bounds check, which holds because AddNode refuses a parent
  // that isn't in the table.
  for (int32_t n = iNode; n != kInvalidAINodeID;) {
    const AINode& a = m_Nodes[n];
    if (a.m_FlightTime > 0.0f) bFlight = true;
    if (n != iNode && a.m_VehicleIndex != -1 && a.m_VehicleIndex != p->m_VehicleIndex) bOtherVehicle = true;
    n = a.m_Parent;
  }
  if (!bFlight) return false;
  return p->m_VehicleIndex != -1 || bOtherVehicle || IsFlightAllowed(-1, iNode);
}

void AINodeMan::QueueTest(int32_t iNode, int32_t iKind) {
  // Entering a vehicle is never queued: QueueFootTests adds that node directly, without a
  // simulation.
  if (iKind == kEnterVehicle || iKind > kFlyLand || iKind < 0) return;
  const AINode* p = GetNode(iNode);
  if (p == nullptr) return;
  uint32_t uSlot;
  if (iKind == kExitVehicle)
    uSlot = 0;
  else if (IsFlightKind(iKind))
    uSlot = 4;
  else if (iKind == kFlyLand)
    uSlot = 2;
  else {
    // A flown path moves its ground tests three slots forward: walks go to 1 instead of 4, jumps
    // to 2 instead of 5 and flips to 3 instead of 6, so what follows a flight is explored first.
    const bool bFlown = IsPathFlown(iNode);
    if (iKind == kWalkLeft || iKind == kWalkRight || iKind == kCruiseLeft || iKind == kCruiseRight)
      uSlot = bFlown ? 1 : 4;
    else if (iKind == kFlipLeft || iKind == kFlipRight)
      uSlot = bFlown ? 3 : 6;
    else
      uSlot = bFlown ? 2 : 5;
  }
  const uint32_t uGroup = p->m_VehicleIndex != -1 ? 1 : 0;
  // An unflown flip in a vehicle goes to queue 1 * 7 + 6 = 13, the last one looked at.
  m_Queues[uGroup * 7 + uSlot].Push(iNode, iKind);
}

uint32_t AINodeMan::GetMaxFlyStartNodes() const {
  // The tweak is a float and is checked before the cast, because converting a value that is not
  // finite or doesn't fit is undefined. 3.7 gives 3.
  const float f = CurrentTweaks()[AINodeScore::kMaxFlyStartNodes];
  // A negative or absurd value gives the cap.
  const uint32_t u =
      std::isfinite(f) && f >= 0.0f && f < 4294967040.0f ? static_cast<uint32_t>(f) : kMaxFlyStartNodesCap;
  return u < kMaxFlyStartNodesCap ? u : kMaxFlyStartNodesCap;
}

// A tweak of 0 turns flight off altogether, since IsFlightAllowed then finds the landing limit
// reached from the start.
uint32_t AINodeMan::GetMaxFlyLandNodes() const {
  const float f = CurrentTweaks()[AINodeScore::kMaxFlyLandNodes];
  const uint32_t u =
      std::isfinite(f) && f >= 0.0f && f < 4294967040.0f ? static_cast<uint32_t>(f) : kMaxFlyLandNodesCap;
  return u < kMaxFlyLandNodesCap ? u : kMaxFlyLandNodesCap;
}

// Decides whether a node may lead to more flight. The landing limit comes first, then a helicopter
// reached by the search, then the limit on jet pack take-offs.
bool AINodeMan::IsFlightAllowed(int32_t iVehicle, int32_t iNode) const {
  if (m_NumFlyLandNodes >= GetMaxFlyLandNodes()) return false;
  // Once the search has reached a helicopter, only nodes in that helicopter may fly; jet packs and
  // other vehicles are refused.
  for (uint32_t v = 0; v < kMaxVehicles; ++v) {
    if (m_VehicleFirstNode[v] == -1) continue;
    const BaseVehicle* pVehicle = AINodeManLocal::Vehicle(static_cast<int32_t>(v));
    if (pVehicle != nullptr && pVehicle->GetVehicleID() == kVehicle_Helicopter)
      return iVehicle == static_cast<int32_t>(v);
  }
  // At the take-off limit, flights already under way may continue: the node must be in flight and
  // descend from a registered take-off. New take-offs are refused.
  if (iVehicle == -1 && m_NumJetpackStartNodes >= GetMaxFlyStartNodes()) {
    const AINode* p = GetNode(iNode);
    if (p == nullptr || !IsFlightKind(p->m_Kind)) return false;
    const int32_t iTakeOff = FindAncestorOfKind(iNode, kFlyStart, nullptr);
    for (uint32_t i = 0; i < m_NumJetpackStartNodes; ++i)
      if (m_JetpackStartNodes[i] == iTakeOff && iTakeOff != -1) return true;
    return false;
  }
  return true;
}

namespace AINodeManLocal {
// The two classes of coverage: take-offs, landings and ground moves on one
// side, the other moves on the other.
bool CoverClass(int32_t iKind) {
  return iKind == AINodeMan::kFlyStart || iKind == AINodeMan::kFlyLand || AINodeMan::IsGroundKind(iKind);
}
// The larger of the two radii counts, on each axis separately, so the area is a square. With radii
// 10 and 20, offsets of 15 and 19 are inside, while an offset of exactly 20 is outside.
bool InSquare(const AINode& n, float x, float y, int32_t iKind) {
  const float r = AINodeMan::RadiusOfKind(iKind) > n.m_Radius ? AINodeMan::RadiusOfKind(iKind) : n.m_Radius;
  return std::fabs(x - n.m_X) < r && std::fabs(y - n.m_Y) < r;
}
}  // namespace AINodeManLocal

// Nodes cover each other only with the same vehicle index, so a spot reached on foot can still be
// explored in a vehicle, and a jump doesn't block a walk to the same place.
bool AINodeMan::IsNodeCovered(float x, float y, int32_t iVehicle, int32_t iKind) const {
  using namespace AINodeManLocal;
  for (uint32_t i = 0; i < m_NumNodes; ++i) {
    const AINode& n = m_Nodes[i];
    if (n.m_VehicleIndex == iVehicle && CoverClass(n.m_Kind) == CoverClass(iKind) && InSquare(n, x, y, iKind))
      return true;
  }
  return false;
}

// The same test as IsNodeCovered against one given node; false for an index outside the table.
bool AINodeMan::IsAtNode(int32_t iNode, float x, float y, int32_t iVehicle, int32_t iKind) const {
  using namespace AINodeManLocal;
  const AINode* p = GetNode(iNode);
  return p != nullptr && p->m_VehicleIndex == iVehicle && CoverClass(p->m_Kind) == CoverClass(iKind) &&
         InSquare(*p, x, y, iKind);
}

// Checks, fills and registers a node, then queues the tests that lead on from it. It returns
// kInvalidAINodeID when the table is full, the parent is unknown, a hazard is near or a flight
// limit is reached; the node count is unchanged then. A node can also be stored without being
// expanded.
int32_t AINodeMan::AddNode(float x, float y, int32_t iParent, int32_t iKind, float fCost,
                           float fAirControlTime, uint32_t uFlags, int32_t iEnterableVehicle,
                           int32_t iVehicle, float fVehicleAngle, bool bParachuteOpened, bool bHeliGunClear,
                           float fVelocityX, float fVelocityY, int32_t iFacing, int32_t iSimID) {
  using namespace AINodeManLocal;
  // 1.
  // (Without a vehicle manager nothing can be checked, and the index is
  // taken as given.)
  if (iVehicle != -1 && (iVehicle < 0 || static_cast<uint32_t>(iVehicle) >= kMaxVehicles ||
                         (VehicleMan::GetInstance() != nullptr && Vehicle(iVehicle) == nullptr))) {
    Report(__LINE__, "!\"Missing expected current vehicle in AddNode!\"");
    // After the report the node continues as one on foot.
    iVehicle = -1;
  }
  // A node inside a vehicle offers no other vehicle to enter.
  if (iVehicle != -1) iEnterableVehicle = -1;
  // 2.
  if (m_NumNodes >= kMaxNodes) return kInvalidAINodeID;
  const AINode* pParent = GetNode(iParent);
  if (iParent != kInvalidAINodeID && pParent == nullptr) return kInvalidAINodeID;
  // 3.
  const AINodeScore& T = CurrentTweaks();
  float fRadius = T[AINodeScore::kCloseToTeammateDist];
  // (The gadgets keep no scan radius of their own: the teammate distance
  // alone sets the scan.)
  uint32_t uScan = 0;
  int32_t iZarn = -1;
  ScanProximity(x, y, fRadius, false, uScan, iZarn, iParent == kInvalidAINodeID ? -1 : iSimID);
  uFlags |= uScan;
  if (AISimulationManager* pSims = AISimulationManager::GetInstance(); pSims != nullptr) {
    // The reactions are raised before the hazard check, so a node that is then refused still
    // triggers them.
    if ((uFlags & kProx_Mine) != 0) pSims->RaiseReaction(10);
    if ((uFlags & kProx_Barrel) != 0) pSims->RaiseReaction(11);
  }
  // The first node is exempt, because the creature already stands there. A barrel is only noted in
  // the flags and refuses nothing.
  if (m_NumNodes != 0 && (uFlags & (kProx_Mine | kProx_Flames | kProx_SentryGun)) != 0) {
    if ((uFlags & kProx_SentryGun) != 0) ++m_NumSentryRefusals;
    return kInvalidAINodeID;
  }
  // 4.
  if (iKind == kFlyLand && m_NumFlyLandNodes >= GetMaxFlyLandNodes()) return kInvalidAINodeID;
  // Only jet pack take-offs count against this limit; a take-off in a vehicle has index other than
  // -1 and passes.
  if (iKind == kFlyStart && iVehicle == -1 && m_NumJetpackStartNodes >= GetMaxFlyStartNodes())
    return kInvalidAINodeID;
  // 5.
  const int32_t iIndex = static_cast<int32_t>(m_NumNodes);
  AINode& n = m_Nodes[iIndex];
  n.Reset();
  n.m_Radius = RadiusOfKind(iKind);
  n.m_X = x;
  n.m_Y = y;
  n.m_Parent = iParent;
  n.m_Kind = iKind;
  // A parent at 3.5 with a cost of 1.25 gives 4.75. Negative values on either side count as 0, so
  // path time never falls along a path.
  n.m_PathTime = (pParent != nullptr && pParent->m_PathTime >= 0.0f ? pParent->m_PathTime : 0.0f) +
                 (fCost >= 0.0f ? fCost : 0.0f);
  // Adds up only over consecutive flying moves; any other kind sets it back to 0, so a later
  // flight starts counting anew.
  n.m_FlightTime =
      iKind >= kFlyUp && iKind <= kFlyDown
          ? (pParent != nullptr && pParent->m_FlightTime >= 0.0f ? pParent->m_FlightTime : 0.0f) +
                (fCost >= 0.0f ? fCost : 0.0f)
          : 0.0f;
  n.m_ProximityFlags = uFlags;
  n.m_ProximityZarn = iZarn;
  if (const WS_System* pWorld = WS_System::PeekInstance(); pWorld != nullptr)
    n.m_Building = static_cast<int32_t>(
        pWorld->QueryBakedState(static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y)), 2));
  n.m_EnterableVehicle = iEnterableVehicle;
  n.m_VehicleIndex = iVehicle;
  n.m_VehicleAngle = iVehicle != -1 ? fVehicleAngle : 0.0f;
  n.m_AirControlTime = fAirControlTime;
  n.m_ParachuteOpened = bParachuteOpened ? 1 : 0;
  n.m_HeliGunClear = bHeliGunClear ? 1 : 0;
  n.m_VelocityX = fVelocityX;
  n.m_VelocityY = fVelocityY;
  n.m_Facing = iFacing;
  n.m_ParachutesUsed = (pParent != nullptr ? pParent->m_ParachutesUsed : 0u) + (bParachuteOpened ? 1u : 0u);
  // The jet pack counts as used at the landing, not at the take-off, so nodes in mid-flight still
  // show the earlier number.
  n.m_JetPacksUsed =
      (pParent != nullptr ? pParent->m_JetPacksUsed : 0u) + (iKind == kFlyLand && iVehicle == -1 ? 1u : 0u);
  // 6. A landing is registered by the first node reached from it.
  if (m_NumFlyLandNodes < GetMaxFlyLandNodes() && !IsFlightKind(iKind) && pParent != nullptr &&
      pParent->m_Kind == kFlyLand) {
    // A landing with several children is entered once. One from which no further node was reached
    // stays out of the list, and CanFireFromNode then refuses it.
    bool bKnown = false;
    for (uint32_t i = 0; i < m_NumFlyLandNodes; ++i) bKnown = bKnown || m_FlyLandNodes[i] == iParent;
    if (!bKnown) m_FlyLandNodes[m_NumFlyLandNodes++] = iParent;
  }
  // 7.
  if (iKind == kFlyStart && iVehicle == -1) {
    if (m_NumJetpackStartNodes >= GetMaxFlyStartNodes())
      Report(__LINE__, "m_NumJetpackStartNodes < GetMaxFlyStartNodes()");
    else
      m_JetpackStartNodes[m_NumJetpackStartNodes++] = iIndex;
  }
  // 8.
  ++m_NumNodes;
  const bool bAllowed = IsFlightAllowed(iVehicle, iIndex);
  // 9.
  bool bExpand;
  if (IsFlightKind(iKind)) {
    bExpand = bAllowed;
  } else {
    // Nodes behind an unregistered landing are kept but not expanded once the limit is reached.
    // With a limit of 2 and two landings registered, a node behind a third landing ends there;
    // paths without a landing are unaffected.
    const int32_t iLanding = FindAncestorOfKind(iIndex, kFlyLand, nullptr);
    bool bRegistered = false;
    for (uint32_t i = 0; i < m_NumFlyLandNodes; ++i)
      bRegistered = bRegistered || m_FlyLandNodes[i] == iLanding;
    bExpand = m_NumFlyLandNodes < GetMaxFlyLandNodes() || iLanding == -1 || bRegistered;
  }
  if (bExpand) {
    // Flight is tested first, because a flying vehicle also has a vehicle index and would
    // otherwise get driving tests.
    if (IsFlightKind(iKind))
      QueueFlightTests(iIndex);
    else if (iVehicle != -1)
      QueueVehicleTests(iIndex);
    else if (IsGroundKind(iKind))
      QueueFootTests(iIndex, iSimID);
  }
  return iIndex;
}

// Chooses the next flying moves from the number of steps since take-off and the horizontal speed.
// The sign of the speed permits one direction only; near zero both are tried, so a flight doesn't
// reverse in mid-air.
void AINodeMan::QueueFlightTests(int32_t iNode) {
  const AINode& n = m_Nodes[iNode];
  const uint32_t uGroup = n.m_VehicleIndex != -1 ? 1 : 0;
  AINodeTestQueue& q = m_Queues[uGroup * 7 + 4];
  uint32_t s = 0;
  const int32_t iTakeOff = FindAncestorOfKind(iNode, kFlyStart, &s);
  const float v = n.m_VelocityX;
  const bool bFoot = n.m_VehicleIndex == -1;
  constexpr float kEps = 1e-9f;
  const AINode* pTakeOff = GetNode(iTakeOff);
  // While still above the take-off point the flight may climb, for nodes up to 1 step from it on
  // foot and up to 2 in a vehicle.
  if (n.m_Kind == kFlyStart || (pTakeOff != nullptr && std::fabs(n.m_X - pTakeOff->m_X) <= n.m_Radius)) {
    if (s <= (bFoot ? 1u : 2u)) q.Push(iNode, kFlyUp);
    if (v <= kEps) q.Push(iNode, kFlyUpBack);
    if (v >= -kEps) q.Push(iNode, kFlyUpOn);
  } else {
    // On foot, step 4 tries a climb and step 6 a descent, while step 5 tries neither. At step 12
    // the descent wins, unless the node itself was a climb. A vehicle tries to descend from every
    // such node that wasn't a climb.
    if (n.m_Kind != kFlyUp && (bFoot ? (s > 3 && s % 3 == 0) : s > 0))
      q.Push(iNode, kFlyDown);
    else if (bFoot && s > 0 && s % 4 == 0)
      q.Push(iNode, kFlyUp);
    if (v <= kEps) q.Push(iNode, kFlyBack);
    if (v >= -kEps) q.Push(iNode, kFlyOn);
  }
}

void AINodeMan::QueueVehicleTests(int32_t iNode) {
  const AINode& n = m_Nodes[iNode];
  const int32_t v = n.m_VehicleIndex;
  // Remembers where the search first used this vehicle. IsFlightAllowed, the take-off and exit
  // rules below and the entry rule in QueueFootTests depend on it.
  if (v >= 0 && static_cast<uint32_t>(v) < kMaxVehicles && m_VehicleFirstNode[v] == -1)
    m_VehicleFirstNode[v] = iNode;
  const BaseVehicle* pVehicle = AINodeManLocal::Vehicle(v);
  const VehicleID id = pVehicle != nullptr ? pVehicle->GetVehicleID() : kVehicle_None;
  const bool bTank = id == kVehicle_Tank, bMech = id == kVehicle_Mech, bBall = id == kVehicle_BrumballCar;
  AINodeTestQueue& q = m_Queues[7 + 4];
  if ((bTank || bMech || bBall) && !IsFlightKind(n.m_Kind)) {
    // A node reached by cruising right gets no test to the left, and the reverse, so cruises don't
    // undo each other.
    if (n.m_Kind != kCruiseRight) {
      QueueTest(iNode, kWalkLeft);
      q.Push(iNode, kCruiseLeft);
    }
    if (n.m_Kind != kCruiseLeft) {
      QueueTest(iNode, kWalkRight);
      q.Push(iNode, kCruiseRight);
    }
  }
  if (IsGroundKind(n.m_Kind)) {
    if (bTank || bMech || bBall) {
      QueueTest(iNode, kJumpLeft);
      QueueTest(iNode, kJumpRight);
    }
    if (bMech) {
      QueueTest(iNode, kGlideFwdLeft);
      QueueTest(iNode, kGlideFwdRight);
    }
    if (bTank || bMech || bBall) {
      QueueTest(iNode, kFlipLeft);
      QueueTest(iNode, kFlipRight);
    }
    // A helicopter takes off only from the first node that uses it, which keeps one starting point
    // for all its flights.
    if (id == kVehicle_Helicopter && m_VehicleFirstNode[v] == iNode) QueueTest(iNode, kFlyStart);
  }
  // Leaving is tried only at the start, where the vehicle was first entered, and after a landing,
  // not at every node on a drive.
  if (iNode == 0 || m_VehicleFirstNode[v] == iNode || n.m_Kind == kFlyLand) QueueTest(iNode, kExitVehicle);
}

void AINodeMan::QueueFootTests(int32_t iNode, int32_t iSimID) {
  // Working on a copy keeps these values steady while the nested AddNode writes to the table.
  const AINode n = m_Nodes[iNode];
  // An enter-vehicle child, added at once.
  const int32_t e = n.m_EnterableVehicle;
  // Only the first node to reach a vehicle enters it; later ones find its first node already set.
  if (e >= 0 && static_cast<uint32_t>(e) < kMaxVehicles && iNode <= 158 && m_VehicleFirstNode[e] == -1) {
    if (const BaseVehicle* pVehicle = AINodeManLocal::Vehicle(e); pVehicle != nullptr) {
      BaseVehicle* pV = const_cast<BaseVehicle*>(pVehicle);
      const CollisionVec2 at = pV->CalculateCentre();
      // The cost is one step plus a second, about 1.017. The new node is in a vehicle, so its
      // expansion goes to QueueVehicleTests and the nesting stops there.
      AddNode(at.x, at.y, iNode, kEnterVehicle, AINodeManLocal::kStep + 1.0f, -1.0f, 0, -1, e, 0.0f, false,
              false, 0.0f, 0.0f, 2, iSimID);
    }
  }
  QueueTest(iNode, kWalkLeft);
  QueueTest(iNode, kWalkRight);
  QueueTest(iNode, kJumpLeft);
  QueueTest(iNode, kJumpRight);
  QueueTest(iNode, kFlipLeft);
  QueueTest(iNode, kFlipRight);
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTeams != nullptr && pTurn != nullptr && IsFlightAllowed(-1, iNode)) {
    const uint32_t uTeam = pTurn->GetCurrentTeamIndex();
    // A jet pack flight needs ammunition, the first shot of the turn and a path that hasn't used
    // one yet. Only node indices 0, 4, 8 and so on qualify, which thins out the costly flight
    // tests.
    if (pTeams->IsEquipAvailable(uTeam, EquipEnum::kEquip_JetPack) &&
        pTeams->GetAmmo(uTeam, EquipEnum::kEquip_JetPack) > 0 &&
        AINodeManLocal::TurnState() == AIShotMan::kFirstShot && n.m_JetPacksUsed == 0 && iNode % 4 == 0)
      QueueTest(iNode, kFlyStart);
  }
}

float AINodeMan::GetLongestMoveTime() const {
  float f = 0.0f;
  for (uint32_t i = 0; i < m_NumNodes; ++i)
    if (m_Nodes[i].m_PathTime > f) f = m_Nodes[i].m_PathTime;
  return f;
}

// --- what the move commands and the shot planner ask ---

int32_t AINodeMan::DirectionOfKind(int32_t iKind) {
  // 0 and 1 are the two opposite directions and 2 means none. The cases are plain numbers, so
  // renumbering the move kinds requires changing this list too.
  switch (iKind) {
    case 0:
    case 2:
    case 4:
    case 5:
    case 8:
    case 12:
    case 14:
    case 18:
    case 20:
      return 0;
    case 1:
    case 3:
    case 6:
    case 7:
    case 9:
    case 13:
    case 15:
    case 19:
    case 21:
      return 1;
    default:
      return 2;
  }
}

int32_t AINodeMan::GetParent(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_Parent : kInvalidAINodeID;
}
int32_t AINodeMan::GetKind(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_Kind : kNone;
}
int32_t AINodeMan::GetVehicle(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_VehicleIndex : -1;
}
int32_t AINodeMan::GetEnterableVehicle(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_EnterableVehicle : -1;
}
float AINodeMan::GetRadius(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_Radius : kGroundRadius;
}
float AINodeMan::GetPathTime(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  // -1 marks an unknown node, since a real path time is never negative.
  return p != nullptr ? p->m_PathTime : -1.0f;
}
float AINodeMan::GetFlightTime(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_FlightTime : -1.0f;
}
float AINodeMan::GetAirControlTime(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  // An unknown node gives 0, while a known one without air input can hold -1; neither means the
  // control was held.
  return p != nullptr ? p->m_AirControlTime : 0.0f;
}
uint32_t AINodeMan::GetParachutesUsed(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_ParachutesUsed : 0u;
}
uint32_t AINodeMan::GetJetPacksUsed(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_JetPacksUsed : 0u;
}
int32_t AINodeMan::GetFacing(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_Facing : 2;
}
bool AINodeMan::GetSpareFlag(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  // Unlike the other queries, this one answers true for an unknown node.
  return p == nullptr || p->m_SpareFlag != 0;
}
bool AINodeMan::IsGroundNode(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr && IsGroundKind(p->m_Kind);
}
int32_t AINodeMan::GetVehicleFirstNode(int32_t iVehicle) const {
  return iVehicle >= 0 && static_cast<uint32_t>(iVehicle) < kMaxVehicles ? m_VehicleFirstNode[iVehicle] : -1;
}

bool AINodeMan::CanFireFromNode(int32_t iNode, int32_t iEquip) const {
  const AINode* p = GetNode(iNode);
  if (p == nullptr) return false;
  // The helicopter's gun depends only on the flag stored with the node, so it can be fired in
  // flight, where the ground check below would refuse.
  if (iEquip == EquipEnum::kEquip_HelicopterGun) return p->m_HeliGunClear != 0;
  if (p->m_Kind == kFlyLand) {
    for (uint32_t i = 0; i < m_NumFlyLandNodes; ++i)
      if (m_FlyLandNodes[i] == iNode) return true;
    return false;
  }
  return IsGroundKind(p->m_Kind);
}

// A node that isn't in flight is its own answer. For one in flight, the result is the first
// registered landing whose path runs through it, or -1 when that flight has no registered landing.
int32_t AINodeMan::GetLandingNodeFor(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  if (p == nullptr) return -1;
  if (!IsFlightKind(p->m_Kind)) return iNode;
  for (uint32_t i = 0; i < m_NumFlyLandNodes; ++i) {
    uint32_t uGuard = 0;
    for (int32_t n = m_FlyLandNodes[i]; n != -1 && uGuard <= kMaxNodes; n = GetParent(n), ++uGuard)
      if (n == iNode) return m_FlyLandNodes[i];
  }
  return -1;
}

// The search includes the node itself, at 0 steps. If 7 came from 6 and 6 from take-off 5, asking
// from 7 gives 5 with 2 steps. A miss also reports 0 steps, so only the -1 result shows it.
int32_t AINodeMan::FindAncestorOfKind(int32_t iNode, int32_t iKind, uint32_t* pSteps) const {
  uint32_t s = 0;
  for (int32_t n = iNode; GetNode(n) != nullptr && s <= kMaxNodes; n = m_Nodes[n].m_Parent, ++s)
    if (m_Nodes[n].m_Kind == iKind) {
      if (pSteps != nullptr) *pSteps = s;
      return n;
    }
  if (pSteps != nullptr) *pSteps = 0;
  return -1;
}

// Starts at the parent and passes over on-foot nodes. For a node on foot, any vehicle used earlier
// on the path counts as another one.
int32_t AINodeMan::FindOtherVehicleAncestor(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  if (p == nullptr) return -1;
  uint32_t uGuard = 0;
  for (int32_t n = p->m_Parent; GetNode(n) != nullptr && uGuard <= kMaxNodes;
       n = m_Nodes[n].m_Parent, ++uGuard)
    if (m_Nodes[n].m_VehicleIndex != -1 && m_Nodes[n].m_VehicleIndex != p->m_VehicleIndex) return n;
  return -1;
}

// Gives the next step from iNode toward a descendant: on the path 0, 3, 7 the child of 0 is 3. The
// result is -1 when iNode isn't above the descendant.
int32_t AINodeMan::GetChildOnPath(int32_t iNode, int32_t iDescendant) const {
  uint32_t uGuard = 0;
  for (int32_t n = iDescendant; GetNode(n) != nullptr && uGuard <= kMaxNodes;
       n = m_Nodes[n].m_Parent, ++uGuard)
    if (m_Nodes[n].m_Parent == iNode) return n;
  return -1;
}

void AINodeMan::UpdateStillCount(Zarn* pZarn, uint32_t& uStillCount, uint32_t& uMoveCount, float fDistSq) {
  if (pZarn == nullptr) return;
  ++uMoveCount;
  BaseVehicle* pVehicle = pZarn->GetVehicle();
  // On foot a creature that walks has no speed of its own: it is settled
  // when it has stopped walking and stands at rest.
  const bool bSettled = pVehicle != nullptr ? pVehicle->IsSettled()
                                            : pZarn->IsAtRest() && !pZarn->IsWalking() && pZarn->IsUnitOnGround();
  // Counts consecutive calls at rest; one call with movement of a full unit or more, or unsettled,
  // starts again at 0. uMoveCount rises either way, so callers can also measure the total.
  uStillCount = fDistSq < 1.0f && bSettled ? uStillCount + 1 : 0;
}

// Sets the mark to 100 rather than adding to it, so repeated selections don't pile up.
void AINodeMan::RecordSelection(int32_t iZarnIndex) {
  if (iZarnIndex >= 0 && static_cast<uint32_t>(iZarnIndex) < kMaxZarns)
    m_SelectionHistory[iZarnIndex] = 100.0f;
}

void AINodeMan::ClearSelectionHistory() {
  for (float& f : m_SelectionHistory) f = 0.0f;
}

void AINodeMan::AgeSelectionHistory() {
  // Each call keeps 85 percent: 100 becomes 85, then 72.25, so a recent selection weighs more than
  // an older one.
  for (float& f : m_SelectionHistory) f *= 0.85f;
}

float AINodeMan::GetSelectionHistory(int32_t iZarnIndex) const {
  return iZarnIndex >= 0 && static_cast<uint32_t>(iZarnIndex) < kMaxZarns ? m_SelectionHistory[iZarnIndex]
                                                                          : 0.0f;
}
