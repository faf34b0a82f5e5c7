#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

std::vector<std::string>* g_pLog = nullptr;
bool g_bPaused = false;

void Log(const std::string& str) {
  if (g_pLog != nullptr) g_pLog->push_back(str);
}

// Records its calls; carries a 4-byte logical block in front of its base's.
class Recorder : public TaskObject {
 public:
  explicit Recorder(std::string strName) : m_Name(std::move(strName)) { m_Value = 0; }
  float LogicUpdate(float fTime) override {
    m_LastTime = fTime;
    Log("logic " + m_Name);
    if (m_pRemoveFrom != nullptr)
      TaskMan::RemoveChild(m_pRemoveFrom, m_pRemoveTarget != nullptr ? m_pRemoveTarget : this);
    if (m_pResume != nullptr) m_pResume->Resume();
    if (m_pSuspend != nullptr) m_pSuspend->SuspendNow();
    if (m_pAddTo != nullptr && m_pAdd) m_pAddTo->AddChild(m_pAdd);
    return 1.0f;
  }
  // Answering false, as a class without one does, the suspended update does nothing.
  void SuspendedLogicUpdate(float) override {
    if (m_bSuspendedUpdate) Log("suspended " + m_Name);
  }
  bool HasSuspendedLogicUpdate() const override { return m_bSuspendedUpdate; }
  float GraphicalUpdate(float) override {
    Log("graphic " + m_Name);
    if (m_pResumeInGraphic != nullptr) m_pResumeInGraphic->Resume();
    return 0.0f;
  }
  void OnRemoved() override { Log("removed " + m_Name); }
  void Shutdown() override { Log("shutdown " + m_Name); }
  bool HasLogicalData() override { return m_bLogical; }
  uint32_t GetDataSize() override { return 4 + TaskObject::GetDataSize(); }
  uint32_t SaveData(uint8_t* p) override {
    std::memcpy(p, &m_Value, 4);
    return 4 + TaskObject::SaveData(p + 4);
  }
  uint32_t RestoreData(const uint8_t* p) override {
    std::memcpy(&m_Value, p, 4);
    return 4 + TaskObject::RestoreData(p + 4);
  }
  std::string m_Name;
  int32_t m_Value;
  float m_LastTime = -1.0f;
  bool m_bLogical = true;
  TaskObject* m_pRemoveFrom = nullptr;
  TaskObject* m_pRemoveTarget = nullptr;  // what it takes out (none: itself)
  TaskObject* m_pResume = nullptr;
  TaskObject* m_pSuspend = nullptr;
  TaskObject* m_pAddTo = nullptr;
  TaskObject* m_pResumeInGraphic = nullptr;
  QebPtr<Recorder> m_pAdd;
  bool m_bSuspendedUpdate = true;
};

// A recorder that logs its end.
class Mortal : public Recorder {
 public:
  using Recorder::Recorder;
  ~Mortal() override { Log("destroyed " + m_Name); }
};

class TaskManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_pLog = &m_Log;
    g_bPaused = false;
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    TaskMan::SetPausedQuery([] { return g_bPaused; });
  }
  void TearDown() override {
    for (int i = 0; i < TaskMan::kStep_Count; ++i)
      TaskMan::SetTickHook(static_cast<TaskMan::TickStep>(i), nullptr);
    TaskMan::SetPausedQuery(nullptr);
    m_pTaskMan = nullptr;
    g_pLog = nullptr;
  }
  // root -> a (-> a1, a2), b
  void BuildTree() {
    m_pRoot = new Recorder("root");
    m_pA = new Recorder("a");
    m_pA1 = new Recorder("a1");
    m_pA2 = new Recorder("a2");
    m_pB = new Recorder("b");
    m_pTaskMan->SetRoot(m_pRoot);
    m_pRoot->AddChild(m_pA);
    m_pA->AddChild(m_pA1);
    m_pA->AddChild(m_pA2);
    m_pRoot->AddChild(m_pB);
  }
  // root -> pool -> p0..p39, every spare at rest but p5 and p30 (a list
  // long enough for the walks to keep its children).
  std::vector<QebPtr<Recorder>> BuildPool(QebPtr<Recorder>& pPool) {
    m_pRoot = new Recorder("root");
    pPool = new Recorder("pool");
    m_pTaskMan->SetRoot(m_pRoot);
    m_pRoot->AddChild(pPool);
    std::vector<QebPtr<Recorder>> spares;
    for (int i = 0; i < 40; ++i) {
      spares.push_back(new Recorder("p" + std::to_string(i)));
      pPool->AddChild(spares.back());
      if (i != 5 && i != 30) spares.back()->SuspendNow();
    }
    return spares;
  }
  std::vector<std::string> m_Log;
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<Recorder> m_pRoot, m_pA, m_pA1, m_pA2, m_pB;
};

