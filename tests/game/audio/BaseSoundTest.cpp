#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "game/audio/BaseSound.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TickSums.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"

namespace {

// What the output was told, shared by every instance one sound makes.
struct BaseSoundOutputLog {
  int32_t m_iLengthMs = 0;
  uint32_t m_uCreated = 0;
  uint32_t m_uPlays = 0;
  uint32_t m_uStops = 0;
  int32_t m_iLastStopType = -9;
  float m_afPosition[3] = {};
  float m_fVolume = -1.0f;
  float m_fParameter = -1.0f;
};

class BaseSoundFakeInstance : public XAudioEvent {
 public:
  explicit BaseSoundFakeInstance(BaseSoundOutputLog& log) : m_Log(log) {}
  bool Play(int32_t) override {
    ++m_Log.m_uPlays;
    m_bPlaying = true;
    return true;
  }
  bool Stop(int32_t iStopType) override {
    ++m_Log.m_uStops;
    m_Log.m_iLastStopType = iStopType;
    m_bPlaying = false;
    return true;
  }
  bool Pause() override { return m_bPaused = true; }
  bool Resume() override {
    m_bPaused = false;
    return true;
  }
  bool IsPlaying() const override { return m_bPlaying; }
  bool IsPaused() const override { return m_bPaused; }
  int32_t GetLengthMs() const override { return m_Log.m_iLengthMs; }
  void SetPosition(float x, float y, float z) override {
    m_Log.m_afPosition[0] = x;
    m_Log.m_afPosition[1] = y;
    m_Log.m_afPosition[2] = z;
  }
  void SetVolume(float fVolume) override { m_Log.m_fVolume = fVolume; }
  int32_t FindParameter(const char* pszName) const override {
    return std::strcmp(pszName, "Speed") == 0 ? 0 : -1;
  }
  bool SetParameterByIndex(int32_t iIndex, float fValue) override {
    if (iIndex == 0) m_Log.m_fParameter = fValue;
    return iIndex == 0;
  }

 private:
  BaseSoundOutputLog& m_Log;
  bool m_bPlaying = false;
  bool m_bPaused = false;
};

// A sound on an output that can make instances.
class BaseSoundAudible : public BaseSound {
 public:
  BaseSoundOutputLog m_Log;

 protected:
  XSoundInstancePtr CreateInstance(const char*) override {
    ++m_Log.m_uCreated;
    XSoundInstance* pMade = new XSoundInstance;
    XSoundInstancePtr pInstance = pMade;
    pMade->SetEvent(std::make_unique<BaseSoundFakeInstance>(m_Log), "Fake");
    return pInstance;
  }
};

class BaseSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pEngine = new TaskManager;
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    m_pRoot = new BaseEntity;
    m_pTaskMan->SetRoot(m_pRoot.Get());
    m_pSound = new BaseSoundAudible;
    m_pRoot->AddChild(m_pSound.Get());
    m_pSound->SetSoundID("Zarns/Weapons/Bazooka/Flight");
  }
  void TearDown() override {
    m_pTaskMan->RemoveRoot();
    m_pSound = nullptr;
    m_pRoot = nullptr;
    m_pTaskMan = nullptr;
    m_pEngine = nullptr;
  }
  void Tick() {
    m_fTime += TaskMan::kLogicStep;
    m_pTaskMan->LogicalUpdate(m_fTime);
  }
  // A looping sound of an owner under the root whose suspension reaches it.
  QebPtr<BaseSoundAudible> AddOwnedSound(QebPtr<BaseEntity>& rpOwner) {
    rpOwner = new BaseEntity;
    m_pRoot->AddChild(rpOwner.Get());
    rpOwner->SetSuspendPropagates();
    QebPtr<BaseSoundAudible> pSound = new BaseSoundAudible;
    rpOwner->AddChild(pSound.Get());
    pSound->SetSoundID("Zarns/Weapons/Poison/Gas");
    pSound->m_Log.m_iLengthMs = XSoundInstance::kLengthLooping;
    return pSound;
  }

  QebAssertCapture m_Asserts;
  QebPtr<TaskManager> m_pEngine;
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<BaseEntity> m_pRoot;
  QebPtr<BaseSoundAudible> m_pSound;
  float m_fTime = 0.0f;
};

