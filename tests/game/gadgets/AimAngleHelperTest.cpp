// The aim helper: aiming by style and speed, wedges and loop styles, facing
// mirroring, the start value, bad aim data, and its snapshot block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/FuseTimeHelper.h"
#include "game/gadgets/GadgetParams.h"
#include "game/tasktree/TickSums.h"
#include "qeb/qebscript/Datum.h"

namespace {

using gadgettest::GadgetManFixture;
using namespace GadgetInputEvents;

// One entry of the Wedges table, with both ends in degrees. The defaults let a test write just
// {0.0f, 90.0f} and name a direction or animation only where it matters.
struct AimAngleHelperTestWedge {
  float m_fMin, m_fMax;
  const char* m_pszDir = "MinToMax";
  const char* m_pszAnim = "Aim";
};

// Writes a gadget script around the given aim settings. Style, loop style and Dir go in as bare
// words, so an unknown word reaches the helper's own parsing; numbers go through std::to_string
// and keep six decimals.
std::string AimAngleHelperTestText(const char* pszStyle, const char* pszLoop, float fSpeed, float fAccel,
                                   const std::vector<AimAngleHelperTestWedge>& wedges) {
  std::string text = "Gadget = {\n AimAngleHelper = {\n";
  text += std::string("  Style = ") + pszStyle + "; LoopStyle = " + pszLoop + ";\n";
  text += "  Speed = " + std::to_string(fSpeed) + "; AccelerationTime = " + std::to_string(fAccel) + ";\n";
  text += "  UseFacing = true; ShowReticle = false;\n  AnimAngles = { Min = -180; Max = 180; }\n  Wedges = {\n";
  for (size_t i = 0; i < wedges.size(); ++i) {
    const AimAngleHelperTestWedge& w = wedges[i];
    // Wedges are named W0, W1 and so on by their index, which keeps the names distinct. The same
    // index is the whole part of an aim value.
    text += "   W" + std::to_string(i) + " = { Dir = " + w.m_pszDir + "; Min = " + std::to_string(w.m_fMin) +
            "; Max = " + std::to_string(w.m_fMax) + "; Anim = \"" + w.m_pszAnim + "\"; }\n";
  }
  text += "  }\n }\n}\n";
  return text;
}

// Runs the tests against the gadget manager's own aim helper, fed from script text instead of a
// data file. Reported errors are collected in m_Asserts, so bad data can be tested without ending
// the run.
class AimAngleHelperFixture : public GadgetManFixture {
 protected:
  AimAngleHelper& Helper() { return *m_pMan->GetAimAngleHelper(); }
  // Parses the settings and selects them with fStart as the remembered aim value. In an aim value
  // the whole part is the wedge and the fraction runs from 0 at its start to 0.5 at its end: with
  // wedges -90 to 0 and 0 to 90, 1.25 is halfway through the second, 45 degrees.
  void SelectAim(const char* pszStyle, const char* pszLoop, float fSpeed, float fAccel,
                 const std::vector<AimAngleHelperTestWedge>& wedges, float fStart) {
    const std::string text = AimAngleHelperTestText(pszStyle, pszLoop, fSpeed, fAccel, wedges);
    // The datum stays in a member, so it is still alive after Select has been handed a plain
    // pointer to it. A failed ASSERT here leaves only this function, and the calling test runs on.
    m_pDatum = QebScript::Datum::Parse("Gadget.txt", text.data(), text.data() + text.size());
    ASSERT_TRUE(m_pDatum);
    Helper().Select(m_pDatum.Get(), fStart);
  }
  // One tick of aiming by an owner that may aim, facing right.
  void Tick(int32_t iFacing = 1) {
    // Fresh params for each tick mean that flags and states read from m_LastParams come from the
    // last tick alone. Owner flag 15 is what lets the aim move; without it ProcessAimInput leaves
    // the angle as it was.
    GadgetParams params;
    params.m_OwnerFlags.Set(15, true);
    params.m_Input.m_Facing = iFacing;
    Helper().ProcessAimInput(params);
    m_LastParams = params;
  }
  // The aim for facing 1 (right), where the angle has the same sign as the wedge data.
  float Angle() { return Helper().GetAimVector(1, nullptr); }
  QebPtr<QebScript::Datum> m_pDatum;
  GadgetParams m_LastParams;
};

TEST_F(AimAngleHelperFixture, PressMovesBySpeedPerTickAndAnAnalogDeflectionByItsShare) {
  // Pins the size of the helper's data. The bad block test further down writes at fixed byte
  // offsets, so a change of layout has to be followed there too.
  EXPECT_EQ(AimAngleHelper::kOwnDataSize, 388u);
  SelectAim("Press", "None", 1.5f, 0.0f, {{0.0f, 90.0f}}, 0.0f);
  EXPECT_FLOAT_EQ(Angle(), 0.0f);
  gadgettest::Send(kPositive, "ZarnUp", 1.0f);
  // One event is enough for ten ticks, because the input keeps its value until another event
  // changes it: 10 x 1.5 = 15 degrees.
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_NEAR(Angle(), 15.0f, 1e-3f);
  EXPECT_TRUE(m_LastParams.m_RequestFlags.Get(21));
  EXPECT_EQ(m_LastParams.m_OutState, 6);
  EXPECT_TRUE(m_LastParams.m_InputFlags.Get(GadgetParams::kInput_Aiming));
  gadgettest::Send(kPositive, "ZarnUp", 0.5f);
  for (int i = 0; i < 10; ++i) Tick();
  // Half a deflection gives half the speed: 15 + 10 x 0.5 x 1.5 = 22.5 degrees.
  EXPECT_NEAR(Angle(), 22.5f, 1e-3f);
  // Down moves back; the wedge's end stops it with no loop style.
  gadgettest::Send(kZero, "ZarnUp", 0.0f);
  gadgettest::Send(kPositive, "ZarnDown", 1.0f);
  // A hundred ticks would go 150 degrees down from 22.5, so the aim meets the wedge's start at 0
  // long before they end.
  for (int i = 0; i < 100; ++i) Tick();
  EXPECT_FLOAT_EQ(Angle(), 0.0f);
  // An owner that may not aim does not move it.
  gadgettest::Send(kZero, "ZarnDown", 0.0f);
  gadgettest::Send(kPositive, "ZarnUp", 1.0f);
  // These params lack owner flag 15. Up is held, so only the missing flag can keep the aim at 0.
  GadgetParams still;
  Helper().ProcessAimInput(still);
  EXPECT_FLOAT_EQ(Angle(), 0.0f);
  EXPECT_FALSE(still.m_RequestFlags.Get(21));
}

TEST_F(AimAngleHelperFixture, AccelerationGrowsTheSpeedByAThirtiethOfTheStepCappedBySpeed) {
  SelectAim("Press", "None", 1.5f, 0.5f, {{0.0f, 90.0f}}, 0.0f);
  gadgettest::Send(kPositive, "ZarnUp", 1.0f);
  // The step is the Speed as a share of the wedge's 90 degrees, about 0.0167. The first tick
  // reaches a thirtieth of it, about 0.00056, and the second twice that.
  const float fStep = 1.5f / 90.0f;
  Tick();
  EXPECT_NEAR(Helper().GetData().m_CurrentSpeed, fStep / 30.0f, 1e-7f);
  Tick();
  EXPECT_NEAR(Helper().GetData().m_CurrentSpeed, 2.0f * fStep / 30.0f, 1e-7f);
  // With the two ticks above this makes 42, so the speed has grown to about 42/30 = 1.4 steps.
  for (int i = 0; i < 40; ++i) Tick();
  // Past the step: the cap is the Speed value, not the step.
  EXPECT_GT(Helper().GetData().m_CurrentSpeed, fStep);
  // Release drops the speed to zero in one tick instead of slowing down, so the next press builds
  // up from rest.
  gadgettest::Send(kZero, "ZarnUp", 0.0f);
  Tick();
  EXPECT_EQ(Helper().GetData().m_CurrentSpeed, 0.0f);
}

TEST_F(AimAngleHelperFixture, OnPressMovesOncePerPressAndClickOnRelease) {
  SelectAim("OnPress", "None", 10.0f, 0.0f, {{0.0f, 90.0f}}, 0.0f);
  gadgettest::Send(kPositive, "ZarnUp", 1.0f);
  // Five ticks with the input held give one move of 10 degrees, not five. The second move needs a
  // release and a new press.
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_NEAR(Angle(), 10.0f, 1e-3f);
  gadgettest::Send(kZero, "ZarnUp", 0.0f);
  Tick();
  gadgettest::Send(kPositive, "ZarnUp", 1.0f);
  Tick();
  EXPECT_NEAR(Angle(), 20.0f, 1e-3f);

  // Selecting again puts the aim back to 0 for the second style. Here the press itself moves
  // nothing, and the kLeftPositive event sent on release makes the move.
  SelectAim("Click", "None", 10.0f, 0.0f, {{0.0f, 90.0f}}, 0.0f);
  gadgettest::Send(kPositive, "ZarnUp", 1.0f);
  Tick();
  EXPECT_FLOAT_EQ(Angle(), 0.0f);
  gadgettest::Send(kLeftPositive, "ZarnUp", 0.0f);
  Tick();
  EXPECT_NEAR(Angle(), 10.0f, 1e-3f);
  Tick();  // the edge was used up
  EXPECT_NEAR(Angle(), 10.0f, 1e-3f);
}

TEST_F(AimAngleHelperFixture, LoopStylesDecideWhatHappensPastAWedgesEnd) {
  const std::vector<AimAngleHelperTestWedge> three = {{-90.0f, -30.0f}, {-30.0f, 30.0f}, {30.0f, 90.0f}};
  // Wanted values after one push past the end of the last wedge: Cycle goes on to the start of
  // wedge 0, Loop returns to the start of the same wedge (2.0), and None stays at its end (2.5).
  const struct {
    const char* m_pszLoop;
    float m_fWantValue;
  } kCases[] = {{"Cycle", 0.0f}, {"Loop", 2.0f}, {"None", 2.5f}};
  for (const auto& c : kCases) {
    // Start at the top of wedge 2 and push on.
    SelectAim("Press", c.m_pszLoop, 6.0f, 0.0f, three, 2.5f);
    // Guards the start point. Wedge 2 is 60 degrees wide, ten whole steps of 6, so snapping to the
    // speed grid leaves the aim on the very end.
    ASSERT_FLOAT_EQ(Helper().GetAimValue(), 2.5f) << c.m_pszLoop;
    // Sets the input's value directly, without an event.
    Helper().SetInputValue(0, 1.0f);
    Tick();
    EXPECT_FLOAT_EQ(Helper().GetAimValue(), c.m_fWantValue) << c.m_pszLoop;
  }
}

TEST_F(AimAngleHelperFixture, SelectStartsInsideTheRememberedWedgeSnappedToTheSpeedGrid) {
  const std::vector<AimAngleHelperTestWedge> two = {{-90.0f, 0.0f}, {0.0f, 90.0f}};
  // With Speed 0 there is no grid to snap to, so the halfway point is kept as it is.
  SelectAim("Press", "None", 0.0f, 0.0f, two, 1.25f);
  EXPECT_FLOAT_EQ(Angle(), 45.0f);
  // Steps of 10 degrees cannot hit 45, and the start snaps down to 40.
  SelectAim("Press", "None", 10.0f, 0.0f, two, 1.25f);
  EXPECT_FLOAT_EQ(Angle(), 40.0f);
  // A value beyond the wedges is reported and starts in the last wedge.
  SelectAim("Press", "None", 0.0f, 0.0f, two, 5.0f);
  EXPECT_TRUE(m_Asserts.HasExpression("Whole < m_Ld.m_Limit"));
  EXPECT_FLOAT_EQ(Angle(), 0.0f);
}

TEST_F(AimAngleHelperFixture, FacingMirrorsTheAimAndAddingNeverCrossesTheVertical) {
  SelectAim("Press", "None", 0.0f, 0.0f, {{-90.0f, 0.0f}, {0.0f, 90.0f}}, 0.0f);
  // An aim set for facing 0 is the mirror image of the one for facing 1: -60 on one side reads as
  // 60 on the other.
  Helper().SetAimAngle(0, -60.0f);
  EXPECT_NEAR(Helper().GetAimVector(1, nullptr), 60.0f, 1e-3f);
  EXPECT_NEAR(Helper().GetAimVector(0, nullptr), -60.0f, 1e-3f);
  Helper().SetAngleOffset(12.0f);
  // Facing 2 gives the angle offset alone, whatever the aim: 12, not 72.
  EXPECT_FLOAT_EQ(Helper().GetAimVector(2, nullptr), 12.0f);
  Helper().SetAngleOffset(0.0f);
  XVector2f v{0.0f, 0.0f};
  Helper().GetAimVector(1, &v);
  // Angles are measured from the vertical, so x is the sine and y the cosine: 60 degrees gives
  // about (0.866, 0.5).
  EXPECT_NEAR(v.x, std::sin(60.0f * 3.14159265f / 180.0f), 2e-3f);
  EXPECT_NEAR(v.y, std::cos(60.0f * 3.14159265f / 180.0f), 2e-3f);
  // 60 + 100 stops at 90.
  Helper().AddAimAngle(1, 100.0f);
  EXPECT_NEAR(Helper().GetAimVector(1, nullptr), 90.0f, 1e-3f);
  // 90 - 500 stops at 0, the vertical, although the first wedge reaches down to -90.
  Helper().AddAimAngle(1, -500.0f);
  EXPECT_NEAR(Helper().GetAimVector(1, nullptr), 0.0f, 1e-3f);
}

TEST_F(AimAngleHelperFixture, BadAimDataIsReportedAndCutAndNeverLoopsForever) {
  // Nine wedges are more than the block holds, and the first one's name is too long as well. Both
  // are reported, and the data is cut to fit instead of being refused.
  std::vector<AimAngleHelperTestWedge> nine(9, AimAngleHelperTestWedge{0.0f, 10.0f});
  nine[0].m_pszAnim = "AVeryLongAnimationNameIndeed";
  SelectAim("Press", "None", 0.0f, 0.0f, nine, 0.0f);
  EXPECT_TRUE(m_Asserts.HasExpression("m_Ld.m_Limit <= kWedge_Max"));
  EXPECT_TRUE(m_Asserts.HasExpression("QebStrlen(Anim) + 1 <= kAnimName_Limit"));
  EXPECT_EQ(Helper().GetData().m_WedgeCount, AimAngleHelper::kWedge_Max);
  // Of the name's 28 letters 19 are left, which fill 20 bytes with the terminator.
  EXPECT_STREQ(Helper().GetData().m_Wedges[0].m_Anim, "AVeryLongAnimationN");

  SelectAim("Press", "None", 0.0f, 0.0f, {{0.0f, 90.0f}}, 0.5f);
  const float fBefore = Helper().GetAimValue();
  // Infinity less 360 is still infinity, so wrapping by repeated subtraction would never end. Such
  // angles have to be turned away before the aim is touched.
  Helper().SetAimAngle(1, std::numeric_limits<float>::infinity());
  Helper().SetAimAngle(1, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(Helper().GetAimValue(), fBefore);
  const struct {
    // Both ends of the range stay as they are: 540 - 360 = 180, and -540 + 360 = -180, while 181
    // becomes -179. At 1e30 a float cannot show a change of 360, so that row checks only that the
    // call returns with an angle in range.
    float m_fIn, m_fOut;
  } kWraps[] = {{540.0f, 180.0f}, {181.0f, -179.0f}, {-540.0f, -180.0f}, {1.0e30f, 0.0f}, {45.0f, 45.0f}};
  for (const auto& c : kWraps) {
    float a = c.m_fIn;
    ASSERT_TRUE(AimAngleHelper::WrapAngle(a));
    EXPECT_GE(a, -180.0f) << c.m_fIn;
    EXPECT_LE(a, 180.0f) << c.m_fIn;
    if (c.m_fIn < 1.0e6f) {
      EXPECT_FLOAT_EQ(a, c.m_fOut) << c.m_fIn;
    }
  }
  // A style past the list is reported and never moves the aim.
  const std::string text = "Gadget = { AimAngleHelper = { Style = Sideways; } }\n";
  m_pDatum = QebScript::Datum::Parse("Gadget.txt", text.data(), text.data() + text.size());
  Helper().Select(m_pDatum.Get(), 0.0f);
  EXPECT_TRUE(m_Asserts.HasExpression("XSUCCEEDED(Result) && (Style < kStyle_Max)"));
  // Select has reported the bad style once; a tick with a live input reports it again.
  Helper().SetInputValue(0, 1.0f);
  Tick();
  EXPECT_TRUE(m_Asserts.HasExpression("!\"Unrecognised AimAngleHelper style\""));
}

// A gadget whose style cannot be read keeps the unrecognised style (it never
// moves the aim); a snapshot taken while it is held restores like any other.
TEST_F(AimAngleHelperFixture, ASnapshotOfAnUnreadableStyleRestores) {
  const std::string text =
      "Gadget = { AimAngleHelper = { Style = Sideways; LoopStyle = None; Speed = 1.0; AccelerationTime = 0.0; "
      "UseFacing = true; ShowReticle = false; AnimAngles = { Min = -180; Max = 180; } "
      "Wedges = { W0 = { Dir = MinToMax; Min = 0.0; Max = 90.0; Anim = \"Aim\"; } } } }\n";
  m_pDatum = QebScript::Datum::Parse("Gadget.txt", text.data(), text.data() + text.size());
  Helper().Select(m_pDatum.Get(), 0.25f);
  // The unreadable style is kept as kStyle_Max, one past the last real style. A restore must
  // therefore accept that value too, or a snapshot taken now would be refused.
  ASSERT_EQ(Helper().GetData().m_Style, AimAngleHelper::kStyle_Max);
  std::vector<uint8_t> saved(Helper().GetDataSize());
  ASSERT_EQ(Helper().SaveData(saved.data()), saved.size());
  const uint32_t uSum = Helper().GetDataChecksum();
  SelectAim("Press", "None", 1.0f, 0.0f, {{0.0f, 90.0f}}, 0.0f);
  // Makes sure the state really differs before the restore; otherwise a restore that did nothing
  // would pass.
  ASSERT_NE(Helper().GetDataChecksum(), uSum);
  Helper().RestoreData(saved.data());
  EXPECT_EQ(Helper().GetDataChecksum(), uSum);
  EXPECT_EQ(Helper().GetData().m_Style, AimAngleHelper::kStyle_Max);
}

// Each helper outside a simulation takes a link number of its own, so a
// second one (another manager's) joins the input tree beside the first.
TEST_F(AimAngleHelperFixture, EachMainHelperJoinsTheInputTreeUnderALinkOfItsOwn) {
  ASSERT_TRUE(LogicalGuiInput::IsRegistered("AimAngleHelper", 0));
  ASSERT_TRUE(LogicalGuiInput::IsRegistered("FuseTimeHelper", 0));
  // Drops earlier reports, so the count of 0 below speaks for joining the tree alone.
  m_Asserts.Clear();
  QebPtr<AimAngleHelper> pAim = new AimAngleHelper;
  QebPtr<FuseTimeHelper> pFuse = new FuseTimeHelper;
  pAim->Initialize();
  pFuse->Initialize();
  // The two kinds of helper number their links separately: each already has one under 0, so both
  // of the new ones get 1.
  EXPECT_EQ(pAim->GetData().m_GuiKey, 1u);
  EXPECT_EQ(pFuse->GetData().m_InputLinkKey, 1);
  EXPECT_TRUE(LogicalGuiInput::IsRegistered("AimAngleHelper", 1));
  EXPECT_TRUE(LogicalGuiInput::IsRegistered("FuseTimeHelper", 1));
  EXPECT_EQ(m_Asserts.Count(), 0u);
  // Removal takes out only the helper's own link, and the manager's helper under 0 stays
  // registered.
  pAim->OnRemoved();
  pFuse->OnRemoved();
  EXPECT_FALSE(LogicalGuiInput::IsRegistered("AimAngleHelper", 1));
  EXPECT_FALSE(LogicalGuiInput::IsRegistered("FuseTimeHelper", 1));
  EXPECT_TRUE(LogicalGuiInput::IsRegistered("AimAngleHelper", 0));
}

// The round's start snapshot is taken before any gadget has selected the
// helper: that block must restore too (a round restart goes back to it).
TEST_F(AimAngleHelperFixture, ABlockSavedBeforeAnySelectionRestores) {
  std::vector<uint8_t> saved(Helper().GetDataSize());
  ASSERT_EQ(Helper().SaveData(saved.data()), saved.size());
  const uint32_t uSum = Helper().GetDataChecksum();
  SelectAim("Press", "Cycle", 1.5f, 0.0f, {{-90.0f, 0.0f}, {0.0f, 90.0f}}, 1.25f);
  ASSERT_NE(Helper().GetDataChecksum(), uSum);
  Helper().RestoreData(saved.data());
  EXPECT_EQ(Helper().GetDataChecksum(), uSum);
  // A block that was never selected holds one wedge, not none. Going from two wedges back to one
  // shows that the old block is in place.
  EXPECT_EQ(Helper().GetData().m_WedgeCount, 1u);
}

TEST_F(AimAngleHelperFixture, TheBlockRoundTripsAndABadBlockIsRefusedWhole) {
  SelectAim("Press", "Cycle", 1.5f, 0.0f, {{-90.0f, 0.0f}, {0.0f, 90.0f}}, 1.25f);
  std::vector<uint8_t> saved(Helper().GetDataSize());
  ASSERT_EQ(Helper().SaveData(saved.data()), saved.size());
  const uint32_t uSum = Helper().GetDataChecksum();
  Helper().SetAimAngle(1, -45.0f);
  EXPECT_NE(Helper().GetDataChecksum(), uSum);
  Helper().RestoreData(saved.data());
  EXPECT_EQ(Helper().GetDataChecksum(), uSum);

  // Each row spoils one four-byte value of a good block. The table holds floats only, so the rows
  // for offsets 24 and 100 are turned into integers before they are written.
  const struct {
    uint32_t m_uOffset;
    float m_fValue;
  } kBad[] = {{96, 7.0f}, {96, std::numeric_limits<float>::infinity()}, {100, 9.0f}, {24, 5.0f}};
  for (const auto& c : kBad) {
    std::vector<uint8_t> bad = saved;
    if (c.m_uOffset == 100 || c.m_uOffset == 24) {
      const uint32_t u = static_cast<uint32_t>(c.m_fValue);
      std::memcpy(bad.data() + c.m_uOffset, &u, 4);
    } else {
      std::memcpy(bad.data() + c.m_uOffset, &c.m_fValue, 4);
    }
    // Moves the aim away from the saved 1.25, so a restore that copied part of the block before
    // refusing it would show up as a changed aim value.
    Helper().SetAimAngle(1, -45.0f);
    const float fKept = Helper().GetAimValue();
    Helper().RestoreData(bad.data());
    EXPECT_EQ(Helper().GetAimValue(), fKept) << c.m_uOffset;
    EXPECT_EQ(Helper().GetData().m_WedgeCount, 2u) << c.m_uOffset;
  }
}

// Every write of the aim block marks the helper, so the per-tick checksums
// keep its hash while nothing writes it: after each step (each function
// that writes the block, an input event and a restore among them) the kept
// hash is the fresh one and the check finds nothing stale, and a step that
// changes no byte leaves no mark.
TEST_F(AimAngleHelperFixture, EveryWriteOfTheBlockMarksItForTheTickSums) {
  AimAngleHelper& helper = Helper();
  ASSERT_TRUE(helper.MarksLogicalWrites());
  std::vector<uint8_t> saved(helper.GetDataSize());
  // Taken before any selection; the last step goes back to it.
  ASSERT_EQ(helper.SaveData(saved.data()), saved.size());
  enum Marks { kNone, kMarked };
  struct Step {
    const char* pszWhat;
    std::function<void()> write;
    Marks eMarks;
  };
  const char* pszAnim = nullptr;
  float fFraction = 0.0f;
  // The order matters, as each step works on what the one before left. Setting 0.25 again leaves
  // no mark only because the step above it has just written 0.25, and the second animation read is
  // clean only because the first has already updated the block.
  const Step steps[] = {
      {"nothing", [] {}, kNone},
      {"selected",
       [&] {
         SelectAim("Press", "None", 1.5f, 0.5f, {{-90.0f, 0.0f}, {0.0f, 90.0f}}, 1.0f);
       },
       kMarked},
      {"an input event", [&] { gadgettest::Send(kPositive, "ZarnUp", 1.0f); }, kMarked},
      {"a tick aiming", [&] { Tick(); }, kMarked},
      {"a tick facing the other way", [&] { Tick(0); }, kMarked},
      {"an input's value set", [&] { helper.SetInputValue(0, 0.25f); }, kMarked},
      {"the same input value", [&] { helper.SetInputValue(0, 0.25f); }, kNone},
      {"the aim angle set", [&] { helper.SetAimAngle(1, 45.0f); }, kMarked},
      {"the aim angle added to", [&] { helper.AddAimAngle(1, 10.0f); }, kMarked},
      {"the reticle shown", [&] { helper.SetReticleVisible(true); }, kMarked},
      {"the reticle shown again", [&] { helper.SetReticleVisible(true); }, kNone},
      {"the drop origin",
       [&] {
         helper.SetDropOriginOffset({1.0f, 2.0f});
       },
       kMarked},
      {"the same drop origin",
       [&] {
         helper.SetDropOriginOffset({1.0f, 2.0f});
       },
       kNone},
      {"the drop radial offset",
       [&] {
         helper.SetDropRadialOffset({0.0f, 3.0f});
       },
       kMarked},
      {"the angle offset", [&] { helper.SetAngleOffset(5.0f); }, kMarked},
      {"the same angle offset", [&] { helper.SetAngleOffset(5.0f); }, kNone},
      {"the aim timer restarted", [&] { helper.RestartAimTimer(); }, kMarked},
      {"the aim animation read while blending", [&] { helper.GetAimAnimation(pszAnim, fFraction); }, kMarked},
      {"the aim animation read again", [&] { helper.GetAimAnimation(pszAnim, fFraction); }, kNone},
      {"the helper initialised again", [&] { helper.Initialize(); }, kMarked},
      {"deselected", [&] { helper.Deselect(); }, kMarked},
      {"the block restored from before", [&] { helper.RestoreData(saved.data()); }, kMarked},
  };
  uint32_t uTick = 0;
  // The first hash fills the kept value and clears marks left from set-up. Without it the
  // "nothing" step could find the helper already marked.
  TickSums::KeptStateHash(uTick++, &helper);
  for (const Step& step : steps) {
    step.write();
    // The mark has to be read before KeptStateHash, which takes a new hash of a marked helper and
    // clears the mark.
    EXPECT_EQ(helper.IsLogicalDataMarked(), step.eMarks == kMarked) << step.pszWhat;
    EXPECT_EQ(TickSums::KeptStateHash(uTick, &helper), TickSums::StateHash(uTick, &helper)) << step.pszWhat;
    uint32_t uStale = 0;
    // With the check turned on, a kept hash that no longer fits the data is counted in uStale.
    // This would catch a write that forgot its mark.
    TickSums::KeptStateHash(uTick, &helper, true, &uStale);
    EXPECT_EQ(uStale, 0u) << step.pszWhat;
    ++uTick;
  }
}

}  // namespace