TEST_F(TaskManTest, TickRunsItsStepsInOrder) {
  static const char* const kNames[] = {
      "pump", "lighting", "playback", "netrecv", "users",       "routing",     "netsend", "recording",
      "ui2d", "netpause", "guipump",  "fibres",  "destruction", "everyupdate", "jobs",    "replayctl"};
  TaskMan::SetNetworkGameQuery([] { return true; });
  // One hook per step, each logging its own name.
#define HOOK(step, name)                                 \
  TaskMan::SetTickHook(TaskMan::step, [](float, float) { \
    Log(name);                                           \
    return false;                                        \
  })
  HOOK(kStep_PlatformPump, "pump");
  HOOK(kStep_KeyboardLighting, "lighting");
  HOOK(kStep_ReplayPlayback, "playback");
  HOOK(kStep_NetworkReceive, "netrecv");
  HOOK(kStep_UserManager, "users");
  HOOK(kStep_GuiInputRouting, "routing");
  HOOK(kStep_NetworkSend, "netsend");
  HOOK(kStep_ReplayRecording, "recording");
  HOOK(kStep_UserInterface2D, "ui2d");
  HOOK(kStep_NetworkPause, "netpause");
  HOOK(kStep_InGameGuiPump, "guipump");
  HOOK(kStep_ScriptFibres, "fibres");
  HOOK(kStep_DestructionTick, "destruction");
  HOOK(kStep_EveryUpdateEvents, "everyupdate");
  HOOK(kStep_JobPool, "jobs");
  HOOK(kStep_ReplayController, "replayctl");
#undef HOOK
  QebPtr<Recorder> pRoot = new Recorder("root");
  m_pTaskMan->SetRoot(pRoot);
  EXPECT_EQ(m_pTaskMan->LogicalUpdate(1.0f), TaskMan::kLogicStep);
  TaskMan::SetNetworkGameQuery(nullptr);
  std::vector<std::string> expected(std::begin(kNames), std::end(kNames));
  expected.insert(expected.begin() + 14, "logic root");  // the walk comes after the every-update events
  EXPECT_EQ(m_Log, expected);
  EXPECT_EQ(Property::GetMode(), Property::kMode_Outside);
  EXPECT_FALSE(m_pTaskMan->IsInUpdate());
  EXPECT_FALSE(TaskMan::IsInLogicalStep());
}

TEST_F(TaskManTest, ClocksAdvanceUnlessPaused) {
  BuildTree();
  m_pTaskMan->LogicalUpdate(0.0f);
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTaskMan->GetLogicalFrame(), 2u);
  EXPECT_EQ(m_pTaskMan->GetLogicalTime(), TaskMan::kLogicStep + TaskMan::kLogicStep);
  EXPECT_EQ(m_pTaskMan->GetLogicalUpdatesThisTick(), 5);
  const float fTime = m_pTaskMan->GetLogicalTime();
  g_bPaused = true;
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTaskMan->GetLogicalFrame(), 2u);
  EXPECT_EQ(m_pTaskMan->GetLogicalTime(), fTime);
  EXPECT_EQ(m_pTaskMan->GetPausedTime(), TaskMan::kLogicStep);
  EXPECT_EQ(m_pB->m_LastTime, fTime);  // still walked, with the unchanged time
  EXPECT_FLOAT_EQ(m_pTaskMan->GetTotalTime(), 3 * TaskMan::kLogicStep);
}

