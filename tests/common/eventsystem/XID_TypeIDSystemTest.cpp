/*
 * Checks the registry that gives type numbers their names, domains and resolvers, along with the
 * global table of runtime type ids that it fills. Creating the singleton registers the fixed types
 * and sets that table; destroying it, or running the program's exit list, puts the ids back to 0.
 * Most tests therefore run on a fixture that rebuilds the singleton, while the last one needs a
 * new process to see the state before any registration. Refused or unknown numbers are observed
 * through captured asserts as well as return values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/eventsystem/XID_TypeIDSystem.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebExitList.h"

namespace {

// Every test starts from a fresh registry and leaves none behind.
class XID_TypeIDSystemTest : public ::testing::Test {
 protected:
  // Destroying first drops types and resolvers left by any earlier test in the same program. If
  // the assertion fails, the test body is skipped, so the tests can use the pointer unchecked.
  void SetUp() override {
    XID_TypeIDSystem::DestroyInstance();
    m_pSystem = XID_TypeIDSystem::GetInstance();
    ASSERT_NE(m_pSystem, nullptr);
  }
  void TearDown() override { XID_TypeIDSystem::DestroyInstance(); }

  XID_TypeIDSystem* m_pSystem = nullptr;
};

int s_iObject = 0;
// Answers for index 5 alone, so a test can tell a resolver that was called and found nothing
// (index 6) from one that found its object.
void* ResolveToObject(const XID* pID) { return pID && pID->GetIndex() == 5 ? &s_iObject : nullptr; }

TEST_F(XID_TypeIDSystemTest, RegistersTheFixedTypesUnderTheirNumbers) {
  EXPECT_TRUE(m_pSystem->IsInitialised());
  EXPECT_EQ(XID_TypeIDSystem::GetInstance(), m_pSystem);
  EXPECT_TRUE(XID_Types.bRegistered);
  // An entry's identifier and its registered name can differ: NDS_FIELD is registered as
  // VI2CB_MONITOR, and GAME_SETTINGS_AUDIO as GAME_SETTINGS. In these rows the domain is the type
  // number divided by 1000, as 13041 gives 13.
  const struct {
    XID_TypeEntry eEntry;
    uint16_t uType;
    const char* pszEnum;
    const char* pszDisplay;
    uint32_t uDomain;
  } kRows[] = {
      {XID_TypeEntry::XID, 1001, "XID", "XID", 1},
      {XID_TypeEntry::WS_TYPE_NODE_TEXT, 2021, "WS_TYPE_NODE_TEXT", "WS_TYPE_NODE_TEXT", 2},
      {XID_TypeEntry::RM_TYPE_TEXTURE, 3002, "RM_TYPE_TEXTURE", "Resource --> Texture", 3},
      {XID_TypeEntry::VI2UI_TYPE_ANI_PLAYVIDEO, 8030, "VI2UI_TYPE_ANI_PLAYVIDEO", "VI2UI_TYPE_ANI_PLAYVIDEO",
       8},
      {XID_TypeEntry::VI2UI_TYPE_ANI_STOPVIDEO, 8039, "VI2UI_TYPE_ANI_STOPVIDEO", "VI2UI_TYPE_ANI_STOPVIDEO",
       8},
      {XID_TypeEntry::NDS_FIELD, 12002, "VI2CB_MONITOR", "NDS --> Field", 12},
      {XID_TypeEntry::GAME_ZARN, 13003, "GAME_ZARN", "GAME --> IN-GAME ZARN", 13},
      {XID_TypeEntry::GAME_SETTINGS_AUDIO, 13021, "GAME_SETTINGS", "GAME --> SETTINGS AUDIO", 13},
      {XID_TypeEntry::GAME_RIVAL, 13041, "GAME_RIVAL", "GAME --> RIVAL", 13},
      {XID_TypeEntry::ES_TYPE_FUNC_FLOW, 14006, "ES_TYPE_FUNC_FLOW", "Flow  Function", 14},
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(XID_Types.Get(row.eEntry), row.uType) << row.pszEnum;
    const XID_TypeRecord& rRecord = m_pSystem->GetTypeRecord(row.uType);
    EXPECT_STREQ(rRecord.szEnumName, row.pszEnum);
    EXPECT_STREQ(rRecord.szDisplayName, row.pszDisplay);
    EXPECT_EQ(rRecord.uDomain, row.uDomain) << row.pszEnum;
    EXPECT_EQ(rRecord.uType, row.uType);
  }
  // Every entry registered, each under its own number.
  for (uint32_t i = 0; i < static_cast<uint32_t>(XID_TypeEntry::Count); ++i)
    EXPECT_NE(XID_Types.auType[i], 0) << "entry " << i;
  // FindType upper-cases its key; the domain must match.
  EXPECT_EQ(m_pSystem->FindType("game_zarn", 13), &m_pSystem->GetTypeRecord(13003));
  EXPECT_EQ(m_pSystem->FindType("GAME_ZARN", 12), nullptr);

  // The global table outlives the singleton, so it has to be zeroed along with it, or Get would
  // keep handing out numbers that no registry backs.
  XID_TypeIDSystem::DestroyInstance();
  EXPECT_EQ(XID_Types.Get(XID_TypeEntry::GAME_ZARN), 0);
  EXPECT_FALSE(XID_Types.bRegistered);
}

TEST_F(XID_TypeIDSystemTest, RegistrationRefusesTakenAndOutOfRangeNumbers) {
  QebAssertCapture capture;
  EXPECT_EQ(m_pSystem->RegisterType("NEW_TYPE", "New", 4, 4001), 4001);
  EXPECT_EQ(capture.Count(), 0u);
  EXPECT_EQ(m_pSystem->RegisterType("OTHER", "Other", 4, 4001), 0);  // taken
  EXPECT_STREQ(m_pSystem->GetTypeRecord(4001).szEnumName, "NEW_TYPE");
  // 15999 is the highest number accepted; 16000 is the first one refused.
  EXPECT_EQ(m_pSystem->RegisterType("LAST", "Last", 15, 15999), 15999);
  EXPECT_EQ(m_pSystem->RegisterType("TOO_FAR", "Too far", 16, 16000), 0);
  EXPECT_EQ(m_pSystem->RegisterType("TOO_FAR", "Too far", 16, 65535), 0);
  // A null name is refused with 0 but without a report, which is why the count below is three and
  // not five.
  EXPECT_EQ(m_pSystem->RegisterType(nullptr, "x", 4, 4002), 0);
  EXPECT_EQ(m_pSystem->RegisterType("X", nullptr, 4, 4002), 0);
  EXPECT_EQ(capture.Count(), 3u);  // the three refused numbers, one report each

  // The same name again in its domain is reported, yet registered.
  capture.Clear();
  // The name matches NEW_TYPE because the lookup ignores case. Unlike a taken number, a repeated
  // name does not stop the registration: the call still returns 4003.
  EXPECT_EQ(m_pSystem->RegisterType("new_type", "Again", 4, 4003), 4003);
  EXPECT_TRUE(capture.HasExpression("!ti"));

  // Names are cut to 127 characters.
  const std::string strLong(300, 'L');
  ASSERT_EQ(m_pSystem->RegisterType(strLong.c_str(), strLong.c_str(), 4, 4004), 4004);
  EXPECT_EQ(std::strlen(m_pSystem->GetTypeRecord(4004).szEnumName), 127u);
  EXPECT_EQ(std::strlen(m_pSystem->GetTypeRecord(4004).szDisplayName), 127u);
}

TEST_F(XID_TypeIDSystemTest, UnregisteredNumbersAnswerAnEmptyRecord) {
  QebAssertCapture capture;
  // The four values cover the reserved 0, a gap inside the range, and two numbers past its end.
  // Each must still give a readable record with empty strings, since callers get a reference and
  // cannot test it for null.
  for (uint16_t uType : {uint16_t{0}, uint16_t{4500}, uint16_t{16002}, uint16_t{65535}}) {
    const XID_TypeRecord& rRecord = m_pSystem->GetTypeRecord(uType);
    EXPECT_STREQ(rRecord.szEnumName, "") << uType;
    EXPECT_STREQ(rRecord.szDisplayName, "") << uType;
    EXPECT_EQ(rRecord.uDomain, 0u) << uType;
    EXPECT_EQ(rRecord.pResolver, nullptr) << uType;
  }
  // Type 0 belongs to the pool: no report for it, one for each of the others.
  EXPECT_EQ(capture.Count(), 3u);
  EXPECT_TRUE(capture.HasExpression("m_UID.Exists( t )"));
}

TEST_F(XID_TypeIDSystemTest, ResolversTurnIdsIntoObjects) {
  const uint16_t uZarn = XID_Types.Get(XID_TypeEntry::GAME_ZARN);
  const uint16_t uTeam = XID_Types.Get(XID_TypeEntry::GAME_TEAM);
  // Registered types answer null until a resolver is installed.
  EXPECT_EQ(m_pSystem->Resolve(XID(uZarn, 5)), nullptr);
  m_pSystem->SetResolver(uZarn, &ResolveToObject);
  EXPECT_EQ(m_pSystem->Resolve(XID(uZarn, 5)), &s_iObject);
  EXPECT_EQ(m_pSystem->Resolve(XID(uZarn, 6)), nullptr);
  // Primary and secondary resolvers are stored apart, so installing one leaves the other unset.
  EXPECT_EQ(m_pSystem->ResolveSecondary(XID(uZarn, 5)), nullptr);
  // An override type's resolver is used whatever the id's own type.
  EXPECT_EQ(m_pSystem->Resolve(XID(uTeam, 5), uZarn), &s_iObject);
  m_pSystem->SetSecondaryResolver(uTeam, &ResolveToObject);
  EXPECT_EQ(m_pSystem->ResolveSecondary(XID(uTeam, 5)), &s_iObject);
  EXPECT_EQ(m_pSystem->Resolve(XID(0, 5)), nullptr);
}

TEST_F(XID_TypeIDSystemTest, LegacyNumbersConvertToTheirCurrentTypes) {
  // The step from old to new number is not constant: 5, 11 and 22 move up by 1996, but 23 and 24
  // by 1997, so 2019 is skipped. One added offset would not reproduce the table.
  const struct {
    uint16_t uOld;
    uint16_t uNew;
  } kRows[] = {{1, 1001}, {4, 1004}, {5, 2001}, {11, 2007}, {22, 2018}, {23, 2020}, {24, 2021}};
  for (const auto& row : kRows) EXPECT_EQ(XID_ConvertLegacyType(row.uOld), row.uNew) << row.uOld;
  QebAssertCapture capture;
  EXPECT_EQ(XID_ConvertLegacyType(0), 0);
  // 24 is the last old number with a successor. 0 and 25 both answer 0 and report once each.
  EXPECT_EQ(XID_ConvertLegacyType(25), 0);
  EXPECT_EQ(capture.Count(), 2u);
  EXPECT_TRUE(capture.HasExpression("Problem converting Legacy type"));
}

}  // namespace

namespace {

// All runtime type ids read 0.
bool AllRuntimeTypeIdsZero() {
  for (uint16_t uType : XID_Types.auType)
    if (uType != 0) return false;
  return true;
}

}  // namespace

// In a fresh process of its own (the death test runs the program again):
// every id is 0 until the type system registers the types, and again once
// the program's exit list has run.
TEST(XID_RuntimeTypeIdsTest, ReadZeroBeforeTheTypeSystemAndAfterTheExitReset) {
  // The threadsafe style starts the program anew for the child, so no earlier test can have
  // created the type system there. A plain fork would inherit whatever this process had already
  // registered.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each stage sets its own bit in the exit code: 1 before registration, 2 after it, 4 after the
  // exit list. A code of 5 would mean the first and last stages failed. The peek has to come
  // before GetInstance, which registers the types, and _Exit ends the child without running exit
  // handlers or static destructors.
  EXPECT_EXIT(
      {
        int iCode = 0;
        if (XID_TypeIDSystem::PeekInstance() != nullptr || !AllRuntimeTypeIdsZero()) iCode |= 1;
        XID_TypeIDSystem::GetInstance();
        if (XID_Types.Get(XID_TypeEntry::WS_TYPE_NODE_ROOT) != 2001 || XID_Types.Get(XID_TypeEntry::XID) != 1001)
          iCode |= 2;
        QebExitList::GetProgramList().Run();
        if (!AllRuntimeTypeIdsZero()) iCode |= 4;
        std::_Exit(iCode);
      },
      ::testing::ExitedWithCode(0), "");
}
