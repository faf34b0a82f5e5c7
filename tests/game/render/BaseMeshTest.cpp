#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/app/GameJobPool.h"
#include "game/render/BaseMesh.h"
#include "game/render/BaseMeshJob.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TickSums.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

namespace {

// A counted mesh that releases itself.
struct BaseMeshTestRef {
  BaseMesh* p;
  BaseMeshTestRef() : p(static_cast<BaseMesh*>(static_cast<IXSerializable*>(QebCreateTracked<BaseMesh>()))) {
    p->AddRef();
    p->Initialize();
  }
  ~BaseMeshTestRef() { p->Release(); }
  BaseMesh* operator->() const { return p; }
};

// Clips "idle" (1 s), "walk" (0.5 s) and "jump" (0.1 s).
struct BaseMeshTestLibrary {
  XAnimClipLibrary* p;
  BaseMeshTestLibrary() : p(static_cast<XAnimClipLibrary*>(QebCreateTracked<XAnimClipLibrary>())) {
    p->AddRef();
    p->SetAttributeCount(1);
    const char* names[] = {"idle", "walk", "jump", "wave", "duck"};
    const float lengths[] = {1.0f, 0.5f, 0.1f, 2.0f, 2.0f};
    for (int i = 0; i < 5; ++i) p->AddClip(XAnimClipInfo{names[i], lengths[i]}, nullptr);
  }
  ~BaseMeshTestLibrary() { p->Release(); }
};

std::vector<uint8_t> BaseMeshTestBlock(BaseMesh* p) {
  std::vector<uint8_t> v(BaseMesh::kBlockSize);
  std::memcpy(v.data(), &p->GetLogicalData(), v.size());
  return v;
}

TEST(BaseMeshTest, FreshBlockHasItsDefaultsAndFilledPadding) {
  BaseMeshTestRef mesh;
  const std::vector<uint8_t> b = BaseMeshTestBlock(mesh.p);
  for (size_t at : {333u, 334u, 335u, 461u, 462u, 463u}) EXPECT_EQ(b[at], 0xCD) << at;
  const BaseMeshLd& ld = mesh->GetLogicalData();
  EXPECT_EQ(ld.m_AnimId[3], -1);
  EXPECT_EQ(ld.m_Mode[0], 2);
  EXPECT_EQ(ld.m_Scale[1], 1.0f);
  EXPECT_EQ(ld.m_Visible, 1);
  EXPECT_EQ(ld.m_OffsetEnd, -1.0f);
  EXPECT_EQ(mesh->GetUpdateFlags(), 3u);
}

TEST(BaseMeshTest, ResourceNamesAreCutAtThirtyEight) {
  BaseMeshTestRef mesh;
  QebAssertCapture asserts;
  mesh->SetResourceName(std::string(38, 'a').c_str());
  EXPECT_EQ(asserts.Count(), 0u);
  mesh->SetResourceName(std::string(39, 'b').c_str());
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(std::strlen(mesh->GetLogicalData().m_Resource), 39u);
  EXPECT_EQ(mesh->GetDirtyFlags() & kBaseMeshDirty_Release, kBaseMeshDirty_Release);
  EXPECT_EQ(mesh->GetLogicalData().m_StateFlags, 1u);
}

// Every attach with a missing party reports its own message and fails.
TEST(BaseMeshTest, AttachmentsWithAMissingPartyReportAndFail) {
  BaseMeshTestRef mesh, other;
  // Instances made outside the resource manager, never counted here (every
  // call below fails before it would hold one).
  auto pLoose = std::make_unique<XMeshInstance>();
  struct Case {
    const char* pszWhat;
    std::function<HRESULT()> call;
    const char* pszMessage;
  };
  const Case kCases[] = {
      {"instance onto a mesh without one", [&] { return mesh->AttachMeshInstance(pLoose.get(), "Lid"); },
       "No mesh to attach to"},
      {"a mesh onto one without an instance", [&] { return mesh->AttachBaseMesh(other.p, "Lid", false); },
       "No mesh to attach to"},
      {"no parent instance", [&] { return mesh->AttachToMeshInstance(nullptr, "Lid", false); }, "No mesh to attach to"},
      {"our instance missing", [&] { return mesh->AttachToMeshInstance(pLoose.get(), "Lid", true); },
       "Our mesh does not exist yet"},
      {"no parent mesh", [&] { return mesh->AttachToBaseMesh(nullptr, "Lid", false); }, "No mesh to attach to"},
      {"no effect", [&] { return mesh->AttachParticleEffect(nullptr, "Lid", false); }, "No Particle to attach"},
      {"copy from nothing", [&] { return BaseMesh::CopyAnimations(nullptr, pLoose.get()); }, "No mesh"},
  };
  for (const Case& c : kCases) {
    QebAssertCapture asserts;
    EXPECT_EQ(c.call(), E_FAIL) << c.pszWhat;
    EXPECT_EQ(asserts.Count(), 1u) << c.pszWhat;
    EXPECT_TRUE(asserts.HasExpression(c.pszMessage)) << c.pszWhat;
  }
  // Two instances without skeletal clips have no state to copy.
  auto pOther = std::make_unique<XMeshInstance>();
  QebAssertCapture asserts;
  EXPECT_EQ(BaseMesh::CopyAnimations(pLoose.get(), pOther.get()), E_FAIL);
  EXPECT_EQ(asserts.Count(), 0u);
  mesh->DetachMeshInstance();  // nothing to leave
}

TEST(BaseMeshTest, LocatorNamesHashUnsignedAndNeedAnInstance) {
  struct Case {
    const char* pszName;
    uint32_t uHash;
  };
  // 5381, then h * 33 ^ c per byte with the byte unsigned: a signed byte
  // would set the high bits.
  const Case kCases[] = {{"", 5381u}, {"A", 177636u}, {"\xff\x80", 5857306u}};
  for (const Case& c : kCases) EXPECT_EQ(BaseMesh::HashName(c.pszName), c.uHash) << c.pszName;
  BaseMeshTestRef mesh;
  mesh->SetPosition(4.0f, 5.0f, 6.0f);
  XMatrix43f m;
  m.m41 = 7.0f;
  EXPECT_FALSE(mesh->GetLocatorTransform("Lid", m));
  EXPECT_EQ(m.m41, 7.0f);
  float afWorld[3];
  mesh->GetWorldPosition(afWorld);
  EXPECT_EQ(afWorld[0], 4.0f);
  EXPECT_EQ(afWorld[2], 6.0f);
  mesh->SetResourceName("crate");
  const BaseMesh::ResourceInfo info = mesh->GetResourceInfo();
  EXPECT_STREQ(info.pszResource, "crate");
  EXPECT_FALSE(info.bHasInstance);
  EXPECT_FALSE(info.bPreCreateAndRetain);
}

// The shader parameter is recorded in the block (drawn or not); a restore
// applies it again and leaves the block as it came.
TEST(BaseMeshTest, ShaderParametersAreRecordedCutAndClamped) {
  BaseMeshTestRef mesh;
  {
    QebAssertCapture asserts;
    mesh->SetShaderFloat(std::string(39, 's').c_str(), "Glow", 0.25f);
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_TRUE(asserts.HasExpression("QebStrlen"));
  }
  const BaseMeshLd& ld = mesh->GetLogicalData();
  EXPECT_EQ(std::strlen(ld.m_ShaderName), 39u);
  EXPECT_STREQ(ld.m_ParamName, "Glow");
  EXPECT_EQ(ld.m_ParamValue, 0.25f);
  mesh->BindShaderColour("Water", "Tint");
  EXPECT_STREQ(ld.m_ShaderName, "Water");
  EXPECT_EQ(ld.m_ParamValue, BaseMesh::kColourBinding);
  struct Case {
    float in[4], out[4];
  };
  const Case kCases[] = {{{-1.0f, 0.5f, 2.0f, 3.0f}, {0.0f, 0.5f, 1.0f, 3.0f}},
                         {{0.0f, 1.0f, 0.25f, -2.0f}, {0.0f, 1.0f, 0.25f, -2.0f}}};
  for (const Case& c : kCases) {
    mesh->SetShaderColour(c.in[0], c.in[1], c.in[2], c.in[3]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ld.m_ShaderColour[i], c.out[i]) << i;
  }
  mesh->SetResourceName("crate");
  mesh->SetLayer("world");
  QebAssertCapture asserts;
  const std::vector<uint8_t> before = BaseMeshTestBlock(mesh.p);
  mesh->PostRestoreSnapshot();
  EXPECT_EQ(BaseMeshTestBlock(mesh.p), before);
  EXPECT_FALSE(asserts.HasExpression("Logical data has changed within a PostRestoreSnapshot"));
  EXPECT_EQ(mesh->GetInstanceAnimationLength(0), 10.0f);
}

// A node or modifier out of range is refused by the mesh itself, reported,
// and leaves the block alone; in range without a flip-book it just fails.
TEST(BaseMeshTest, PaperNodeModifiersOutOfRangeAreRefusedAtTheMesh) {
  BaseMeshTestRef mesh;
  struct Case {
    int32_t iNode;
    uint32_t uModifier;
    uint32_t uReports;
  };
  const Case kCases[] = {{-1, 0, 1}, {64, 0, 1}, {0, 8, 1}, {63, 7, 0}, {0, 0, 0}};
  const std::vector<uint8_t> before = BaseMeshTestBlock(mesh.p);
  for (const Case& c : kCases) {
    QebAssertCapture asserts;
    EXPECT_EQ(mesh->SetPaperNodeModifier(c.iNode, c.uModifier, 1.0f, 2.0f, 0.5f, 0xFFFFFFFFu), E_FAIL) << c.iNode;
    EXPECT_EQ(asserts.Count(), c.uReports) << c.iNode << " " << c.uModifier;
  }
  EXPECT_EQ(BaseMeshTestBlock(mesh.p), before);
  EXPECT_FALSE(mesh->HasPaperClip());
  EXPECT_EQ(mesh->FindPaperNode("Arm"), -1);
  XMatrix43f m;
  EXPECT_FALSE(mesh->GetPaperNodeTransform("Arm", m));
}

TEST(BaseMeshTest, AnimationPhaseWrapsAndClamps) {
  BaseMeshTestRef mesh;
  mesh->SetAnimationPhase(-1.5707964f);
  EXPECT_FLOAT_EQ(mesh->GetLogicalData().m_AnimPhase, 1.5f);
  mesh->SetAnimationPhase(7.0f);
  EXPECT_EQ(mesh->GetLogicalData().m_AnimPhase, 2.0f);
}

TEST(BaseMeshTest, ChannelModesAtTheFixedStep) {
  BaseMeshTestLibrary lib;
  BaseMeshTestRef mesh;
  mesh->SetClipLibrary(lib.p);
  // Mode 2, 0.1 s: six ticks reach the end; the id is listed once.
  mesh->PlayAnimation(2, 1.0f, false, false, 0.0f, 2, 0);
  mesh->RestartAnimation(2);
  for (int t = 0; t < 5; ++t) mesh->LogicUpdate(t / 60.0f);
  EXPECT_TRUE(mesh->IsAnimationPlaying(2));
  for (int t = 5; t < 10; ++t) mesh->LogicUpdate(t / 60.0f);
  EXPECT_FALSE(mesh->IsAnimationPlaying(2));
  ASSERT_EQ(mesh->GetStopListCount(), 1u);
  EXPECT_EQ(mesh->GetStopList()[0], 2);
  EXPECT_EQ(mesh->GetChannelAnimID(2), 2);
  EXPECT_EQ(mesh->GetAnimationTime(2), 0.0f);
  // Mode 0 counts loops: 0.5 s at 1/60 loops at least twice in 70 ticks.
  mesh->PlayAnimation(1, 1.0f, true, false, 0.0f, 2, 0);
  mesh->RestartAnimation(1);
  for (int t = 0; t < 70; ++t) mesh->LogicUpdate(t / 60.0f);
  EXPECT_EQ(mesh->GetAnimationLoopCount(1), 2);
  EXPECT_TRUE(mesh->IsAnimationLooping(1));
  // Mode 1 flips direction at the end.
  mesh->PlayAnimation(0, 6.0f, false, false, 0.0f, 1, 0);
  mesh->RestartAnimation(0);
  // Id 1 took the stopped channel 0, so id 0 is on channel 1.
  ASSERT_EQ(mesh->GetLogicalData().m_AnimId[1], 0);
  for (int t = 0; t < 12; ++t) mesh->LogicUpdate(t / 60.0f);
  EXPECT_EQ(mesh->GetLogicalData().m_Direction[1], 1);
  EXPECT_EQ(mesh->GetAnimationLoopCount(0), 0);
  // Speed 0 never moves the time.
  mesh->SetAnimationSpeed(0.0f, 1);
  const float fTime = mesh->GetAnimationTime(1);
  for (int t = 0; t < 100; ++t) mesh->LogicUpdate(t / 60.0f);
  EXPECT_EQ(mesh->GetAnimationTime(1), fTime);
  // Without an instance the instance's length is a placeholder; logic
  // reads the descriptor's.
  EXPECT_EQ(mesh->GetInstanceAnimationLength(1), 10.0f);
  EXPECT_EQ(mesh->GetDescriptorAnimationLength("walk"), 0.5f);
}

TEST(BaseMeshTest, AFifthAnimationNeedsAChannelThatIsNotPlaying) {
  BaseMeshTestLibrary lib;
  BaseMeshTestRef mesh;
  mesh->SetClipLibrary(lib.p);
  for (int32_t id = 0; id < 4; ++id) {
    mesh->PlayAnimation(id, 1.0f, true, false, 0.0f, 0, 0);
    mesh->RestartAnimation(id);
  }
  const std::vector<uint8_t> before = BaseMeshTestBlock(mesh.p);
  {
    QebAssertCapture asserts;
    mesh->PlayAnimation(4, 1.0f, false, false, 0.0f, 2, 0);
    EXPECT_TRUE(asserts.HasExpression("ran out of anim channels"));
  }
  EXPECT_EQ(BaseMeshTestBlock(mesh.p), before);
  mesh->StopAnimation(2);
  mesh->PlayAnimation(4, 1.0f, false, false, 0.0f, 2, 0);
  EXPECT_EQ(mesh->GetLogicalData().m_AnimId[2], 4);
  EXPECT_EQ(mesh->GetLogicalData().m_Length[2], 2.0f);
}

TEST(BaseMeshTest, PositionOffsetFadesAndClears) {
  BaseMeshTestRef mesh;
  mesh->SetPosition(10.0f, 20.0f);
  mesh->SetPositionOffset(4.0f, 8.0f, 2.0f);  // no task manager: starts at 0
  float pos[3];
  mesh->GetDisplayPosition(1.0f, pos);
  EXPECT_FLOAT_EQ(pos[0], 12.0f);
  EXPECT_FLOAT_EQ(pos[1], 24.0f);
  mesh->SetPositionOffset(100.0f, 100.0f, 1.0f);  // ignored while one runs
  EXPECT_EQ(mesh->GetLogicalData().m_PositionOffset[0], 4.0f);
  mesh->LogicUpdate(2.5f);
  EXPECT_EQ(mesh->GetLogicalData().m_OffsetEnd, -1.0f);
  mesh->GetDisplayPosition(2.5f, pos);
  EXPECT_EQ(pos[0], 10.0f);
}

// The mesh marks its writes, so the per-tick checksums keep its hash while
// nothing is written: after every kind of write the kept hash is the fresh
// one, and a check of every kept hash finds none stale. Setting a placement
// to the same bytes leaves no mark, but -0 over 0 (equal as numbers) must.
TEST(BaseMeshTest, TheTickSumsKeptHashFollowsEveryWriteToTheBlock) {
  BaseMeshTestLibrary lib;
  BaseMeshTestRef mesh;
  mesh->SetClipLibrary(lib.p);
  ASSERT_TRUE(mesh->MarksLogicalWrites());
  float fNow = 0.0f;
  const auto tick = [&] { mesh->LogicUpdate(fNow += 1.0f / 60.0f); };
  struct Step {
    const char* pszWhat;
    std::function<void()> write;
    int iTicks;  // logic updates after the write
  };
  const Step kSteps[] = {
      {"quiet", [] {}, 3},
      {"position", [&] { mesh->SetPosition(1.0f, 2.0f, 3.0f); }, 1},
      {"the same position", [&] { mesh->SetPosition(1.0f, 2.0f, 3.0f); }, 1},
      {"a zero position", [&] { mesh->SetPosition(0.0f, 0.0f, 0.0f); }, 0},
      {"a negative zero", [&] { mesh->SetPosition(-0.0f, 0.0f, 0.0f); }, 0},
      {"rotation and scale",
       [&] {
         mesh->SetRotation(0.0f, 0.0f, 1.5f);
         mesh->SetScale(2.0f, 2.0f, 1.0f);
       },
       1},
      {"colour", [&] { mesh->SetColour(0.5f, 0.25f, 1.0f, 1.0f); }, 1},
      {"hidden", [&] { mesh->SetVisible(false); }, 0},
      {"shown", [&] { mesh->SetVisible(true); }, 0},
      {"the override", [&] { mesh->SetUseOverridePosition(true); }, 0},
      {"an offset that fades", [&] { mesh->SetPositionOffset(4.0f, 8.0f, 0.05f); }, 6},
      {"a clip played once",
       [&] {
         mesh->PlayAnimation(2, 1.0f, false, false, 0.0f, 2, 0);
         mesh->RestartAnimation(2);
       },
       8},
      {"a looping clip",
       [&] {
         mesh->PlayAnimation(1, 1.0f, true, false, 0.0f, 0, 0);
         mesh->RestartAnimation(1);
       },
       40},
      {"its time, speed and direction",
       [&] {
         mesh->SetAnimationTime(0.25f, false, 1);
         mesh->SetAnimationSpeed(2.0f, 1);
         mesh->SetAnimationDirection(1, 1);
       },
       2},
      {"a paused clip", [&] { mesh->SetAnimationTime(0.1f, true, 1); }, 3},
      {"its mode to the phase",
       [&] {
         mesh->SetAnimationMode(1, 4);
         mesh->SetAnimationSpeed(1.0f, 1);
       },
       1},
      {"the phase", [&] { mesh->SetAnimationPhase(1.0f); }, 2},
      {"the same phase", [&] { mesh->SetAnimationPhase(1.0f); }, 1},
      {"stopped", [&] { mesh->StopAnimation(1); }, 2},
      {"cleared",
       [&] {
         mesh->ClearAnimation(false, 1);
         mesh->ForgetAnimation(2);
       },
       1},
      {"shader values",
       [&] {
         mesh->SetShaderFloat("Water", "Glow", 0.5f);
         mesh->SetShaderColour(2.0f, 0.5f, 0.0f, 1.0f);
       },
       1},
      {"all clips reset", [&] { mesh->ResetAnimations(); }, 1},
      {"named and layered",
       [&] {
         mesh->SetResourceName("crate");
         mesh->SetOwnerName("box");
         mesh->SetLayer("world");
       },
       1},
      {"a new instance asked for", [&] { mesh->RecreateMeshInstance(); }, 1},
  };
  uint32_t uTick = 0;
  for (const Step& step : kSteps) {
    step.write();
    for (int i = 0; i <= step.iTicks; ++i, ++uTick) {
      if (i > 0) tick();
      const uint32_t uFresh = TickSums::StateHash(uTick, mesh.p);
      EXPECT_EQ(TickSums::KeptStateHash(uTick, mesh.p), uFresh) << step.pszWhat << ", tick " << i;
      uint32_t uStale = 0;
      TickSums::KeptStateHash(uTick, mesh.p, true, &uStale);
      EXPECT_EQ(uStale, 0u) << step.pszWhat << ", tick " << i;
    }
  }
  EXPECT_EQ(std::signbit(mesh->GetLogicalData().m_Position[0]), true);
}

// A held clip writes the same values every tick, and so do its owner's
// setters of the same speed or time: only a byte that changes marks the
// mesh for the per-tick checksums, and its kept hash stays right.
TEST(BaseMeshTest, AHeldClipAndTheSameSettingsLeaveNoMark) {
  BaseMeshTestLibrary lib;
  BaseMeshTestRef mesh;
  mesh->SetClipLibrary(lib.p);
  float fNow = 0.0f;
  uint32_t uTick = 0;
  const auto read = [&](const char* pszWhat) {
    EXPECT_EQ(TickSums::KeptStateHash(uTick, mesh.p), TickSums::StateHash(uTick, mesh.p)) << pszWhat;
    uint32_t uStale = 0;
    TickSums::KeptStateHash(uTick, mesh.p, true, &uStale);
    EXPECT_EQ(uStale, 0u) << pszWhat;
    ++uTick;
  };
  struct Step {
    const char* pszWhat;
    std::function<void()> write;
    bool bMarks;
  };
  const auto tick = [&] { mesh->LogicUpdate(fNow += 1.0f / 60.0f); };
  const Step kSteps[] = {
      {"a looping clip",
       [&] {
         mesh->PlayAnimation(1, 1.0f, true, false, 0.0f, 0, 0);
         mesh->RestartAnimation(1);
       },
       true},
      {"its tick", tick, true},
      {"paused", [&] { mesh->SetAnimationTime(0.25f, true, 1); }, true},
      {"a paused tick", tick, false},
      {"another paused tick", tick, false},
      {"paused again at the same time", [&] { mesh->SetAnimationTime(0.25f, true, 1); }, false},
      {"the same speed", [&] { mesh->SetAnimationSpeed(0.0f, 1); }, false},
      {"the same mode and direction",
       [&] {
         mesh->SetAnimationMode(1, mesh->GetLogicalData().m_Mode[0]);
         mesh->SetAnimationDirection(1, 0);
       },
       false},
      {"a clip not playing", [&] { mesh->SetAnimationSpeed(3.0f, 2); }, false},
      {"the same visibility and override",
       [&] {
         mesh->SetVisible(mesh->GetLogicalData().m_Visible != 0);
         mesh->SetUseOverridePosition(mesh->GetLogicalData().m_UseOverride != 0);
       },
       false},
      {"shown the other way", [&] { mesh->SetVisible(mesh->GetLogicalData().m_Visible == 0); }, true},
      {"a speed again", [&] { mesh->SetAnimationSpeed(1.0f, 1); }, true},
      {"a moving tick", tick, true},
      {"led by the phase", [&] { mesh->SetAnimationMode(1, 4); }, true},
      {"the phase's first tick", tick, true},
      {"a tick of the phase standing still", tick, false},
      {"the phase moved", [&] { mesh->SetAnimationPhase(1.0f); }, true},
      {"its tick", tick, true},
      {"the phase standing still again", tick, false},
  };
  for (const Step& step : kSteps) {
    read(step.pszWhat);
    ASSERT_FALSE(mesh->IsLogicalDataMarked()) << step.pszWhat;
    step.write();
    EXPECT_EQ(mesh->IsLogicalDataMarked(), step.bMarks) << step.pszWhat;
  }
  read("the end");
}

TEST(BaseMeshTest, SnapshotsRoundTripAndRestoreNeverAltersTheBlock) {
  BaseMeshTestLibrary lib;
  BaseMeshTestRef a;
  a->SetClipLibrary(lib.p);
  a->SetResourceName("crate");
  a->SetLayer("world");
  a->SetPosition(1.0f, 2.0f, 3.0f);
  a->PlayAnimation(1, 1.0f, true, false, 0.0f, 0, 0);
  a->RestartAnimation(1);
  for (int t = 0; t < 7; ++t) a->LogicUpdate(t / 60.0f);
  std::vector<uint8_t> snap(a->GetDataSize());
  ASSERT_EQ(a->SaveData(snap.data()), snap.size());

  BaseMeshTestRef b;
  b->SetClipLibrary(lib.p);
  EXPECT_NE(b->GetDataChecksum(), a->GetDataChecksum());
  ASSERT_EQ(b->RestoreData(snap.data()), snap.size());
  EXPECT_EQ(b->GetDataChecksum(), a->GetDataChecksum());
  uint32_t uDiff = 0;
  std::vector<uint8_t> snapB(b->GetDataSize());
  b->SaveData(snapB.data());
  b->CompareData(snap.data(), snapB.data(), &uDiff, 0);
  EXPECT_EQ(uDiff, 0u);
  {
    QebAssertCapture asserts;
    const std::vector<uint8_t> before = BaseMeshTestBlock(b.p);
    b->PostRestoreSnapshot();
    EXPECT_EQ(BaseMeshTestBlock(b.p), before);
    EXPECT_EQ(asserts.Count(), 0u);
  }
  // The restored resource differs from the (absent) instance's.
  EXPECT_EQ(b->GetDirtyFlags() & 3u, 3u);
}

// The mesh keeps its last hash while its block stands still; whatever wrote
// the block (a setter, a tick, a restore, a restore of the same bytes), the
// checksum is the hash of the block as it is now.
TEST(BaseMeshTest, TheChecksumIsAlwaysTheHashOfTheBlockAsItIsNow) {
  BaseMeshTestLibrary lib;
  BaseMeshTestRef mesh, other;
  mesh->SetClipLibrary(lib.p);
  other->SetClipLibrary(lib.p);
  other->SetPosition(7.0f, 8.0f, 9.0f);
  other->SetResourceName("barrel");
  std::vector<uint8_t> otherSnap(other->GetDataSize());
  other->SaveData(otherSnap.data());
  std::vector<uint8_t> ownSnap;
  const std::pair<const char*, std::function<void()>> kWrites[] = {
      {"nothing", [] {}},
      {"nothing again", [] {}},
      {"a position", [&] { mesh->SetPosition(1.0f, 2.0f, 3.0f); }},
      {"a negative zero", [&] { mesh->SetPosition(-0.0f, 2.0f, 3.0f); }},
      {"a looping clip ticked",
       [&] {
         mesh->PlayAnimation(1, 1.0f, true, false, 0.0f, 0, 0);
         mesh->RestartAnimation(1);
         mesh->LogicUpdate(1.0f / 60.0f);
       }},
      {"saved",
       [&] {
         ownSnap.resize(mesh->GetDataSize());
         mesh->SaveData(ownSnap.data());
       }},
      {"another mesh's block restored", [&] { mesh->RestoreData(otherSnap.data()); }},
      {"its own block restored again", [&] { mesh->RestoreData(ownSnap.data()); }},
      {"one more tick", [&] { mesh->LogicUpdate(2.0f / 60.0f); }},
  };
  for (const auto& [pszWhat, write] : kWrites) {
    write();
    const std::vector<uint8_t> block = BaseMeshTestBlock(mesh.p);
    EXPECT_EQ(mesh->GetDataChecksum(), LogicalData::Checksum(block.data(), BaseMesh::kBlockSize)) << pszWhat;
  }
}

TEST(BaseMeshTest, BadBlocksFromOutsideAreRefusedWhole) {
  BaseMeshTestLibrary lib;
  BaseMeshTestRef good;
  good->SetClipLibrary(lib.p);
  good->SetResourceName("crate");
  std::vector<uint8_t> valid(good->GetDataSize());
  good->SaveData(valid.data());
  struct Case {
    const char* pszWhat;
    size_t uAt;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"id beyond the clip count", 100, {5, 0, 0, 0}},
      {"id below -1", 104, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"mode 5", 164, {5, 0, 0, 0}},
      {"direction 2", 180, {2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    std::vector<uint8_t> bad = valid;
    std::memcpy(bad.data() + c.uAt, c.bytes.data(), c.bytes.size());
    BaseMeshTestRef mesh;
    mesh->SetClipLibrary(lib.p);
    mesh->SetPosition(7.0f, 7.0f);
    const std::vector<uint8_t> before = BaseMeshTestBlock(mesh.p);
    QebAssertCapture asserts;
    EXPECT_EQ(mesh->RestoreData(bad.data()), bad.size());
    EXPECT_EQ(BaseMeshTestBlock(mesh.p), before);
  }
  // An unterminated text.
  std::vector<uint8_t> bad = valid;
  std::memset(bad.data() + 269, 'x', 64);
  BaseMeshTestRef mesh;
  QebAssertCapture asserts;
  mesh->RestoreData(bad.data());
  EXPECT_EQ(mesh->GetLogicalData().m_Layer[0], 0);
}

TEST(BaseMeshTest, DeferredSuspendCompletesWithoutAnInstance) {
  BaseMeshTestRef mesh;
  mesh->SetResourceName("crate");
  mesh->SetLayer("world");
  mesh->SetPosition(1.0f, 1.0f);
  mesh->Suspend();
  EXPECT_TRUE(mesh->IsReadyToSuspend());
  mesh->GraphicalUpdate(0.0f);
  EXPECT_EQ(mesh->GetDirtyFlags(), kBaseMeshDirty_None) << "pending flags are dropped while suspended";
}

}  // namespace

namespace {

// The job pool's step gives the same blocks with one worker and with four.
TEST(BaseMeshTest, JobsGiveTheSameBlocksWithOneAndFourWorkers) {
  BaseMeshTestLibrary lib;
  uint32_t auSums[2] = {};
  const uint32_t auWorkers[2] = {1, 4};
  for (int run = 0; run < 2; ++run) {
    GameJobPool::SetWorkerCount(auWorkers[run]);
    GameJobPool::InstallTickHook(true);
    std::vector<BaseMeshTestRef> meshes(16);
    std::vector<BaseMeshJob> jobs;
    for (size_t i = 0; i < meshes.size(); ++i) {
      meshes[i]->SetClipLibrary(lib.p);
      meshes[i]->PlayAnimation(static_cast<int32_t>(i % 5), 0.5f + 0.25f * float(i % 3), i % 2 == 0, false,
                               0.0f, static_cast<int32_t>(i % 3), 0);
      meshes[i]->RestartAnimation(static_cast<int32_t>(i % 5));
      jobs.emplace_back(meshes[i].p);
    }
    for (int t = 0; t < 90; ++t) {
      for (BaseMeshJob& job : jobs) job.Queue(t / 60.0f);
      GameJobPool::RunAll();
    }
    for (auto& m : meshes) auSums[run] = auSums[run] * 31u + m->GetDataChecksum();
    GameJobPool::InstallTickHook(false);
  }
  GameJobPool::SetWorkerCount(1);
  EXPECT_EQ(auSums[0], auSums[1]);
}

}  // namespace

namespace {

// A scripted run of three meshes: per-tick block checksums. Frames run the
// graphical update after every `uTicksPerFrame` ticks; suspension and
// resumption come from logic at fixed ticks.
// The meshes show `pszResource` in `pszLayer`; `onFrame` runs after each
// frame's graphical updates.
struct BaseMeshTestRunSetup {
  const char* pszResource = "crate";
  const char* pszLayer = "world";
  const char* pszShortClip = "jump";
  std::function<void()> onFrame;
};

std::vector<uint32_t> BaseMeshTestRun(uint32_t uTicksPerFrame, XAnimClipLibrary* pLibrary,
                                      const BaseMeshTestRunSetup& rSetup = BaseMeshTestRunSetup()) {
  std::vector<uint32_t> sums;
  BaseMeshTestRef meshes[3];
  for (int i = 0; i < 3; ++i) {
    meshes[i]->SetClipLibrary(pLibrary);
    meshes[i]->SetResourceName(rSetup.pszResource);
    meshes[i]->SetLayer(rSetup.pszLayer);
    meshes[i]->SetPosition(float(i), 2.0f);
  }
  for (uint32_t t = 0; t < 240; ++t) {
    const float fNow = float(t) / 60.0f;
    if (t == 10) {
      meshes[0]->PlayAnimation(1, 1.0f, true, false, 0.0f, 2, 0);
      meshes[0]->RestartAnimation(1);
      meshes[1]->PlayAnimationByName(rSetup.pszShortClip, 1.0f, false, false, 0.0f, 2, 0);
      meshes[1]->RestartAnimation(2);
      meshes[2]->PlayAnimation(0, 2.0f, false, false, 0.0f, 1, 0);
      meshes[2]->RestartAnimation(0);
    }
    if (t == 100) meshes[1]->Suspend();
    if (t == 150) meshes[1]->Resume();
    for (auto& m : meshes)
      if (!(m->GetFlags() & TaskObject::kSuspended)) m->LogicUpdate(fNow);
    uint32_t uSum = 0;
    for (auto& m : meshes) uSum = uSum * 31u + m->GetDataChecksum();
    sums.push_back(uSum);
    if ((t + 1) % uTicksPerFrame == 0) {
      for (auto& m : meshes) m->GraphicalUpdate(fNow);
      if (rSetup.onFrame) rSetup.onFrame();
    }
  }
  return sums;
}

TEST(BaseMeshTest, PerTickChecksumsDoNotDependOnFramesOrRuns) {
  BaseMeshTestLibrary lib;
  const std::vector<uint32_t> once = BaseMeshTestRun(1, lib.p);
  EXPECT_EQ(BaseMeshTestRun(1, lib.p), once);
  EXPECT_EQ(BaseMeshTestRun(3, lib.p), once);
  EXPECT_NE(once.front(), once.back());
}

}  // namespace

#include "game/effects/BaseParticleEffect.h"
#include "game/effects/EffectsMan.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XSActionMethods.h"
#include "tests/game/effects/EffectsTestSupport.h"
#include "tests/game/render/BaseMeshTestMesh.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

constexpr const char* kBaseMeshTestLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";

// A started manager with the game's mid-ground layer and the clip mesh
// under the name "Zarn".
struct BaseMeshTestManager {
  BaseMeshTestManager() {
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    scope.pGrm->SetMaxInstances(kRDT_Mesh, 4);
    scope.Start();
    auto* pLayer = new SceneLayer;
    pLayer->SetName(kBaseMeshTestLayer);
    scope.pScript->AddLayer(pLayer);
    scope.pScript->RenumberLayers();
    pMidGround = pLayer;
    pMesh = BaseMeshTestClipMesh("Zarn");
    scope.pGrm->RegisterDescriptor(pMesh);
  }
  uint32_t LayerCount() const { return pMidGround->GetGroup()->m_Children->GetElementCount(); }