// The steps with pauses count the paused steps only while the pause menu
// holds the clock (another pause, the loading's, stops them too), and the
// round's clock reset starts them again.
TEST_F(TaskManTest, StepsWithPausesCountOnlyThePauseMenusSteps) {
  BuildTree();
  m_pTaskMan->LogicalUpdate(0.0f);
  g_bPaused = true;
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTaskMan->GetStepsWithPauses(), 1u);
  m_pTaskMan->SetPauseMenuOpen(true);
  m_pTaskMan->LogicalUpdate(0.0f);
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTaskMan->GetLogicalFrame(), 1u);
  EXPECT_EQ(m_pTaskMan->GetStepsWithPauses(), 3u);
  m_pTaskMan->SetPauseMenuOpen(false);
  g_bPaused = false;
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTaskMan->GetStepsWithPauses(), 4u);
  m_pTaskMan->ResetLogicalClocks();
  EXPECT_EQ(m_pTaskMan->GetStepsWithPauses(), 0u);
}

TEST_F(TaskManTest, TickWithoutRootStillAdvances) {
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTaskMan->GetLogicalFrame(), 1u);
  EXPECT_EQ(m_pTaskMan->GetSnapshotSize(), 8u);
}

TEST_F(TaskManTest, WalksFollowFlags) {
  BuildTree();
  m_pA->SuspendNow();
  m_pB->Suspend();
  m_pB->Resume();
  m_pB->SetRestoreFlags(true);
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_Log, (std::vector<std::string>{"logic root", "suspended a", "logic b"}));
  m_Log.clear();
  m_pTaskMan->GraphicalUpdate(0.1f);
  EXPECT_EQ(m_Log, (std::vector<std::string>{"graphic root", "graphic b"}));
  m_Log.clear();
  m_pTaskMan->SetGraphicalUpdateAll(2);
  for (int i = 0; i < 3; ++i) m_pTaskMan->GraphicalUpdate(0.2f + 0.1f * static_cast<float>(i));
  EXPECT_EQ(m_Log.size(), 5u + 5u + 2u);  // all five twice, then root and b
  EXPECT_EQ(m_pTaskMan->GetGraphicalUpdateAll(), 0);
  m_Log.clear();
  m_pTaskMan->SetGraphicalUpdateAll(-1);
  for (int i = 0; i < 3; ++i) m_pTaskMan->GraphicalUpdate(1.0f);
  EXPECT_EQ(m_Log.size(), 15u);
}

TEST_F(TaskManTest, RemoveChildOrderAndCounts) {
  BuildTree();
  TaskMan::RemoveChild(m_pRoot, m_pA);
  EXPECT_EQ(m_Log, (std::vector<std::string>{"removed a1", "removed a2", "removed a"}));
  EXPECT_EQ(m_pRoot->GetChildCount(), 1);
  EXPECT_EQ(m_pRoot->GetFirstChild(), m_pB.Get());
  EXPECT_EQ(m_pA->GetFirstChild(), nullptr);
  EXPECT_EQ(m_pA1->GetNextSibling(), nullptr);
  // A child of another parent loses its subtree but stays linked.
  QebPtr<Recorder> pC = new Recorder("c");
  m_pB->AddChild(pC);
  TaskMan::RemoveChild(m_pRoot, m_pB);  // b is a child of root: fine
  m_pRoot->AddChild(m_pA);
  m_pA->AddChild(m_pA1);
  TaskMan::RemoveChild(m_pB, m_pA);  // a is not b's child
  EXPECT_EQ(m_pRoot->GetFirstChild(), m_pA.Get());
  EXPECT_EQ(m_pA->GetFirstChild(), nullptr);
}