TEST_F(BaseSoundTest, TheQueueKeepsOnePlayAndAStopReplacesIt) {
  m_pSound->PlayAt(XVector2f{1.0f, 2.0f}, 0);
  m_pSound->PlayAt(XVector2f{5.0f, 6.0f}, 0);  // does nothing
  EXPECT_EQ(m_pSound->GetData().m_Ops[0].m_Data[0], 1.0f);
  EXPECT_EQ(m_pSound->GetData().m_Ops[0].m_Argument, 1);
  EXPECT_EQ(m_pSound->GetData().m_Ops[1].m_Kind, BaseSound::kOp_Free);
  EXPECT_TRUE(m_pSound->IsPlaying());  // a play due now
  m_pSound->Stop(1);
  EXPECT_EQ(m_pSound->GetData().m_Ops[0].m_Kind, BaseSound::kOp_Stop);
  EXPECT_FALSE(m_pSound->IsPlaying());
  Tick();
  EXPECT_EQ(m_pSound->m_Log.m_uPlays, 0u);  // Play then Stop starts nothing
  EXPECT_FALSE(m_pSound->IsPlaying());

  // Stop then Play: the play takes the stop's type to end what plays now.
  m_pSound->Stop(2);
  m_pSound->Play(0);
  EXPECT_EQ(m_pSound->GetData().m_Ops[0].m_Kind, BaseSound::kOp_Play);
  EXPECT_EQ(m_pSound->GetData().m_Ops[0].m_Argument, 2);

  // Six different operations: the sixth is dropped and reported.
  m_pSound->Stop(0);
  m_pSound->SetPosition(XVector2f{3.0f, 4.0f});
  m_pSound->SetVolume(0.5f);
  m_pSound->SetVolume(0.25f);
  m_pSound->SetVolume(0.125f);
  EXPECT_EQ(m_Asserts.Count(), 0u);
  m_pSound->SetVolume(0.0625f);
  EXPECT_TRUE(m_Asserts.HasExpression("0 && \"Sound operation queue is full!\""));
  Tick();
  // Slots run in slot order: the last volume queued that fitted wins.
  EXPECT_EQ(m_pSound->GetData().m_fVolume, 0.125f);
  EXPECT_EQ(m_pSound->GetData().m_Position.x, 3.0f);
}

TEST_F(BaseSoundTest, ADelayedPlayRunsInItsUpdateAndAOneShotEndsByTheLogicClock) {
  m_pSound->m_Log.m_iLengthMs = 1500;
  m_pSound->PlayAt(XVector2f{7.0f, -2.0f}, 3);
  Tick();
  Tick();
  EXPECT_FALSE(m_pSound->IsPlaying());
  EXPECT_EQ(m_pSound->m_Log.m_uPlays, 0u);
  Tick();  // the third update
  EXPECT_EQ(m_pSound->m_Log.m_uPlays, 1u);
  EXPECT_TRUE(m_pSound->IsPlaying());
  EXPECT_EQ(m_pSound->m_Log.m_afPosition[0], 7.0f);
  const float fStart = m_pSound->GetData().m_fStartTime;
  EXPECT_EQ(fStart, m_pTaskMan->GetLogicalTime());
  EXPECT_EQ(m_pSound->GetEndTime(), fStart + 1.5f);
  int32_t iTicks = 0;
  while (m_pSound->IsPlaying() && iTicks < 200) {
    Tick();
    ++iTicks;
  }
  // Cleared in the first update at or after start + 1.5 s.
  EXPECT_GE(m_pTaskMan->GetLogicalTime(), fStart + 1.5f);
  EXPECT_LT(m_pTaskMan->GetLogicalTime() - TaskMan::kLogicStep, fStart + 1.5f);
  EXPECT_EQ(m_pSound->m_Log.m_iLastStopType, XSoundInstance::kStopFadeOut);

  // A looping event stays playing until stopped.
  m_pSound->m_Log.m_iLengthMs = XSoundInstance::kLengthLooping;
  m_pSound->Play(0);
  for (int i = 0; i < 300; ++i) Tick();
  EXPECT_TRUE(m_pSound->IsPlaying());
  m_pSound->Stop(0);
  Tick();
  EXPECT_FALSE(m_pSound->IsPlaying());
  EXPECT_EQ(m_pSound->m_Log.m_iLastStopType, XSoundInstance::kStopImmediate);
}

