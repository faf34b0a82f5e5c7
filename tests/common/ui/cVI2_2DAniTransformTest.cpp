// The commands that move, scale, turn, colour and tint the item owning
// their event, run through the event's own pass as a scene runs them.
#include "common/ui/cVI2_2DAni_Transform.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <vector>

#include "AniRoundTrip.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"

namespace cVI2_2DAniTransformTestCases {

// One item (index 3) of a scene, its event 9 active, with the commands a
// test adds.
class CVI22DAniTransformTest : public ::testing::Test {
 protected:
  // The event is already active and at time 0 when a test starts, so Update can be called straight
  // away. The instance must exist before the scene is initialised, though no pointer to it is
  // kept.
  void SetUp() override {
    cVI2_2DSystem::DestroyInstance();
    cVI2_2DSystem::GetInstance();
    m_Scene.Initialise(0);
    m_pItem = m_Scene.CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, 3).ToU32(), 0u);
    m_pItem->SetActive(true);
    m_pEvent = m_pItem->GetOrCreateEventSystem()->GetOrCreateEvent(9);
    m_pEvent->SetActive(true);
  }
  void TearDown() override {
    // The scene lets go of its items while the system still exists; the system goes last.
    m_Scene.Clear();
    cVI2_2DSystem::DestroyInstance();
  }
  template <class T>
  T* Add(float fStart, float fLength) {
    // The event creates the command from its type number, so it also becomes the owner, and a test
    // need not call SetOwner for commands added this way.
    T* pCommand = static_cast<T*>(m_pEvent->CreateCommand(T().GetAniType()));
    pCommand->SetWindow(fStart, fLength);
    m_pEvent->MarkLengthDirty();
    return pCommand;
  }
  // Passes of one tick each until the event's time reaches fTime.
  void RunTo(float fTime) {
    while (m_pEvent->IsActive() && m_pEvent->GetTime() < fTime) m_pEvent->Update(1.0f);
  }
  // Runs the one command at a time, as its event's pass would.
  static void RunAt(cVI2_2DAni& command, float fTime) { command.Execute(fTime, 1.0f); }

  cVI2_2DScene m_Scene;
  cVI2_2DP* m_pItem = nullptr;
  cVI2_2DEvent* m_pEvent = nullptr;
};

TEST_F(CVI22DAniTransformTest, MoveEasesThePositionAndNeverWritesDepth) {
  auto* pMove = Add<cVI2_2DAni_Move>(0.0f, 50.0f);
  pMove->SetStartVec3(0.0f, 0.0f, 0.0f);
  pMove->SetEndVec3(100.0f, 50.0f, 7.0f);
  RunTo(25.0f);
  // RunTo stops as soon as the time reads 25, before the pass at 25 has run, so one more update is
  // needed for the halfway values.
  m_pEvent->Update(1.0f);  // the pass at time 25
  // Time 25 of 50 is halfway and the easing gives one half there: 100 becomes 50 and 50 becomes
  // 25. Depth stays 0 although the end value asks for 7.
  EXPECT_FLOAT_EQ(m_pItem->GetX(), 50.0f);
  EXPECT_FLOAT_EQ(m_pItem->GetY(), 25.0f);
  EXPECT_EQ(m_pItem->GetPosition3().z, 0.0f);

  float afBefore[3], afAfter[3];
  // Outside the window the curve holds its nearest end: -5 gives the start and 80 the end.
  // GetVec3At does report the depth of 7 that Execute leaves unwritten.
  ASSERT_TRUE(pMove->GetVec3At(-5.0f, afBefore));
  ASSERT_TRUE(pMove->GetVec3At(80.0f, afAfter));
  EXPECT_EQ(afBefore[0], 0.0f);
  EXPECT_EQ(afAfter[0], 100.0f);
  EXPECT_EQ(afAfter[2], 7.0f);
}