TEST_F(TaskManTest, SubtreeOperationsArePostOrderAndSkipTheObject) {
  BuildTree();
  TaskMan::ShutdownSubtree(m_pRoot);
  EXPECT_EQ(m_Log, (std::vector<std::string>{"shutdown a1", "shutdown a2", "shutdown a", "shutdown b"}));
  TaskMan::SuspendSubtree(m_pA);
  EXPECT_TRUE(m_pA->GetFlags() & TaskObject::kActive);
  EXPECT_TRUE(m_pA1->GetFlags() & TaskObject::kSuspended);
}

TEST_F(TaskManTest, MoveChildToEndAndLock) {
  BuildTree();
  TaskMan::MoveChildToEnd(m_pRoot, m_pA);
  EXPECT_EQ(m_pRoot->GetFirstChild(), m_pB.Get());
  EXPECT_EQ(m_pB->GetNextSibling(), m_pA.Get());
  EXPECT_EQ(m_pRoot->GetChildCount(), 2);
  QebAssertCapture capture;
  m_pTaskMan->LockTaskTree(true);
  TaskMan::RemoveAllChildren(m_pA);
  m_pTaskMan->LockTaskTree(false);
  EXPECT_TRUE(capture.HasExpression("!m_bLocked"));
  EXPECT_EQ(m_pA->GetChildCount(), 0);
}

TEST_F(TaskManTest, ObjectRemovedDuringItsUpdateEndsTheSiblingWalk) {
  BuildTree();
  m_pA->m_pRemoveFrom = m_pRoot;
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(std::count(m_Log.begin(), m_Log.end(), "logic b"), 0);
  m_Log.clear();
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_Log, (std::vector<std::string>{"logic root", "logic b"}));
}