// An owner that leaves play outside its own update is suspended before its
// sound runs the stop the owner queued, or asks for the stop once it is
// suspended: either way the stop runs then, so the sound does not play on,
// and the next play after the owner returns starts it again.
TEST_F(BaseSoundTest, AStopQueuedAroundTheOwnersSuspensionEndsTheSound) {
  for (const bool bStopFirst : {true, false}) {
    SCOPED_TRACE(bStopFirst ? "stop, then suspend" : "suspend, then stop");
    QebPtr<BaseEntity> pOwner;
    QebPtr<BaseSoundAudible> pSound = AddOwnedSound(pOwner);
    pSound->Play(0);
    Tick();
    ASSERT_TRUE(pSound->IsPlaying());
    if (bStopFirst) pSound->Stop(1);
    pOwner->Suspend();
    if (!bStopFirst) pSound->Stop(1);
    EXPECT_FALSE(pSound->IsPlaying());
    EXPECT_FALSE(pSound->GetData().m_bPlaying);
    EXPECT_EQ(pSound->m_Log.m_uStops, 1u);
    EXPECT_EQ(pSound->m_Log.m_iLastStopType, XSoundInstance::kStopImmediate);
    for (const BaseSound::SoundOp& op : pSound->GetData().m_Ops) EXPECT_EQ(op.m_Kind, BaseSound::kOp_Free);
    Tick();
    EXPECT_FALSE(pSound->IsPlaying());
    // Back in play, the owner's check "not playing, so start it" works.
    pOwner->Resume();
    if (!pSound->IsPlaying()) pSound->Play(0);
    Tick();
    EXPECT_TRUE(pSound->IsPlaying());
    EXPECT_EQ(pSound->m_Log.m_uPlays, 2u);
    TaskMan::RemoveChild(m_pRoot.Get(), pOwner.Get());
  }
}