TEST_F(CVI22DAniTransformTest, ASetterOfAtMostOneTickJumpsItsEventAndALongerOneLeavesIt) {
  // SetPos of length 0 at 10, first run in the pass at 12: the event's
  // times drop to 10, and so does the time later commands of the pass get.
  auto* pSetPos = Add<cVI2_2DAni_SetPos>(10.0f, 0.0f);
  pSetPos->m_afValue[0] = 4.0f;
  pSetPos->m_afValue[1] = 5.0f;
  pSetPos->m_afValue[2] = 6.0f;
  struct Recorder : cVI2_2DAni {
    int32_t Execute(float fTime, float) override {
      m_Times.push_back(fTime);
      return VI2ANI_RESULT_CONTINUE;
    }
    std::vector<float> m_Times;
  };
  // Added after the SetPos, so it runs later in the same pass and sees the time the SetPos left
  // behind.
  auto* pLater = new Recorder();
  pLater->SetWindow(10.0f, 10.0f);
  m_pEvent->AddCommand(pLater);
  // The pass at 12 follows one at 9, so it steps over 10. The zero-length command must still run,
  // though no pass falls exactly on its time.
  m_pEvent->SetTimes(12.0f, 9.0f);
  m_pEvent->Update(1.0f);
  EXPECT_FLOAT_EQ(m_pItem->GetX(), 4.0f);
  EXPECT_FLOAT_EQ(m_pItem->GetY(), 5.0f);
  ASSERT_EQ(pLater->m_Times.size(), 1u);
  EXPECT_EQ(pLater->m_Times[0], 10.0f);
  EXPECT_EQ(m_pEvent->GetLastTime(), 10.0f);
  EXPECT_EQ(m_pEvent->GetTime(), 11.0f);  // the pass then advances from 10

  cVI2_2DAni_SetPos longer;
  longer.SetOwner(m_pEvent);
  // A length of 5 is more than one tick, so the command sets the position without touching the
  // event's times of 12 and 11.
  longer.SetWindow(10.0f, 5.0f);
  m_pEvent->SetTimes(12.0f, 11.0f);
  RunAt(longer, 12.0f);
  EXPECT_EQ(m_pEvent->GetTime(), 12.0f);
  EXPECT_EQ(m_pEvent->GetLastTime(), 11.0f);
}

TEST_F(CVI22DAniTransformTest, SettingTheScaleOrAngleItHasMarksNothing) {
  cVI2_2DAni_SetScale scale;
  scale.SetOwner(m_pEvent);
  cVI2_2DAni_SetRot rot;
  rot.SetOwner(m_pEvent);
  rot.m_afValue[0] = 30.0f;  // x and y turn nothing
  // Setting up the item can leave these bits raised; without the clear the check below would say
  // nothing about the commands.
  m_pItem->ClearDirty(0xFFFFFFFFu);
  // The default scale equals the item's own, and the rotation's z value is still 0, so neither
  // command changes anything and no bit is raised.
  RunAt(scale, 0.0f);
  RunAt(rot, 0.0f);
  EXPECT_EQ(m_pItem->GetDirtyFlags() & (cVI2_2DP::kDirtyScale | cVI2_2DP::kDirtyRotation), 0u);

  // One differing component is enough: only the y scale and the z angle change, and each raises
  // its own bit.
  scale.m_afValue[1] = 2.0f;
  rot.m_afValue[2] = 45.0f;
  RunAt(scale, 0.0f);
  RunAt(rot, 0.0f);
  EXPECT_EQ(m_pItem->GetScale().y, 2.0f);
  EXPECT_EQ(m_pItem->GetAngle(), 45.0f);
  EXPECT_NE(m_pItem->GetDirtyFlags() & cVI2_2DP::kDirtyScale, 0u);
  EXPECT_NE(m_pItem->GetDirtyFlags() & cVI2_2DP::kDirtyRotation, 0u);
}

TEST_F(CVI22DAniTransformTest, CenterPutsTheItemInTheMiddleOrParksItOffScreen) {
  cVI2_2DAni_Center center;
  center.SetOwner(m_pEvent);
  // A starting point that is neither result, so both the parking at 5000 and the return to 0 are
  // visible changes.
  m_pItem->SetPosition(12.0f, 34.0f);
  RunAt(center, 0.0f);
  // m_bOnScreen is false by default, so a fresh command parks the item.
  EXPECT_EQ(m_pItem->GetX(), 5000.0f);
  EXPECT_EQ(m_pItem->GetY(), 5000.0f);
  center.m_bOnScreen = true;
  RunAt(center, 0.0f);
  EXPECT_EQ(m_pItem->GetX(), 0.0f);
  EXPECT_EQ(m_pItem->GetY(), 0.0f);
}

TEST_F(CVI22DAniTransformTest, ScaleAndRotateEaseTheirValuesRotateOnlyAboutZ) {
  cVI2_2DAni_Scale scale;
  scale.SetOwner(m_pEvent);
  scale.SetWindow(0.0f, 10.0f);
  scale.SetEndVec3(3.0f, 5.0f, 1.0f);
  RunAt(scale, 5.0f);
  // The scale starts from 1 by default, so halfway to 3 and 5 it is 2 and 3.
  EXPECT_FLOAT_EQ(m_pItem->GetScale().x, 2.0f);
  EXPECT_FLOAT_EQ(m_pItem->GetScale().y, 3.0f);

  cVI2_2DAni_Rotate rotate;
  rotate.SetOwner(m_pEvent);
  rotate.SetWindow(0.0f, 10.0f);
  rotate.SetEndVec3(90.0f, 90.0f, 90.0f);
  RunAt(rotate, 5.0f);
  // Halfway from 0 to 90 about z. The 90 degrees given for x and y have no effect.
  EXPECT_FLOAT_EQ(m_pItem->GetAngle(), 45.0f);
}