// An object that only the tree holds, taken out while the walk is inside it
// (by its own update or by its child's), lives until the walk steps past it
// and goes then, before anything else runs; the walk of its siblings ends
// there. Its children, which the walk is not inside, go as they are taken
// out. Short lists and kept long ones alike.
TEST_F(TaskManTest, AnObjectTakenOutWhileTheWalkIsInsideItGoesAsTheWalkStepsPastIt) {
  struct Case {
    const char* pszWhat;
    bool bLongList;
    bool bByChild;  // a's child a1 takes a out, not a's own update
    std::vector<std::string> log;
  };
  const std::vector<std::string> kItself = {"logic a",      "removed a1", "removed a2", "destroyed a2",
                                            "destroyed a1", "removed a",  "destroyed a"};
  const std::vector<std::string> kByChild = {"logic a",      "logic a1",  "removed a1",   "removed a2",
                                             "destroyed a2", "removed a", "destroyed a1", "destroyed a"};
  const auto after = [](std::vector<std::string> first, const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
  };
  const std::vector<Case> kCases = {
      {"itself, short list", false, false, after({"logic root"}, kItself)},
      {"by its child, short list", false, true, after({"logic root"}, kByChild)},
      {"itself, long list", true, false, after({"logic root", "logic pool", "logic p5"}, kItself)},
      {"by its child, long list", true, true, after({"logic root", "logic pool", "logic p5"}, kByChild)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    QebPtr<Recorder> pPool;
    std::vector<QebPtr<Recorder>> spares;
    TaskObject* pParent = nullptr;
    if (c.bLongList) {
      spares = BuildPool(pPool);
      for (const QebPtr<Recorder>& pSpare : spares) pSpare->m_bSuspendedUpdate = false;
      pParent = pPool.Get();
    } else {
      m_pRoot = new Recorder("root");
      m_pTaskMan->SetRoot(m_pRoot);
      pParent = m_pRoot.Get();
    }
    // a (-> a1, a2), then a sibling the walk would come to next: b, or the
    // pool's active p30.
    QebPtr<Recorder> pA = new Mortal("a");
    QebPtr<Recorder> pA1 = new Mortal("a1");
    QebPtr<Recorder> pA2 = new Mortal("a2");
    pA->AddChild(pA1);
    pA->AddChild(pA2);
    pParent->AddChild(pA);
    if (c.bLongList)
      m_pTaskMan->MoveChildToEnd(pParent, spares[30]);
    else
      pParent->AddChild(new Recorder("b"));
    if (c.bByChild) pA1->m_pRemoveTarget = pA.Get();
    (c.bByChild ? pA1 : pA)->m_pRemoveFrom = pParent;
    // Only the tree holds them now.
    pA = nullptr;
    pA1 = nullptr;
    pA2 = nullptr;
    m_Log.clear();
    m_pTaskMan->LogicalUpdate(0.0f);
    EXPECT_EQ(m_Log, c.log);
    m_Log.clear();
    m_pTaskMan->LogicalUpdate(0.0f);
    const std::vector<std::string> kNext =
        c.bLongList ? std::vector<std::string>{"logic root", "logic pool", "logic p5", "logic p30"}
                    : std::vector<std::string>{"logic root", "logic b"};
    EXPECT_EQ(m_Log, kNext);
  }
}

// A long list of children (a pool of spares at rest) is walked from the
// children kept at its last reading: what each tick updates, and in which
// order, is what the plain walk of every child gives, also when an update
// resumes, suspends, adds or removes a sibling further on.
TEST_F(TaskManTest, LongChildListsWalkAsEveryChildWouldBe) {
  QebPtr<Recorder> pPool;
  std::vector<QebPtr<Recorder>> spares = BuildPool(pPool);
  for (int i = 0; i < 40; ++i) spares[i]->m_bSuspendedUpdate = i == 12;  // p12 alone has a suspended update
  ASSERT_GE(pPool->GetChildCount(), 16);
  const std::vector<std::string> kResting = {"logic root", "logic pool", "logic p5", "suspended p12",
                                             "logic p30"};
  for (int iTick = 0; iTick < 3; ++iTick) {
    m_Log.clear();
    m_pTaskMan->LogicalUpdate(0.0f);
    EXPECT_EQ(m_Log, kResting) << "tick " << iTick;
  }
  // p5 resumes p20, which is updated in the same tick; p30 suspends p5 and
  // adds a child at the list's end, which the same tick reaches too.
  spares[5]->m_pResume = spares[20];
  spares[30]->m_pSuspend = spares[5];
  spares[30]->m_pAddTo = pPool;
  spares[30]->m_pAdd = new Recorder("late");
  m_Log.clear();
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_Log, (std::vector<std::string>{"logic root", "logic pool", "logic p5", "suspended p12",
                                             "logic p20", "logic p30", "logic late"}));
  spares[5]->m_pResume = nullptr;
  spares[30]->m_pSuspend = nullptr;
  spares[30]->m_pAddTo = nullptr;
  m_Log.clear();
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_Log, (std::vector<std::string>{"logic root", "logic pool", "suspended p12", "logic p20",
                                             "logic p30", "logic late"}));
  // p20 takes itself out of the list: the walk of the list ends there, as
  // it does for a short one.
  spares[20]->m_pRemoveFrom = pPool;
  m_Log.clear();
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_Log, (std::vector<std::string>{"logic root", "logic pool", "suspended p12", "logic p20",
                                             "removed p20"}));
  m_Log.clear();
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_Log, (std::vector<std::string>{"logic root", "logic pool", "suspended p12", "logic p30",
                                             "logic late"}));
  // A flags byte written with the value it holds is no change.
  const uint32_t uChanges = TaskFlags::GetChanges();
  spares[30]->Resume();
  EXPECT_EQ(TaskFlags::GetChanges(), uChanges);
  spares[30]->SuspendNow();
  EXPECT_NE(TaskFlags::GetChanges(), uChanges);
}