// Owners set the same position, parameter or follow every tick and stop a
// sound that is already stopped: a write marks the sound for the per-tick
// checksums only when a byte of its block changes, and the kept hash then
// stays right (a check of every kept hash finds none stale).
TEST_F(BaseSoundTest, AWriteMarksTheSoundOnlyWhenItChangesTheBlock) {
  QebPtr<BaseEntity> pOwner;
  QebPtr<BaseSoundAudible> pSound = AddOwnedSound(pOwner);
  const uint32_t uNoFollow = pSound->GetData().m_Follow[0];
  uint32_t uTick = 0;
  const auto read = [&](const char* pszWhat) {
    EXPECT_EQ(TickSums::KeptStateHash(uTick, m_pRoot.Get()), TickSums::StateHash(uTick, m_pRoot.Get()))
        << pszWhat;
    uint32_t uStale = 0;
    TickSums::KeptStateHash(uTick, m_pRoot.Get(), true, &uStale);
    EXPECT_EQ(uStale, 0u) << pszWhat;
    ++uTick;
  };
  struct Write {
    const char* pszWhat;
    std::function<void()> write;
    bool bMarks;
  };
  const auto check = [&](const Write& w) {
    read(w.pszWhat);
    ASSERT_FALSE(pSound->IsLogicalDataMarked()) << w.pszWhat;
    w.write();
    EXPECT_EQ(pSound->IsLogicalDataMarked(), w.bMarks) << w.pszWhat;
    read(w.pszWhat);
  };
  const Write kQueued[] = {
      {"the same id", [&] { pSound->SetSoundID("Zarns/Weapons/Poison/Gas"); }, false},
      {"another id", [&] { pSound->SetSoundID("Zarns/Weapons/Poison/Cloud"); }, true},
      {"a position",
       [&] {
         pSound->SetPosition(XVector3f{1.0f, 2.0f, 3.0f});
       },
       true},
      {"the same position",
       [&] {
         pSound->SetPosition(XVector3f{1.0f, 2.0f, 3.0f});
       },
       false},
      {"another position",
       [&] {
         pSound->SetPosition(XVector3f{1.0f, 2.0f, 4.0f});
       },
       true},
      {"a zero position",
       [&] {
         pSound->SetPosition(XVector3f{0.0f, 0.0f, 0.0f});
       },
       true},
      {"a negative zero",
       [&] {
         pSound->SetPosition(XVector3f{-0.0f, 0.0f, 0.0f});
       },
       true},
      {"a parameter", [&] { pSound->SetParameter("Speed", 0.5f); }, true},
      {"the same parameter", [&] { pSound->SetParameter("Speed", 0.5f); }, false},
      {"its other value", [&] { pSound->SetParameter("Speed", 0.75f); }, true},
      {"a followed object", [&] { pSound->Follow(7); }, true},
      {"the same followed object", [&] { pSound->Follow(7); }, false},
      {"none followed", [&] { pSound->Follow(uNoFollow); }, true},
      {"a play", [&] { pSound->Play(2); }, true},
      {"a second play (one at a time)", [&] { pSound->Play(2); }, false},
      {"a stop in its place", [&] { pSound->Stop(1); }, true},
      {"the same stop", [&] { pSound->Stop(1); }, false},
      {"a play again", [&] { pSound->Play(0); }, true},
  };
  for (const Write& w : kQueued) check(w);
  // In play its update counts every tick, and that is a change.
  Tick();
  ASSERT_TRUE(pSound->IsPlaying());
  EXPECT_TRUE(pSound->IsLogicalDataMarked());
  read("in play");
  // Its owner suspended, the sound is stopped at once; told again, it ends
  // as it was, the block unchanged.
  pSound->Stop(0);
  pOwner->Suspend();
  ASSERT_FALSE(pSound->IsPlaying());
  const Write kSuspended[] = {
      {"a stop of the stopped sound", [&] { pSound->Stop(1); }, false},
      {"a stop of another kind", [&] { pSound->Stop(2); }, false},
      {"a play", [&] { pSound->Play(0); }, true},
  };
  for (const Write& w : kSuspended) check(w);
  for (const BaseSound::SoundOp& op : pSound->GetData().m_Ops)
    EXPECT_EQ(op.m_Kind, &op == &pSound->GetData().m_Ops[0] ? BaseSound::kOp_Play : BaseSound::kOp_Free);
  TaskMan::RemoveChild(m_pRoot.Get(), pOwner.Get());
}

TEST_F(BaseSoundTest, TheIdAndTheParameterFollowTheirRules) {
  m_pSound->Play(0);
  Tick();
  ASSERT_TRUE(m_pSound->HasInstance());
  m_pSound->SetSoundID("Zarns/Weapons/Bazooka/Flight");  // same id keeps it
  EXPECT_TRUE(m_pSound->HasInstance());
  m_pSound->SetSoundID("");  // an empty id keeps it too
  EXPECT_TRUE(m_pSound->HasInstance());
  m_pSound->SetSoundID("Zarns/Weapons/Grenade/Bounce");
  EXPECT_FALSE(m_pSound->HasInstance());
  EXPECT_STREQ(m_pSound->GetSoundID(), "Zarns/Weapons/Grenade/Bounce");
  const std::string strLong(64, 's');
  m_pSound->SetSoundID(strLong.c_str());
  EXPECT_TRUE(m_Asserts.HasExpression("ZadStrlen(SoundID) + 1 <= sizeof(Sn.m_Name)"));
  EXPECT_EQ(std::strlen(m_pSound->GetSoundID()), 63u);
  // The id's block holds nothing after its end: the bytes are logical data,
  // and a shorter id must not leave what came before (or anything else) in
  // them for snapshots to differ on.
  m_pSound->SetSoundID("Zarns/Short");
  const char* pszName = m_pSound->GetData().m_Name;
  EXPECT_STREQ(pszName, "Zarns/Short");
  for (size_t i = std::strlen(pszName); i < sizeof(m_pSound->GetData().m_Name); ++i)
    ASSERT_EQ(pszName[i], '\0') << "byte " << i;

  m_pSound->SetParameter("Speed", 0.75f);
  EXPECT_TRUE(m_pSound->TestFlag(BaseSound::kFlag_ParameterPending));
  m_pSound->Play(0);
  Tick();
  EXPECT_EQ(m_pSound->m_Log.m_fParameter, 0.75f);
  EXPECT_FALSE(m_pSound->TestFlag(BaseSound::kFlag_ParameterPending));
  m_pSound->SetParameter("ThisNameIsFarTooLong", 1.0f);
  EXPECT_TRUE(m_Asserts.HasExpression("ZadStrlen(pszParameter) + 1 <= sizeof(name)"));
  EXPECT_EQ(std::strlen(m_pSound->GetData().m_ParameterName), 15u);
}