  xrmtest::GrmTestScope scope;
  SceneLayer* pMidGround = nullptr;
  QebPtr<XMeshDescriptor> pMesh;
};

TEST(BaseMeshInstanceTest, TheCreaturesMeshIsMadeInItsLayerPlacedAndGivenBack) {
  QebAssertCapture asserts;  // outlives the manager: its shutdown checks too
  {
    BaseMeshTestManager m;
    BaseMeshTestRef mesh;
    mesh->SetResourceName("Zarn");
    mesh->SetLayer(kBaseMeshTestLayer);
    EXPECT_EQ(mesh->GetClipLibrary(), m.pMesh->FindGraphObject()) << "resolved from the loaded mesh";
    mesh->SetPosition(3.0f, 4.0f);
    mesh->SetVisible(true);
    const std::vector<uint8_t> before = BaseMeshTestBlock(mesh.p);
    mesh->GraphicalUpdate(0.0f);
    ASSERT_TRUE(mesh->HasMeshInstance());
    EXPECT_EQ(BaseMeshTestBlock(mesh.p), before) << "the graphical side never changes the block";
    EXPECT_EQ(mesh->GetDirtyFlags(), kBaseMeshDirty_None);
    auto* pInstance = static_cast<XMeshInstance*>(mesh->GetInstance());
    ASSERT_EQ(pInstance->GetResourceType(), kRDT_Mesh);
    EXPECT_EQ(m.LayerCount(), 1u);
    auto* pTransform = static_cast<XTransform*>(pInstance->GetRootGroup()->m_pCore);
    EXPECT_EQ(pTransform->m_Translate, (XVector3f{3.0f, 4.0f, 0.0f}));

    // Clip lengths: logic reads the descriptor's; the instance agrees.
    const int32_t iWalk = mesh->FindDescriptorAnimation("Walk");
    ASSERT_NE(iWalk, BaseMesh::kInvalidAnimID);
    EXPECT_FLOAT_EQ(mesh->GetDescriptorAnimationLength("Walk"), 1.5f);
    EXPECT_FLOAT_EQ(mesh->GetInstanceAnimationLength(iWalk), 1.5f);

    // The idle clip was started with the instance; the update pass poses it.
    const XVector3f& rLid = BaseMeshTestLidOf(pInstance);
    const int32_t iBase = mesh->GetAnimID("Base");
    EXPECT_EQ(mesh->GetIdleAnimation(), iBase);
    EXPECT_EQ(pInstance->GetAnimationWeight(static_cast<uint32_t>(iBase)), 1.0f);
    EXPECT_EQ(m.scope.pGrm->GetUpdateListSize(), 1u);
    m.scope.pGrm->UpdateSingleThreaded(1.0f / 60.0f);
    EXPECT_EQ(rLid.x, 2.0f);
    EXPECT_EQ(m.scope.pGrm->GetUpdateListSize(), 0u);  // nothing scheduled: it leaves the pass

    // A playing channel is posed at its logical time, frame after frame.
    mesh->PlayAnimation(iWalk, 1.0f, false, false, 0.0f, 2, 0);
    mesh->RestartAnimation(iWalk);
    for (int t = 0; t < 45; ++t) mesh->LogicUpdate(t / 60.0f);
    const std::vector<uint8_t> playing = BaseMeshTestBlock(mesh.p);
    mesh->GraphicalUpdate(0.0f);
    m.scope.pGrm->UpdateSingleThreaded(1.0f / 60.0f);
    EXPECT_EQ(BaseMeshTestBlock(mesh.p), playing) << "posing never changes the block";
    EXPECT_NEAR(rLid.y, 2.0f * mesh->GetAnimationTime(iWalk), 1e-5f);
    EXPECT_NEAR(mesh->GetAnimationTime(iWalk), 0.75f, 1e-5f);
    EXPECT_EQ(rLid.x, 2.0f);  // the idle clip still holds the other attribute

    // Stopped: the next push gives the clip weight 0.
    mesh->StopAnimation(iWalk);
    mesh->GraphicalUpdate(0.0f);
    EXPECT_EQ(mesh->GetStopListCount(), 0u);
    EXPECT_EQ(pInstance->GetAnimationWeight(static_cast<uint32_t>(iWalk)), 0.0f);
    mesh->ResetAnimations();
    mesh->GraphicalUpdate(0.0f);
    EXPECT_EQ(pInstance->GetAnimationWeight(static_cast<uint32_t>(iBase)), 0.0f);

    mesh->SetVisible(false);
    mesh->SetPosition(5.0f, 6.0f);
    mesh->GraphicalUpdate(0.0f);
    EXPECT_TRUE(pInstance->GetRootGroup()->HasObjectFlag(XGroup::kObjectFlagHidden));
    EXPECT_EQ(pTransform->m_Translate, (XVector3f{5.0f, 6.0f, 0.0f}));

    // A resource the bundles do not hold: nothing is made and the creation
    // waits.
    BaseMeshTestRef missing;
    missing->SetResourceName("NotLoaded");
    missing->SetLayer(kBaseMeshTestLayer);
    missing->GraphicalUpdate(0.0f);
    EXPECT_FALSE(missing->HasMeshInstance());
    EXPECT_TRUE(missing->GetDirtyFlags() & kBaseMeshDirty_Create);

    mesh->ReleaseGraphics();
    EXPECT_FALSE(mesh->HasMeshInstance());
    EXPECT_EQ(m.LayerCount(), 0u);
    m.scope.pGrm->FlushPendingFrees();
    EXPECT_EQ(XMeshDescriptor::GetPool().GetNumAllocatedInstances(), 0u);
  }
  EXPECT_FALSE(asserts.HasExpression("GetNumAllocatedInstances")) << "every pool is empty at shutdown";
  EXPECT_EQ(asserts.Count(), 0u);
}

// The drawn side's locator: the chain of groups found once follows the clip
// that moves the locator, frame after frame, where the logic's locator (the
// rest pose) stays; it agrees with the instance's own node lookup, and the
// effects' query gives the same point and the mesh's turn. A released
// instance leaves nothing to read.
TEST(BaseMeshInstanceTest, TheDrawnLocatorFollowsTheClipWhileLogicKeepsTheRestPose) {
  QebAssertCapture asserts;
  {
    BaseMeshTestManager m;
    BaseMeshTestRef mesh;
    mesh->SetResourceName("Zarn");
    mesh->SetLayer(kBaseMeshTestLayer);
    mesh->SetPosition(3.0f, 4.0f);
    mesh->SetRotation(0.0f, 0.0f, 1.5707964f);
    mesh->SetVisible(true);
    mesh->GraphicalUpdate(0.0f);
    ASSERT_TRUE(mesh->HasMeshInstance());
    auto* pInstance = static_cast<XMeshInstance*>(mesh->GetInstance());
    // Lid rests at the mesh's origin: logic finds it at the mesh's position.
    auto expectDrawnAt = [&](float fX, float fY, const char* pszWhen) {
      XMatrix43f drawn, engine;
      ASSERT_TRUE(mesh->GetLocatorTransform("Lid", drawn)) << pszWhen;
      ASSERT_GE(pInstance->GetNodeWorldMatrix("Lid", engine), 0) << pszWhen;
      EXPECT_NEAR(drawn.m41, fX, 1e-4f) << pszWhen;
      EXPECT_NEAR(drawn.m42, fY, 1e-4f) << pszWhen;
      EXPECT_NEAR(drawn.m41, engine.m41, 1e-4f) << pszWhen;
      EXPECT_NEAR(drawn.m42, engine.m42, 1e-4f) << pszWhen;
      EXPECT_NEAR(drawn.m43, engine.m43, 1e-4f) << pszWhen;
      float afAt[3], afAxisAngle[4];
      ASSERT_TRUE(BaseMesh::QueryEffectLocator(mesh.p, "Lid", afAt, afAxisAngle)) << pszWhen;
      EXPECT_NEAR(afAt[0], drawn.m41, 1e-5f) << pszWhen;
      EXPECT_NEAR(afAt[1], drawn.m42, 1e-5f) << pszWhen;
      EXPECT_NEAR(afAxisAngle[2] * afAxisAngle[3], 1.5707964f, 1e-4f) << pszWhen;
      // Logic's answer is the rest pose's, whatever the clip does.
      float afLogic[3];
      ASSERT_TRUE(mesh->GetLocatorPosition("Lid", afLogic));
      const float* pfAt = mesh->GetLogicalData().m_Position;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(afLogic[i], pfAt[i], 1e-5f) << pszWhen;
    };
    // The idle clip holds Lid's x at 2: turned a quarter, 2 up from (3, 4).
    m.scope.pGrm->UpdateSingleThreaded(1.0f / 60.0f);
    expectDrawnAt(3.0f, 6.0f, "idle");
    // The walk raises Lid's y by 2 a second: at 0.75 s it is 1.5 along the
    // turned y, that is 1.5 to the left.
    const int32_t iWalk = mesh->FindDescriptorAnimation("Walk");
    ASSERT_NE(iWalk, BaseMesh::kInvalidAnimID);
    mesh->PlayAnimation(iWalk, 1.0f, false, false, 0.0f, 2, 0);
    mesh->RestartAnimation(iWalk);
    for (int t = 0; t < 45; ++t) mesh->LogicUpdate(t / 60.0f);
    mesh->GraphicalUpdate(0.0f);
    m.scope.pGrm->UpdateSingleThreaded(1.0f / 60.0f);
    expectDrawnAt(1.5f, 6.0f, "walking");
    // Moved: the same chain, the new placement.
    mesh->SetPosition(10.0f, 0.0f);
    mesh->GraphicalUpdate(0.0f);
    expectDrawnAt(8.5f, 2.0f, "moved");

    float afAt[3], afAxisAngle[4];
    EXPECT_FALSE(BaseMesh::QueryEffectLocator(mesh.p, "NoSuchNode", afAt, afAxisAngle));
    EXPECT_TRUE(BaseMesh::QueryEffectLocator(mesh.p, "Lid", afAt, afAxisAngle));
    EXPECT_FALSE(BaseMesh::QueryEffectLocator(nullptr, "Lid", afAt, afAxisAngle));
    mesh->ReleaseGraphics();
    XMatrix43f after;
    EXPECT_FALSE(mesh->GetLocatorTransform("Lid", after));
    m.scope.pGrm->FlushPendingFrees();
  }
  EXPECT_EQ(asserts.Count(), 0u);
}

// An effect attached to a mesh's locator is drawn where the locator is as
// the mesh's instance is posed: its emitters follow the clip that moves the
// locator, frame after frame (the program installs the same query).
TEST(BaseMeshInstanceTest, AnEffectAttachedToALocatorFollowsTheClipThatMovesIt) {
  BaseMeshTestManager m;
  effectstest::ScopedLibrary library;
  effectstest::EffectsTree tree(effectstest::Catalogue{{"Smoke.txt", "File = smoke.xml\n"}});
  BaseParticleEffect::SetLocatorQuery(&BaseMesh::QueryEffectLocator);
  {
    BaseMeshTestRef mesh;
    mesh->SetResourceName("Zarn");
    mesh->SetLayer(kBaseMeshTestLayer);
    mesh->SetPosition(3.0f, 4.0f);
    mesh->SetVisible(true);
    mesh->GraphicalUpdate(0.0f);
    ASSERT_TRUE(mesh->HasMeshInstance());
    m.scope.pGrm->UpdateSingleThreaded(1.0f / 60.0f);

    EffectsMan& effects = tree.Effects();
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const int32_t h = effects.CreateParticleEffect("Smoke", 2, afWhite);
    effects.StartParticleEffect(h, true);
    effects.AttachToMesh(h, mesh.p, "Lid", 0.0f, false, false);
    tree.Tick(true);
    tree.Tick(true);
    ASSERT_EQ(library.m_Library.m_Emitters.size(), 1u);
    const effectstest::EmitterRecord& emitter = *library.m_Library.m_Emitters[0];
    // The idle clip holds Lid's x at 2.
    EXPECT_NEAR(emitter.m_Position[0], 5.0f, 1e-4f);
    EXPECT_NEAR(emitter.m_Position[1], 4.0f, 1e-4f);

    const int32_t iWalk = mesh->FindDescriptorAnimation("Walk");
    mesh->PlayAnimation(iWalk, 1.0f, false, false, 0.0f, 2, 0);
    mesh->RestartAnimation(iWalk);
    float fLastY = emitter.m_Position[1];
    for (int t = 0; t < 45; ++t) {
      mesh->LogicUpdate(t / 60.0f);
      if (t % 15 != 14) continue;
      mesh->GraphicalUpdate(0.0f);
      m.scope.pGrm->UpdateSingleThreaded(1.0f / 60.0f);
      tree.Tick(true);
      // The walk raises Lid's y by 2 a second of the clip.
      EXPECT_NEAR(emitter.m_Position[1], 4.0f + 2.0f * mesh->GetAnimationTime(iWalk), 1e-4f) << t;
      EXPECT_GT(emitter.m_Position[1], fLastY) << t;
      fLastY = emitter.m_Position[1];
    }
    EXPECT_NEAR(emitter.m_Position[1], 5.5f, 1e-4f);
    effects.DestroyParticleEffect(h);
    tree.Tick(true);
    mesh->ReleaseGraphics();
    m.scope.pGrm->FlushPendingFrees();
  }
  BaseParticleEffect::SetLocatorQuery(nullptr);
}

// A transform's turn as an axis and an angle, its scale left out: turns
// about each axis either way, a half turn and none come back as they went.
TEST(BaseMeshTest, ATransformsTurnComesBackAsItsAxisAndAngle) {
  struct Case {
    XVector3f vTurn;
    XVector3f vAxis;
    float fAngle;
  };
  const Case kCases[] = {
      {{0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 1.0f}, 0.5f},       {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}, 1.0f},
      {{1.2f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1.2f},       {{0.0f, -0.7f, 0.0f}, {0.0f, -1.0f, 0.0f}, 0.7f},
      {{0.0f, 0.0f, 3.1415927f}, {0.0f, 0.0f, 1.0f}, 3.1415927f}, {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.0f},
  };
  for (const Case& c : kCases) {
    XMatrix43f m;
    ASSERT_TRUE(QebComposeTransform(c.vTurn, kRotateOrderXYZ, XVector3f{2.0f, 3.0f, 0.5f}, XVector3f{1.0f, 2.0f, 3.0f},
                                    &m));
    float af[4];
    BaseMesh::RotationAxisAngle(m, af);
    EXPECT_NEAR(af[3], c.fAngle, 1e-3f) << c.vTurn.x << "," << c.vTurn.y << "," << c.vTurn.z;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(std::fabs(c.fAngle - 3.1415927f) < 1e-3f ? std::fabs(af[i]) : af[i], (&c.vAxis.x)[i], 1e-3f)
          << c.vTurn.x << "," << c.vTurn.y << "," << c.vTurn.z << " axis " << i;
  }
}

}  // namespace