// The frame's walk of a long list keeps its children the same way: each
// frame updates what the plain walk would, also when a graphical update
// resumes a sibling further on, when a resting child's suspension becomes
// pending without its flags byte changing, and while every object is asked
// to update.
TEST_F(TaskManTest, LongChildListsDrawAsEveryChildWould) {
  QebPtr<Recorder> pPool;
  std::vector<QebPtr<Recorder>> spares = BuildPool(pPool);
  ASSERT_GE(pPool->GetChildCount(), 16);
  const auto frame = [&] {
    m_Log.clear();
    m_pTaskMan->GraphicalUpdate(0.0f);
    return m_Log;
  };
  for (int iFrame = 0; iFrame < 3; ++iFrame)
    EXPECT_EQ(frame(),
              (std::vector<std::string>{"graphic root", "graphic pool", "graphic p5", "graphic p30"}))
        << "frame " << iFrame;
  // p5's frame resumes p20, which the same frame reaches.
  spares[5]->m_pResumeInGraphic = spares[20];
  EXPECT_EQ(frame(), (std::vector<std::string>{"graphic root", "graphic pool", "graphic p5", "graphic p20",
                                               "graphic p30"}));
  spares[5]->m_pResumeInGraphic = nullptr;
  // p8 rests already; a deferred suspension leaves its flags byte as it is
  // and makes its suspension pending, which the frame's walk updates.
  spares[8]->EnableDeferredSuspend();
  EXPECT_EQ(frame(), (std::vector<std::string>{"graphic root", "graphic pool", "graphic p5", "graphic p20",
                                               "graphic p30"}));
  const uint8_t uFlags = spares[8]->GetFlags();
  spares[8]->Suspend();
  EXPECT_EQ(spares[8]->GetFlags(), uFlags);
  EXPECT_EQ(frame(), (std::vector<std::string>{"graphic root", "graphic pool", "graphic p5", "graphic p8",
                                               "graphic p20", "graphic p30"}));
  // Every object, while asked for.
  m_pTaskMan->SetGraphicalUpdateAll(1);
  EXPECT_EQ(frame().size(), 42u);
  EXPECT_EQ(frame(), (std::vector<std::string>{"graphic root", "graphic pool", "graphic p5", "graphic p8",
                                               "graphic p20", "graphic p30"}));
}

TEST_F(TaskManTest, SnapshotRoundTripAndSkipping) {
  BuildTree();
  m_pA->m_Value = 7;
  m_pA2->m_Value = -3;
  m_pB->m_bLogical = false;  // left out with its subtree
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTaskMan->GetSnapshotSize(), 8u + 5u * 5u);
  const uint32_t uSize = m_pTaskMan->GetSavedSnapshotSize();
  ASSERT_EQ(uSize, 8u + 4u * 5u);
  std::vector<uint8_t> saved(uSize);
  ASSERT_EQ(m_pTaskMan->SaveSnapshot(saved.data(), uSize), uSize - 8);
  EXPECT_EQ(saved[4], 1u);      // frame 1, little-endian
  EXPECT_EQ(saved[8 + 5], 7u);  // a's block follows root's
  m_pA->m_Value = 99;
  m_pA2->Suspend();
  m_pTaskMan->LogicalUpdate(0.0f);
  ASSERT_TRUE(m_pTaskMan->RestoreSnapshot(saved.data(), uSize));
  EXPECT_EQ(m_pA->m_Value, 7);
  EXPECT_TRUE(m_pA2->GetFlags() & TaskObject::kActive);
  EXPECT_EQ(m_pTaskMan->GetLogicalFrame(), 1u);
  EXPECT_EQ(m_pTaskMan->GetGraphicalTime(), m_pTaskMan->GetLogicalTime());
  std::vector<uint8_t> again(uSize);
  m_pTaskMan->SaveSnapshot(again.data(), uSize);
  EXPECT_EQ(saved, again);
  EXPECT_EQ(m_pTaskMan->SaveSnapshot(again.data(), uSize - 1), 0u);  // too small: nothing written
}