TEST_F(BaseSoundTest, TheBlockRoundTripsAndABadOneIsRefused) {
  m_pSound->PlayAt(XVector2f{1.0f, 1.0f}, 4);
  m_pSound->SetVolume(0.5f);
  std::vector<uint8_t> saved(m_pSound->GetDataSize());
  ASSERT_EQ(m_pSound->SaveData(saved.data()), saved.size());
  EXPECT_GE(saved.size(), BaseSound::kOwnDataSize);
  const uint32_t uChecksum = m_pSound->GetDataChecksum();
  Tick();
  EXPECT_NE(m_pSound->GetDataChecksum(), uChecksum);
  EXPECT_EQ(m_pSound->RestoreData(saved.data()), saved.size());
  EXPECT_EQ(m_pSound->GetDataChecksum(), uChecksum);
  m_pSound->PostRestoreSnapshot();
  EXPECT_FALSE(m_Asserts.HasExpression(
      "verify_diff == 0 && \"Logical data has changed within a PostRestoreSnapshot\""));

  std::vector<uint8_t> bad = saved;
  const int32_t iKind = 5;
  std::memcpy(bad.data() + offsetof(BaseSound::Data, m_Ops) + 24, &iKind, sizeof(iKind));
  Tick();
  const uint32_t uNow = m_pSound->GetDataChecksum();
  m_pSound->RestoreData(bad.data());
  EXPECT_TRUE(m_Asserts.HasExpression("IsValidData(restored)"));
  EXPECT_EQ(m_pSound->GetDataChecksum(), uNow);
}

TEST_F(BaseSoundTest, CreateMakesAChildSoundWithItsId) {
  if (Qebmo::GetInstance()->FindClass(CLSID_BaseSound) == nullptr)
    Qebmo::GetInstance()->RegisterClass(&BaseSound::c_class);
  QebPtr<BaseSound> pMade = BaseSound::Create("Zarns/Vehicles/Engine", m_pRoot.Get());
  ASSERT_NE(pMade, nullptr);
  EXPECT_STREQ(pMade->GetSoundID(), "Zarns/Vehicles/Engine");
  EXPECT_EQ(pMade->GetData().m_fVolume, 1.0f);
  EXPECT_EQ(pMade->GetData().m_Follow[0], Trackable::kInvalidIndex);
  const uint32_t uCounter = pMade->GetData().m_UpdateCounter;
  Tick();  // it runs with the tree
  EXPECT_EQ(pMade->GetData().m_UpdateCounter, uCounter + 1);
}

TEST(BaseSoundNullOutput, WithoutAnInstanceTheSoundIsStillMarkedPlaying) {
  QebPtr<TaskManager> pEngine = new TaskManager;
  QebPtr<TaskMan> pTaskMan = new TaskMan;
  pTaskMan->OnTaskBirth();
  QebPtr<BaseEntity> pRoot = new BaseEntity;
  pTaskMan->SetRoot(pRoot.Get());
  QebPtr<BaseSound> pSound = new BaseSound;
  pRoot->AddChild(pSound.Get());
  pSound->SetSoundID("Zarns/Crates/Land");
  pSound->Play(0);
  pTaskMan->LogicalUpdate(TaskMan::kLogicStep);
  EXPECT_FALSE(pSound->HasInstance());
  EXPECT_TRUE(pSound->IsPlaying());  // until a stop clears it
  pSound->Stop(1);
  pTaskMan->LogicalUpdate(2 * TaskMan::kLogicStep);
  EXPECT_FALSE(pSound->IsPlaying());
  pTaskMan->RemoveRoot();
}

}  // namespace