TEST_F(CVI22DAniTransformTest, SaturateBlendsTheTintAndClearsItBeforeItsWindow) {
  cVI2_2DAni_Saturate saturate;
  saturate.SetOwner(m_pEvent);
  saturate.SetWindow(0.0f, 10.0f);
  struct Case {
    float fTime;
    bool bActiveBefore;
    float fDesat, fTone;
    bool bActiveAfter;
  };
  // By default the first value runs from 0 to 0.5 and the second from 0 to 1, so time 5 of 10
  // gives 0.25 and 0.5. Past the end both keep their final values and the flag stays as it was
  // found, hence two rows for time 20. Before the start both are 0 and the flag is cleared.
  const Case kCases[] = {
      {5.0f, false, 0.25f, 0.5f, true},
      {20.0f, false, 0.5f, 1.0f, false},  // past the window: the flag is left
      {20.0f, true, 0.5f, 1.0f, true},
      {-1.0f, true, 0.0f, 0.0f, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fTime);
    // The flag is set for each row because the result past the window depends on it; otherwise one
    // row would decide the next.
    m_pItem->SetSaturated(c.bActiveBefore);
    RunAt(saturate, c.fTime);
    EXPECT_FLOAT_EQ(m_pItem->GetSaturateValue1(), c.fDesat);
    EXPECT_FLOAT_EQ(m_pItem->GetSaturateValue2(), c.fTone);
    EXPECT_EQ(m_pItem->IsSaturated(), c.bActiveAfter);
    EXPECT_EQ(m_pItem->GetSaturateColour1()[2], 0.9f);  // the paper tone
    EXPECT_EQ(m_pItem->GetSaturateColour2()[1], 0.2f);  // the stain tone
  }
}

TEST_F(CVI22DAniTransformTest, ColourCommandsWriteCornersAndTheirDefaultsAreWhite) {
  // Starting from all zeros means that the white found afterwards can only come from the command.
  m_pItem->SetColour(0.0f, 0.0f, 0.0f, 0.0f);
  cVI2_2DAni_ColourSingle single;
  single.SetOwner(m_pEvent);
  single.SetWindow(0.0f, 10.0f);
  RunAt(single, 3.0f);
  // White at both ends by default, so any time gives white, on all four corners alike. The extra
  // parentheses keep the commas in the braces from splitting the macro's arguments.
  for (int corner = 0; corner < 4; ++corner) EXPECT_EQ(m_pItem->GetColours().GetCorner(corner), (cVI2_Colour{1, 1, 1, 1}));

  cVI2_2DAni_Colour colour;
  colour.SetOwner(m_pEvent);
  colour.SetWindow(0.0f, 10.0f);
  // The first subscript is the corner, the second the component. Red of corner 2 goes from 1 to 0
  // over 10 ticks and is 0.5 at time 5, while the other corners stay white.
  colour.m_aafDest[2][0] = 0.0f;  // corner 2 fades out its red
  m_pItem->ClearDirty(0xFFFFFFFFu);
  RunAt(colour, 5.0f);
  EXPECT_FLOAT_EQ(m_pItem->GetColours().GetCorner(2).r, 0.5f);
  EXPECT_FLOAT_EQ(m_pItem->GetColours().GetCorner(1).r, 1.0f);
  EXPECT_NE(m_pItem->GetDirtyFlags() & cVI2_2DP::kDirtyColour, 0u);
  EXPECT_NE(m_pItem->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance, 0u);

  cVI2_2DAni_SetColour set;
  set.SetOwner(m_pEvent);
  set.m_aafColour[3][1] = 0.25f;
  RunAt(set, 0.0f);
  EXPECT_EQ(m_pItem->GetColours().GetCorner(3).g, 0.25f);
  // Corner 2 was left at half red by the command before. SetColour writes all the corners, so its
  // default white replaces that.
  EXPECT_EQ(m_pItem->GetColours().GetCorner(2).r, 1.0f);
}