namespace {

// Logic never depends on drawing: meshes whose instances are made, posed by
// the update pass and released give the same per-tick blocks as meshes that
// never get one.
TEST(BaseMeshInstanceTest, RunsWithAndWithoutInstancesGiveTheSameTickChecksums) {
  QebAssertCapture asserts;
  std::vector<uint32_t> drawn;
  XAnimClipLibrary* pLibrary = nullptr;
  uint32_t uInstanced = 0;
  {
    BaseMeshTestManager m;
    pLibrary = static_cast<XAnimClipLibrary*>(m.pMesh->FindGraphObject());
    ASSERT_NE(pLibrary, nullptr);
    pLibrary->AddRef();
    BaseMeshTestRunSetup setup;
    setup.pszResource = "Zarn";
    setup.pszLayer = kBaseMeshTestLayer;
    setup.pszShortClip = "Jump";
    setup.onFrame = [&m, &uInstanced] {
      m.scope.pGrm->Update(1.0f / 60.0f);
      if (m.LayerCount() > uInstanced) uInstanced = m.LayerCount();
    };
    drawn = BaseMeshTestRun(1, pLibrary, setup);
    m.scope.pGrm->FlushPendingFrees();
  }
  EXPECT_EQ(uInstanced, 3u) << "every mesh was drawn";
  ASSERT_EQ(XGraphicalResourceManager::c_pTheInstance, nullptr);
  BaseMeshTestRunSetup setup;
  setup.pszResource = "Zarn";
  setup.pszLayer = kBaseMeshTestLayer;
  setup.pszShortClip = "Jump";
  const std::vector<uint32_t> logicOnly = BaseMeshTestRun(1, pLibrary, setup);
  EXPECT_EQ(logicOnly, drawn);
  EXPECT_EQ(BaseMeshTestRun(3, pLibrary, setup), drawn);
  pLibrary->Release();
}

}  // namespace