// The one-walk save into a growing buffer writes the measured save's bytes
// exactly, at its offset, over a reused buffer and as the tree grows.
TEST_F(TaskManTest, SnapshotIntoAGrowingBufferHasTheMeasuredSavesBytes) {
  BuildTree();
  m_pA->m_Value = 7;
  m_pB->m_bLogical = false;  // left out with its subtree
  m_pTaskMan->LogicalUpdate(0.0f);
  auto measured = [&] {
    std::vector<uint8_t> bytes(m_pTaskMan->GetSavedSnapshotSize());
    m_pTaskMan->SaveSnapshot(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
  };
  const std::vector<uint8_t> expected = measured();
  struct Case {
    const char* name;
    std::vector<uint8_t> buffer;
    size_t uOffset;
  };
  std::vector<Case> cases = {{"empty", {}, 0},
                             {"after three bytes of another's", {0xA1, 0xA2, 0xA3}, 3},
                             {"larger and stale", std::vector<uint8_t>(expected.size() + 40, 0xEE), 0}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> before = c.buffer;
    const uint32_t uSaved = m_pTaskMan->SaveSnapshot(c.buffer, c.uOffset);
    ASSERT_EQ(uSaved + 8u, expected.size());
    ASSERT_GE(c.buffer.size(), c.uOffset + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), c.buffer.begin() + c.uOffset));
    // What lies before the offset and past the snapshot is kept.
    EXPECT_TRUE(std::equal(c.buffer.begin(), c.buffer.begin() + c.uOffset, before.begin()));
    if (before.size() > c.uOffset + expected.size()) {
      EXPECT_EQ(c.buffer.size(), before.size());
      EXPECT_TRUE(std::equal(c.buffer.begin() + c.uOffset + expected.size(), c.buffer.end(),
                             before.begin() + c.uOffset + expected.size()));
    }
  }
  // A tree that grew: the reused buffer grows with it and restores.
  std::vector<uint8_t>& reused = cases[0].buffer;
  m_pB->m_bLogical = true;
  for (int i = 0; i < 3; ++i) m_pA->AddChild(new Recorder("grown"));
  m_pTaskMan->LogicalUpdate(0.0f);
  m_pA->m_Value = 11;
  const std::vector<uint8_t> grown = measured();
  ASSERT_GT(grown.size(), expected.size());
  ASSERT_EQ(m_pTaskMan->SaveSnapshot(reused, 0) + 8u, grown.size());
  EXPECT_TRUE(std::equal(grown.begin(), grown.end(), reused.begin()));
  m_pA->m_Value = 12;
  ASSERT_TRUE(m_pTaskMan->RestoreSnapshot(reused.data(), static_cast<uint32_t>(grown.size())));
  EXPECT_EQ(m_pA->m_Value, 11);
}

TEST_F(TaskManTest, RestoreRefusesMismatchedBufferAndChangesNothing) {
  BuildTree();
  m_pA->m_Value = 5;
  const uint32_t uSize = m_pTaskMan->GetSavedSnapshotSize();
  std::vector<uint8_t> saved(uSize);
  m_pTaskMan->SaveSnapshot(saved.data(), uSize);
  m_pA->m_Value = 6;
  m_pTaskMan->LogicalUpdate(0.0f);
  saved.pop_back();
  EXPECT_FALSE(m_pTaskMan->RestoreSnapshot(saved.data(), uSize - 1));
  m_pRoot->AddChild(new Recorder("extra"));  // a tree of another shape
  saved.push_back(0);
  EXPECT_FALSE(m_pTaskMan->RestoreSnapshot(saved.data(), uSize));
  EXPECT_EQ(m_pA->m_Value, 6);
  EXPECT_EQ(m_pTaskMan->GetLogicalFrame(), 1u);
}

TEST_F(TaskManTest, CompareSnapshotsHeaders) {
  BuildTree();
  const uint32_t uSize = m_pTaskMan->GetSavedSnapshotSize();
  std::vector<uint8_t> first(uSize), second(uSize);
  m_pTaskMan->SaveSnapshot(first.data(), uSize);
  m_pTaskMan->SaveSnapshot(second.data(), uSize);
  EXPECT_EQ(m_pTaskMan->CompareSnapshots(first.data(), second.data(), uSize, false), 0u);
  second[4] = 9;  // another frame
  QebAssertCapture capture;
  EXPECT_EQ(m_pTaskMan->CompareSnapshots(first.data(), second.data(), uSize, true), 0u);
  EXPECT_TRUE(capture.HasExpression("different logical frame counts"));
  EXPECT_EQ(m_pTaskMan->CompareSnapshots(first.data(), second.data(), uSize, false), 1u);
}

}  // namespace