// Every class, each of its saved fields changed from its default, through
// save and load and through Clone: nothing is lost, and the file names its
// type.
TEST_F(CVI22DAniTransformTest, EveryClassKeepsItsFieldsThroughSaveLoadAndClone) {
  auto fill = [](cVI2_2DAni& command) {
    command.SetWindow(3.0f, 7.0f);
    command.SetEditorActive(false);
    float f = 0.125f;
    // The values run 0.375, 0.625, 0.875 and so on, all odd eighths. They are exact in a float,
    // never equal to defaults such as 0, 0.5 or 1, and never repeat within a command, so a lost or
    // swapped field shows. f is local to fill, so every call gives the same series.
    auto next = [&f] { return f += 0.25f; };
    // Set3 and Ease3 are shared bases, so these two branches cover the setters and the eased
    // commands for position, scale and rotation.
    if (auto* p = dynamic_cast<cVI2_2DAni_Set3*>(&command)) {
      for (float& v : p->m_afValue) v = next();
    } else if (auto* p = dynamic_cast<cVI2_2DAni_Ease3*>(&command)) {
      for (float& v : p->m_afStart) v = next();
      for (float& v : p->m_afDest) v = next();
      p->m_fMaxVelIn = next();
      p->m_fMaxVelOut = next();
    } else if (auto* p = dynamic_cast<cVI2_2DAni_Center*>(&command)) {
      p->m_bOnScreen = true;
    } else if (auto* p = dynamic_cast<cVI2_2DAni_SetColourSingle*>(&command)) {
      for (float& v : p->m_afColour) v = next();
    } else if (auto* p = dynamic_cast<cVI2_2DAni_SetColour*>(&command)) {
      for (auto& corner : p->m_aafColour)
        for (float& v : corner) v = next();
    } else if (auto* p = dynamic_cast<cVI2_2DAni_ColourSingle*>(&command)) {
      for (float& v : p->m_afStart) v = next();
      for (float& v : p->m_afDest) v = next();
      p->m_fMaxVelIn = next();
      p->m_fMaxVelOut = next();
    } else if (auto* p = dynamic_cast<cVI2_2DAni_Colour*>(&command)) {
      for (auto& corner : p->m_aafStart)
        for (float& v : corner) v = next();
      for (auto& corner : p->m_aafDest)
        for (float& v : corner) v = next();
      p->m_fMaxVelIn = next();
      p->m_fMaxVelOut = next();
    } else if (auto* p = dynamic_cast<cVI2_2DAni_Saturate*>(&command)) {
      p->m_fDesatStart = next();
      p->m_fDesatEnd = next();
      p->m_fToneStart = next();
      p->m_fToneEnd = next();
      for (float& v : p->m_afPaperTone) v = next();
      for (float& v : p->m_afStainTone) v = next();
    }
  };
  const uint32_t kTypes[] = {VI2UI_TYPE_ANI_SETPOS,         VI2UI_TYPE_ANI_SETSCALE,    VI2UI_TYPE_ANI_SETROT,
                             VI2UI_TYPE_ANI_CENTER,         VI2UI_TYPE_ANI_MOVE,        VI2UI_TYPE_ANI_SCALE,
                             VI2UI_TYPE_ANI_ROTATE,         VI2UI_TYPE_ANI_SETCOLOURSINGLE, VI2UI_TYPE_ANI_SETCOLOUR,
                             VI2UI_TYPE_ANI_COLOURSINGLE,   VI2UI_TYPE_ANI_COLOUR,      VI2UI_TYPE_ANI_SATURATE};
  for (uint32_t uType : kTypes) anitest::ExpectFileRoundTrip(uType, fill);
}

TEST(CVI22DAniTransformFileTest, SetColourSavesComponentFirstThenCorner) {
  cVI2_2DAni_SetColour set;
  set.m_aafColour[2][0] = 0.5f;  // red of corner 2
  Json::Value saved;
  set.SaveJSON(saved);
  // In memory the order is corner, then component; in the file it is reversed. m_aafColour[2][0]
  // is saved under "m_startx", then "2", with x to w standing for red to alpha and the corner as a
  // string key.
  EXPECT_EQ(saved["m_startx"]["2"].asFloat(), 0.5f);
  EXPECT_EQ(saved["m_startx"]["1"].asFloat(), 1.0f);
  EXPECT_EQ(saved["m_startw"]["3"].asFloat(), 1.0f);
}

TEST(CVI22DAniTransformFileTest, ValuesOfTheWrongKindReadAsZero) {
  Json::Value bad;
  // JsonCpp raises an error when text is read as a float or an array is indexed by a string key,
  // so the loaders have to check the kind before reading.
  bad["m_startx"] = "text";
  bad["m_starty"] = Json::Value(Json::arrayValue);
  cVI2_2DAni_Colour colour;
  EXPECT_TRUE(colour.LoadJSON(bad));
  // A value of the wrong kind replaces the default white of 1 with 0, and the load still reports
  // success. A missing key is a different case from this one.
  EXPECT_EQ(colour.m_aafStart[0][0], 0.0f);
  EXPECT_EQ(colour.m_aafStart[0][1], 0.0f);
  cVI2_2DAni_Move move;
  EXPECT_TRUE(move.LoadJSON(bad));
  EXPECT_EQ(move.m_afStart[0], 0.0f);
}

}  // namespace cVI2_2DAniTransformTestCases