#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSearchAction.h"

namespace {

// The live instance's uniform of the name, or null.
template <class T>
T* BaseMeshTestUniform(BaseMesh* pMesh, const char* pszName) {
  auto* pInstance = static_cast<XMeshInstance*>(pMesh->GetInstance());
  XContainer* p = pInstance != nullptr ? XSearchAction::FindNamed(pInstance->GetRootNode(), pszName) : nullptr;
  return p != nullptr && p->GetClass()->IsKindOf(&T::c_class) ? static_cast<T*>(p) : nullptr;
}

// The render states of the instance's "SkinShader" of the class.
std::vector<XContainer*> BaseMeshTestStates(BaseMesh* pMesh, const QebClass* pClass) {
  std::vector<XContainer*> out;
  auto* pInstance = static_cast<XMeshInstance*>(pMesh->GetInstance());
  auto* pShader = static_cast<XPsShaderInstance*>(XSearchAction::FindNamed(pInstance->GetRootNode(), "SkinShader"));
  if (pShader == nullptr) return out;
  for (uint32_t i = 0; i < XSListCount(pShader->m_ShaderAttributes); ++i)
    if (XContainer* p = XSListEntry(pShader->m_ShaderAttributes, i); p != nullptr && p->GetClass()->IsKindOf(pClass))
      out.push_back(p);
  return out;
}

// Shader controls reach the live instance: a constant found once by name
// and kept while the name's hash stays; one polygon offset per shader,
// changed in place by a second call; the recorded float or colour binding
// applied again after a restore, which leaves the block as it came.
TEST(BaseMeshInstanceTest, ShaderControlsReachTheInstanceAndARestoreBindsTheParameterAgain) {
  QebAssertCapture asserts;
  {
    BaseMeshTestManager m;
    QebPtr<XMeshDescriptor> pShaded = BaseMeshTestClipMesh("Shaded", nullptr, true);
    m.scope.pGrm->RegisterDescriptor(pShaded);
    BaseMeshTestRef mesh;
    // Without an instance nothing is reached (and nothing breaks).
    mesh->SetShaderConstant("Team", 1);
    mesh->SetPolygonOffset(1.0f, 1.0f);
    mesh->DisableFaceCulling();
    mesh->SetResourceName("Shaded");
    mesh->SetLayer(kBaseMeshTestLayer);
    mesh->GraphicalUpdate(0.0f);
    ASSERT_TRUE(mesh->HasMeshInstance());

    auto* pTeam = BaseMeshTestUniform<XUniformFloat>(mesh.p, "Team");
    ASSERT_NE(pTeam, nullptr);
    mesh->SetShaderConstant("Team", 3);
    EXPECT_EQ(pTeam->m_Value, 3.0f);
    // The cache holds the constant while the name's hash stays: the same
    // uniform is written though its name no longer matches.
    pTeam->m_Name = "Renamed";
    mesh->SetShaderConstant("Team", 5);
    EXPECT_EQ(pTeam->m_Value, 5.0f);
    // Another name searches again; back to the first name searches again
    // and finds nothing now.
    mesh->SetShaderConstant("Glow", 7);
    EXPECT_EQ(BaseMeshTestUniform<XUniformFloat>(mesh.p, "Glow")->m_Value, 7.0f);
    mesh->SetShaderConstant("Team", 9);
    EXPECT_EQ(pTeam->m_Value, 5.0f);
    pTeam->m_Name = "Team";

    // One polygon offset per shader: made, then changed in place.
    EXPECT_TRUE(BaseMeshTestStates(mesh.p, &XPolygonOffset::c_class).empty());
    mesh->SetPolygonOffset(2.0f, 3.0f);
    std::vector<XContainer*> offsets = BaseMeshTestStates(mesh.p, &XPolygonOffset::c_class);
    ASSERT_EQ(offsets.size(), 1u);
    auto* pOffset = static_cast<XPolygonOffset*>(offsets[0]);
    EXPECT_EQ(pOffset->m_ZOffset, 2.0f);
    EXPECT_EQ(pOffset->m_ZSlopeScale, 3.0f);
    pOffset->ClearChanged();
    mesh->SetPolygonOffset(-4.0f, 0.5f);
    offsets = BaseMeshTestStates(mesh.p, &XPolygonOffset::c_class);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0], pOffset);
    EXPECT_EQ(pOffset->m_ZOffset, -4.0f);
    EXPECT_EQ(pOffset->m_ZSlopeScale, 0.5f);
    EXPECT_TRUE(pOffset->IsChanged());
    // Not a flip-book: culling stays as the shader has it.
    mesh->DisableFaceCulling();
    EXPECT_TRUE(BaseMeshTestStates(mesh.p, &XCullFace::c_class).empty());

