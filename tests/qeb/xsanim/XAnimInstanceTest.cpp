// The animation instance: binding attributes below a root, the active clip
// table, blending with the normalise and maximum flags, batched field
// writes and the last-key pose.
#include <gtest/gtest.h>

#include <cstring>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xsanim/XAnimInstance.h"
#include "tests/qeb/xsanim/XSAnimTestRig.h"

namespace {

using namespace xsanimtest;

constexpr uint16_t kCore = XAnimInstance::kTarget_GroupCore;

struct InstanceRig {
  explicit InstanceRig(XAnimClipLibrary* pLib) : pLibrary(pLib) {
    pInstance = NewObject<XAnimInstance>();
    pInstance->SetClipLibrary(pLibrary);
  }
  ~InstanceRig() {
    pInstance->Release();
    static_cast<IXAnimClipLibrary*>(pLibrary)->Release();
  }
  XVector3f& At() const { return scene.pTransform->m_Translate; }

  Scene scene;
  XAnimClipLibrary* pLibrary;
  XAnimInstance* pInstance = nullptr;
};

TEST(XAnimInstanceTest, BlendsWithNormaliseAndMaximumFlags) {
  const uint8_t f = TranslateField();
  // x normalised, y summed, z the maximum.
  InstanceRig rig(NewLibrary({{"Arm", f, 0, kCore | XAnimInstance::kTarget_Normalise},
                              {"Arm", f, 1, kCore},
                              {"Arm", f, 2, kCore | XAnimInstance::kTarget_Maximum}},
                             {{"A", 1.0f, {{0, Flat(2)}, {1, Flat(2)}, {2, Flat(-3)}}},
                              {"B", 1.0f, {{0, Flat(4)}, {1, Flat(4)}, {2, Flat(-1)}}}}));
  ASSERT_EQ(rig.pInstance->Bind(rig.scene.pRoot), 0);
  EXPECT_EQ(rig.pInstance->GetRoot(), rig.scene.pRoot);
  EXPECT_EQ(rig.pInstance->GetAttributeTarget(0), rig.scene.pTransform);
  // Bound targets are marked: bit 3 set, bit 0 clear.
  EXPECT_EQ(rig.scene.pTransform->GetObjectFlags() & 0x09, 0x08);

  struct Case {
    float wA, wB, x, y, z;
  };
  for (const Case& c : {Case{0.5f, 0.5f, 3.0f, 3.0f, 0.0f}, Case{0.25f, 0.25f, 3.0f, 1.5f, 0.0f},
                        Case{1.0f, 0.0f, 2.0f, 2.0f, 0.0f}}) {
    rig.pInstance->SetClipWeight(0, c.wA);
    rig.pInstance->SetClipWeight(1, c.wB);
    ASSERT_EQ(rig.pInstance->Evaluate(), 0);
    EXPECT_FLOAT_EQ(rig.At().x, c.x) << c.wA << "/" << c.wB;
    EXPECT_FLOAT_EQ(rig.At().y, c.y) << c.wA << "/" << c.wB;
    EXPECT_FLOAT_EQ(rig.At().z, c.z) << c.wA << "/" << c.wB;
  }
}

TEST(XAnimInstanceTest, OnlyContributedComponentsAreWrittenAndClipTimesFollowTheInstance) {
  const uint8_t f = TranslateField();
  // Clip "Move" drives x and z (one write, mask 0x5); y is never touched.
  InstanceRig rig(NewLibrary({{"Arm", f, 0, kCore}, {"Arm", f, 2, kCore}},
                             {{"Move", 1.0f, {{0, Line(0, 10)}, {1, Line(5, 6)}}}, {"Still", 1.0f, {}}}));
  rig.At() = XVector3f{7.0f, 8.0f, 9.0f};
  EXPECT_EQ(rig.pInstance->Evaluate(), E_FAIL);  // nothing bound yet
  EXPECT_FLOAT_EQ(rig.At().x, 7.0f);
  ASSERT_EQ(rig.pInstance->Bind(rig.scene.pRoot), 0);

  rig.pInstance->SetClipWeight(1, 1.0f);  // contributes nothing
  rig.pInstance->Evaluate();
  EXPECT_FLOAT_EQ(rig.At().x, 7.0f);

  rig.pInstance->SetClipWeight(0, 1.0f);
  rig.pInstance->SetClipTime(0, 0.25f, 0.5f);  // clip time = 0.5 t + 0.25
  rig.pInstance->SetTime(0.5f);
  rig.pInstance->Evaluate();
  EXPECT_FLOAT_EQ(rig.At().x, 5.0f);
  EXPECT_FLOAT_EQ(rig.At().y, 8.0f);
  EXPECT_FLOAT_EQ(rig.At().z, 5.5f);

  // The last-key pose of one clip, whatever the time.
  rig.pInstance->SetTime(0.0f);
  ASSERT_EQ(rig.pInstance->EvaluateClipEnd(0), 0);
  EXPECT_FLOAT_EQ(rig.At().x, 10.0f);
  EXPECT_FLOAT_EQ(rig.At().z, 6.0f);
  EXPECT_FLOAT_EQ(rig.pInstance->GetClipState(0)->fWeight, 1.0f);  // the weight is given back
}

// An instance answers a clip held at one time from its last frame, and a
// moving clip from the segment it kept: frame after frame the pose is, bit
// for bit, what a fresh instance poses at the same times and weights.
TEST(XAnimInstanceTest, HeldAndMovingClipsPoseAsAFreshInstanceDoes) {
  const uint8_t f = TranslateField();
  auto library = [&] {
    return NewLibrary({{"Arm", f, 0, kCore}, {"Arm", f, 1, kCore | XAnimInstance::kTarget_Normalise}},
                      {{"Moving", 1.0f, {{0, Line(0, 10)}, {1, Line(3, -3)}}},
                       {"Held", 1.0f, {{0, Line(-2, 6)}, {1, Line(1, 5)}}}});
  };
  InstanceRig rig(library());
  ASSERT_EQ(rig.pInstance->Bind(rig.scene.pRoot), 0);
  rig.pInstance->SetClipWeight(0, 0.7f);
  rig.pInstance->SetClipWeight(1, 0.3f);
  auto bits = [](float v) {
    uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return u;
  };
  // The held clip stays at 0.3, then jumps to 0.9 and stays there; the
  // moving clip steps on, then stands, then steps back.
  for (int i = 0; i < 90; ++i) {
    const float fMoving = i < 30 ? i / 60.0f : i < 60 ? 0.5f : (90 - i) / 60.0f;
    const float fHeld = i < 45 ? 0.3f : 0.9f;
    rig.pInstance->SetClipTime(0, fMoving, 0.0f);
    rig.pInstance->SetClipTime(1, fHeld, 0.0f);
    ASSERT_EQ(rig.pInstance->Evaluate(), 0);
    const XVector3f pose = rig.At();
    InstanceRig fresh(library());
    ASSERT_EQ(fresh.pInstance->Bind(fresh.scene.pRoot), 0);
    fresh.pInstance->SetClipWeight(0, 0.7f);
    fresh.pInstance->SetClipWeight(1, 0.3f);
    fresh.pInstance->SetClipTime(0, fMoving, 0.0f);
    fresh.pInstance->SetClipTime(1, fHeld, 0.0f);
    ASSERT_EQ(fresh.pInstance->Evaluate(), 0);
    EXPECT_EQ(bits(pose.x), bits(fresh.At().x)) << "frame " << i;
    EXPECT_EQ(bits(pose.y), bits(fresh.At().y)) << "frame " << i;
  }
}

TEST(XAnimInstanceTest, ActiveClipTableHoldsSixteen) {
  const uint8_t f = TranslateField();
  std::vector<ClipSpec> clips;
  static const char* const kNames[] = {"c00", "c01", "c02", "c03", "c04", "c05", "c06", "c07", "c08",
                                       "c09", "c10", "c11", "c12", "c13", "c14", "c15", "c16"};
  for (const char* pszName : kNames) clips.push_back({pszName, 1.0f, {{0, Flat(1)}}});
  InstanceRig rig(NewLibrary({{"Arm", f, 0, kCore}}, clips));
  ASSERT_EQ(rig.pInstance->Bind(rig.scene.pRoot), 0);

  rig.pInstance->SetClipWeight(3, 0.5f);
  rig.pInstance->SetClipWeight(3, 0.5f);
  EXPECT_EQ(rig.pInstance->GetActiveClipCount(), 1u);
  rig.pInstance->SetClipWeight(3, 0.0f);
  EXPECT_EQ(rig.pInstance->GetActiveClipCount(), 0u);

  for (uint32_t c = 0; c < 16; ++c) rig.pInstance->SetClipWeight(c, 1.0f / 16.0f);
  {
    QebAssertCapture asserts;
    rig.pInstance->SetClipWeight(16, 1.0f);
    EXPECT_TRUE(asserts.HasExpression("i<MAX_ACTIVE_CLIPS"));
  }
  EXPECT_EQ(rig.pInstance->GetActiveClipCount(), 16u);
  EXPECT_FLOAT_EQ(rig.pInstance->GetClipState(16)->fWeight, 1.0f);  // stored, not blended
  rig.pInstance->Evaluate();
  EXPECT_FLOAT_EQ(rig.At().x, 1.0f);
}

TEST(XAnimInstanceTest, BindFailsOnMissingNodesAndFields) {
  const uint8_t f = TranslateField();
  struct Case {
    XAnimAttribute attribute;
    HRESULT hExpected;
  };
  const Case cases[] = {
      {{"Root|Arm", f, 1, kCore}, 0},
      {{"Nobody", f, 0, kCore}, E_FAIL},
      {{"Arm", 60, 0, kCore}, E_FAIL},                            // no such field on a transform
      {{"Arm", f, 0, XAnimInstance::kTarget_ColourSet}, E_FAIL},  // a group has no geometry
  };
  for (const Case& c : cases) {
    InstanceRig rig(NewLibrary({c.attribute}, {{"A", 1.0f, {{0, Flat(4)}}}}));
    EXPECT_EQ(rig.pInstance->Bind(rig.scene.pRoot), c.hExpected) << c.attribute.path.c_str();
    if (c.hExpected == 0) {
      rig.pInstance->SetClipWeight(0, 1.0f);
      rig.pInstance->Evaluate();
      EXPECT_FLOAT_EQ(rig.At().y, 4.0f);
    }
  }
  // Without a library nothing binds.
  XAnimInstance* p = NewObject<XAnimInstance>();
  Scene scene;
  EXPECT_EQ(p->Bind(scene.pRoot), E_FAIL);
  EXPECT_EQ(p->BindDirect(scene.pTransform), E_FAIL);
  p->Release();
}

}  // namespace