    // The float parameter, then a restore of the block that recorded it.
    mesh->SetShaderFloat("SkinShader", "Glow", 0.25f);
    auto* pGlow = BaseMeshTestUniform<XUniformFloat>(mesh.p, "Glow");
    EXPECT_EQ(pGlow->m_Value, 0.25f);
    std::vector<uint8_t> saved(mesh->GetDataSize());
    mesh->SaveData(saved.data());
    pGlow->SetValue(0.0f);
    mesh->RestoreData(saved.data());
    mesh->PostRestoreSnapshot();
    EXPECT_EQ(pGlow->m_Value, 0.25f) << "the restore writes the recorded float again";

    // The colour binding: the restored block re-binds and writes its colour.
    mesh->BindShaderColour("SkinShader", "Tint");
    mesh->SetShaderColour(2.0f, 0.5f, -1.0f, 3.0f);
    auto* pTint = BaseMeshTestUniform<XUniformVector4f>(mesh.p, "Tint");
    EXPECT_EQ(pTint->m_Value, (XVector4f{1.0f, 0.5f, 0.0f, 3.0f}));
    mesh->SaveData(saved.data());
    const std::vector<uint8_t> block = BaseMeshTestBlock(mesh.p);
    const float afBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    pTint->SetValue(afBlack);
    mesh->RestoreData(saved.data());
    mesh->PostRestoreSnapshot();
    EXPECT_EQ(pTint->m_Value, (XVector4f{1.0f, 0.5f, 0.0f, 3.0f}));
    EXPECT_EQ(BaseMeshTestBlock(mesh.p), block);
    // The kept binding still takes new colours.
    mesh->SetShaderColour(0.25f, 0.25f, 0.25f, 1.0f);
    EXPECT_EQ(pTint->m_Value, (XVector4f{0.25f, 0.25f, 0.25f, 1.0f}));

    mesh->ReleaseGraphics();
    m.scope.pGrm->FlushPendingFrees();
  }
  EXPECT_FALSE(asserts.HasExpression("Logical data has changed within a PostRestoreSnapshot"));
  EXPECT_FALSE(asserts.HasExpression("pParam"));
  EXPECT_EQ(asserts.Count(), 0u);
}

}  // namespace
