/*
 * Drives the global match record through its setters, getters and life cycle, checking both the
 * values and the complaints that misuse raises. FailureCapture collects the record's own failure
 * messages, such as a read of an unset field, while QebAssertCapture collects failed assertion
 * expressions. Tests mostly start from OpenFresh, which leaves fields unset, or from OpenRepaired,
 * which fills them with defaults. The choice matters: a repaired field counts as written, so
 * setting it again needs a BeginHack and EndHack bracket or is reported as a failure.
 */
#include <gtest/gtest.h>

#include "MatchSpecTestSupport.h"
#include "game/matchspec/AddrMap.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebSystemReport.h"

using namespace matchspec_test;

// Arrays are registered at full capacity, whatever their current count, with one more entry for
// the count itself: 16 mines of four fields and the count make 65. Adding a field to an array
// element therefore moves the total by the array's capacity, not by one.
TEST(MatchSpecRecord, RegistersEveryLeafAndCount) {
  // 88 leaves of Match, 4 star scores, 7,015 team entries, 49 alliance,
  // 73 vehicle, 65 mine, 49 barrel, 1,801 crate, 25 sentry gun,
  // 33 electromagnet and 71 equipment entries.
  EXPECT_EQ(MatchSpecDebug::GetMarkMap().GetCount(), 9273u);
}

TEST(MatchSpecLifecycle, RepairAfterInitialiseGivesEveryDefaultAndNoErrors) {
  FailureCapture failures;
  QebPtr<QebScript::Datum> pErrors = OpenRepaired();
  ASSERT_TRUE(pErrors);
  EXPECT_STREQ(pErrors->GetNameText(), "Errors");
  EXPECT_EQ(pErrors->GetChildCount(), 0u);
  // Locking reports fields that are still unset, so the zero failures expected at the end prove
  // that the repair reached the whole record.
  MatchSpec::LockMatch();
  EXPECT_EQ(MatchSpec::GetState(), MatchSpec::kState_Match_Lock);

  EXPECT_EQ(MatchSpec::GetTurnTimeSecs(), 45);
  EXPECT_EQ(MatchSpec::GetRoundTimeMins(), 20);
  // Derived from the minutes: 20 * 60 = 1200.
  EXPECT_EQ(MatchSpec::GetRoundTimeSecs(), 1200u);
  EXPECT_EQ(MatchSpec::GetHotSeatTimeSecs(), 5);
  EXPECT_EQ(MatchSpec::GetNumRounds(), 1u);
  EXPECT_EQ(MatchSpec::GetBackgroundIndex(), 1u);
  EXPECT_EQ(MatchSpec::GetWaterRiseSetting(), 2u);
  EXPECT_TRUE(MatchSpec::GetFallDamage());
  EXPECT_TRUE(MatchSpec::GetAllowReplays());
  EXPECT_EQ(MatchSpec::GetJetPackFuel(), 100);
  EXPECT_EQ(MatchSpec::GetNumRopeSwings(), 1);
  EXPECT_EQ(MatchSpec::GetWorldSize(), 2u);
  EXPECT_FLOAT_EQ(MatchSpec::GetInitialCameraAnimationCustomZoom(), 50.0f);
  EXPECT_FLOAT_EQ(MatchSpec::GetCameraBufferTR().x, 20.0f);
  EXPECT_FLOAT_EQ(MatchSpec::GetBackgroundScale().y, 1.0f);
  const XColor4ub ambient = MatchSpec::GetAmbientColour();
  EXPECT_EQ(ambient.r, 5);
  EXPECT_EQ(ambient.a, 255);
  EXPECT_STREQ(MatchSpec::GetPlayerName().c_str(), "Script Editor");
  const GUID logic = MatchSpec::GetMatchLogicGuid();
  EXPECT_EQ(logic.Data1, 0x4644A97Au);
  EXPECT_EQ(logic.Data4[7], 0x82);
  EXPECT_EQ(MatchSpec::GetNumTeams(), 0u);
  // Elements beyond the counts are repaired too.
  EXPECT_EQ(g_Ms.m_Match.Teams.Elements[5].Zarns.Elements[47].Health, 100u);
  // The last of the 120 crates, although the crate count itself was never raised.
  EXPECT_EQ(g_Ms.m_Match.Crates.Elements[119].Alliance, -1);
  EXPECT_STREQ(g_Ms.m_Match.Teams.Elements[2].UGCRestrictedName.c_str(), "UGC_TEAM");
  EXPECT_EQ(failures.Count(), 0u);
}

// Walks the states from dead through the match and final phases and back to dead, with one wrong
// call before the walk and one after it.
TEST(MatchSpecLifecycle, StateMachineAndStateAssertions) {
  QebAssertCapture asserts;
  MatchSpec::Kill();
  EXPECT_FALSE(MatchSpec::IsAlive());
  MatchSpec::OpenMatch();  // not initialised
  EXPECT_TRUE(asserts.HasExpression("g_State == kState_Init"));
  // Drops the expected assertion, so that the count of zero further down speaks for the correct
  // sequence alone.
  asserts.Clear();
  // Initialise demands the dead state, so the refused OpenMatch is followed by another Kill before
  // the record is opened properly.
  MatchSpec::Kill();
  OpenRepaired();
  MatchSpec::SyncMatch();
  EXPECT_EQ(MatchSpec::GetState(), MatchSpec::kState_Match_Sync);
  MatchSpec::LockMatch();
  MatchSpec::OpenFinal();
  EXPECT_EQ(MatchSpec::GetState(), MatchSpec::kState_Final_Open);
  MatchSpec::SyncFinal();
  MatchSpec::CloseFinal();
  EXPECT_EQ(MatchSpec::GetState(), MatchSpec::kState_Dead);
  EXPECT_EQ(asserts.Count(), 0u);
  MatchSpec::Initialise();
  EXPECT_EQ(MatchSpec::GetState(), MatchSpec::kState_Init);
  // The record is already initialised, so this repeated call trips the check for the dead state.
  MatchSpec::Initialise();
  EXPECT_TRUE(asserts.HasExpression("g_State == kState_Dead"));
  // ResetFinal arrives at the locked match state directly, with no OpenMatch or LockMatch since
  // the last Initialise.
  MatchSpec::ResetFinal();
  EXPECT_EQ(MatchSpec::GetState(), MatchSpec::kState_Match_Lock);
}

TEST(MatchSpecLifecycle, ReadingAnUnsetFieldIsReported) {
  FailureCapture failures;
  OpenFresh();
  (void)MatchSpec::GetTurnTimeSecs();
  // ASSERT rather than EXPECT, because the next line indexes the first message and would read past
  // an empty list.
  ASSERT_EQ(failures.Count(), 1u);
  EXPECT_EQ(FailureCapture::Messages()[0], "MatchSpec: *** FAILURE *** uninitialised on get\n");
  // The failure keeps a back-trace of the code that read the field.
  QebCallStack trace{};
  MatchSpecDebug::GetLastBackTrace(&trace);
  EXPECT_GT(trace.uCount, 0u);
  EXPECT_LE(trace.uCount, QebCallStack::kMaxFrames);
  EXPECT_NE(trace.auAddresses[0], 0u);
  // Once written, the field reads back without complaint, so the failure count stays at one.
  MatchSpec::SetTurnTimeSecs(30);
  EXPECT_EQ(MatchSpec::GetTurnTimeSecs(), 30);
  EXPECT_EQ(failures.Count(), 1u);
}

// LockMatch reports unset entries one by one. Of the 9,273 registered, the expectation takes off
// two and then the turn time written here, which leaves 9,270; a new registered field changes this
// figure through the total.
TEST(MatchSpecLifecycle, LockingWithUnsetFieldsIsReported) {
  FailureCapture failures;
  OpenFresh();
  MatchSpec::SetTurnTimeSecs(30);
  MatchSpec::LockMatch();
  // Every other field of the record is still unset.
  EXPECT_EQ(failures.Count(), 9273u - 2u - 1u);
}

// A field may be written once after opening. A second write is reported yet still takes effect,
// and inside a hack bracket it passes without a report.
TEST(MatchSpecLifecycle, SecondWriteIsReportedUnlessHacking) {
  FailureCapture failures;
  OpenFresh();
  MatchSpec::SetTurnTimeSecs(30);
  MatchSpec::SetTurnTimeSecs(31);
  ASSERT_EQ(failures.Count(), 1u);
  EXPECT_EQ(MatchSpec::GetTurnTimeSecs(), 31);  // the value is still written
  MatchSpecDebug::BeginHack();
  MatchSpec::SetTurnTimeSecs(32);
  MatchSpecDebug::EndHack();
  EXPECT_EQ(failures.Count(), 1u);
  EXPECT_EQ(MatchSpec::GetTurnTimeSecs(), 32);
}

TEST(MatchSpecLifecycle, WritingOutsideTheOpenChunkIsReported) {
  FailureCapture failures;
  QebAssertCapture asserts;
  OpenRepaired();
  MatchSpec::LockMatch();
  // An empty bracket: EndHack has to bring the write ban of the locked match back, or the write
  // below would go through without the assertion.
  MatchSpecDebug::BeginHack();
  MatchSpecDebug::EndHack();
  MatchSpec::SetTurnTimeSecs(10);
  EXPECT_TRUE(asserts.HasExpression("g_Chunk != kChunk_Taboo"));
  // The repair had already set the turn time, so this is a second write as well as a forbidden
  // one. The exact number of messages is left open.
  EXPECT_GE(failures.Count(), 1u);
}

// The network query has to work on a dead record: it answers false there, and the force flag
// overrides that answer.
TEST(MatchSpecLifecycle, NetworkGameAfterKillAndForceFlag) {
  FailureCapture failures;
  MatchSpec::Kill();
  EXPECT_FALSE(MatchSpec::GetIsNetworkGame());
  MatchSpec::SetForceNetworkGame(true);
  EXPECT_TRUE(MatchSpec::GetIsNetworkGame());
  // The flag is independent of the record's life cycle, as it takes effect after Kill, so it is
  // put back by hand for the tests that follow.
  MatchSpec::SetForceNetworkGame(false);
  EXPECT_EQ(failures.Count(), 0u);  // no field was read
}

TEST(MatchSpecAccess, CountsAreBoundedByTheirCapacity) {
  QebAssertCapture asserts;
  OpenFresh();
  MatchSpec::SetNumCrates(120);
  EXPECT_EQ(g_Ms.m_Match.Crates.Count, 120u);
  EXPECT_EQ(asserts.Count(), 0u);

  OpenFresh();
  // Seven is one above the capacity of six. The refused call leaves the count both zero and
  // unmarked, so the later call with six is still a first write.
  MatchSpec::SetNumTeams(7);
  EXPECT_TRUE(asserts.HasExpression("Count <= size"));
  EXPECT_EQ(g_Ms.m_Match.Teams.Count, 0u);
  EXPECT_FALSE(MatchSpecDebug::IsSet(&g_Ms.m_Match.Teams.Count));
  MatchSpec::SetNumTeams(6);
  EXPECT_EQ(MatchSpec::GetNumTeams(), 6u);
}

// Setting the team count also fills the equipment table of the teams with 35 named entries. Ammo
// and delay are looked up by name, so a fresh record can take SetTeamEquip only once these names
// exist.
TEST(MatchSpecAccess, SetNumTeamsFillsTheEquipmentNames) {
  OpenFresh();
  MatchSpec::SetNumTeams(2);
  EXPECT_EQ(g_Ms.m_Match.Teams.Elements[1].Equip.Count, 35u);
  EXPECT_STREQ(g_Ms.m_Match.Teams.Elements[1].Equip.Elements[0].Name.c_str(), "Bazooka");
  EXPECT_STREQ(g_Ms.m_Match.Teams.Elements[0].Equip.Elements[34].Name.c_str(), "VEVEvivud");
  MatchSpec::SetTeamEquip(1, 3, 4, 2);
  EXPECT_EQ(MatchSpec::GetTeamEquipAmmo(1, 3), 4);
  EXPECT_EQ(MatchSpec::GetTeamEquipDelay(1, 3), 2);
}

// Valid vehicle IDs run from 1 to 9. The values just outside, 0 and 10, are refused before the
// field is marked, which is why the final write of 9 causes no failure.
TEST(MatchSpecAccess, InvalidVehicleIdIsRefused) {
  QebAssertCapture asserts;
  FailureCapture failures;
  OpenFresh();
  MatchSpec::SetNumVehicles(1);
  for (uint32_t bad : {0u, 10u}) {
    MatchSpec::SetVehicleID(0, bad);
    EXPECT_TRUE(asserts.HasExpression("MatchSpec::SetVehicleID - Attempted to set invalid vehicle ID!"));
    EXPECT_FALSE(MatchSpecDebug::IsSet(&g_Ms.m_Match.Vehicles.Elements[0].VehicleID));
    // Cleared on each pass, so that the assertion for 0 cannot stand in for the one expected for
    // 10.
    asserts.Clear();
  }
  MatchSpec::SetVehicleID(0, 9);
  EXPECT_EQ(MatchSpec::GetVehicleID(0), kVehicle_BrumballCar);
  EXPECT_TRUE(MatchSpecDebug::IsValidVehicleId(1));
  EXPECT_FALSE(MatchSpecDebug::IsValidVehicleId(10));
  EXPECT_EQ(failures.Count(), 0u);
}

TEST(MatchSpecAccess, IndicesBeyondTheCapacityNeverReachTheStorage) {
  QebAssertCapture asserts;
  FailureCapture failures;  // the repaired counts are written a second time
  OpenRepaired();
  MatchSpec::SetNumTeams(1);
  MatchSpec::SetTeamZarnCount(0, 1);
  MatchSpec::SetZarnHealth(0, 1000, 5);  // far beyond the 48 creatures
  EXPECT_TRUE(asserts.HasExpression("Index < m_Count && \"Out of bounds\""));
  // Reads outside the storage give zero. Team 6 is the first index past the six teams, which are
  // numbered 0 to 5.
  EXPECT_EQ(MatchSpec::GetZarnHealth(7, 0), 0u);
  EXPECT_EQ(MatchSpec::GetTeamID(6), 0);
  EXPECT_EQ(MatchSpec::GetAllianceTeam(9, 9), 0u);
}

// Zero is refused with an assertion and the field stays unset, so a lock or read would still
// notice that no value was given.
TEST(MatchSpecAccess, RopeSwingsRefuseZero) {
  QebAssertCapture asserts;
  OpenFresh();
  MatchSpec::SetNumRopeSwings(0);
  EXPECT_TRUE(asserts.HasExpression("Number of rope swings is decremented each usage"));
  EXPECT_FALSE(MatchSpecDebug::IsSet(&g_Ms.m_Match.NumRopeSwings));
}

// The score count follows the indices without a setter of its own. It changes with each new score,
// yet those repeated updates are not reported as second writes.
TEST(MatchSpecAccess, StarScoresMayBeSetInTurn) {
  FailureCapture failures;
  OpenFresh();
  MatchSpec::SetStarScore(0, 1000);
  MatchSpec::SetStarScore(1, 2000);
  MatchSpec::SetStarScore(2, 3000);
  EXPECT_EQ(failures.Count(), 0u);
  EXPECT_EQ(MatchSpec::GetNumStarScores(), 3u);
  EXPECT_EQ(MatchSpec::GetStarScore(2), 3000u);
}

namespace {
// Teams 0..3 in two alliances (0: teams 0 and 2; 1: team 1); team 3 in none.
void SetUpAlliances() {
  // The repair has already written these fields, hence the hack bracket around the whole set-up.
  // Teams 0 and 2 receive an AI character and so count as AI teams; team 1 plays as the human one.
  OpenRepaired();
  MatchSpecDebug::BeginHack();
  MatchSpec::SetNumTeams(4);
  MatchSpec::SetTeamAICharacter(0, "Zizodar");
  MatchSpec::SetTeamAICharacter(1, "");
  MatchSpec::SetTeamAICharacter(2, "Flatzarn");
  MatchSpec::SetNumAlliances(3);
  MatchSpec::SetNumAllianceTeams(0, 2);
  MatchSpec::SetAllianceTeam(0, 0, 0);
  MatchSpec::SetAllianceTeam(0, 1, 2);
  MatchSpec::SetNumAllianceTeams(1, 1);
  MatchSpec::SetAllianceTeam(1, 0, 1);
  MatchSpec::SetNumAllianceTeams(2, 0);
  MatchSpecDebug::EndHack();
}
}  // namespace

TEST(MatchSpecAccess, AllianceQueries) {
  QebAssertCapture asserts;
  SetUpAlliances();
  EXPECT_EQ(MatchSpec::GetTeamAlliance(2), 0);
  EXPECT_EQ(MatchSpec::GetTeamAlliance(1), 1);
  EXPECT_TRUE(MatchSpec::AreTeamsAllied(0, 2));
  EXPECT_FALSE(MatchSpec::AreTeamsAllied(0, 1));
  // Team 6 lies beyond the capacity and is answered with false, without the assertion that a valid
  // team in no alliance raises.
  EXPECT_FALSE(MatchSpec::AreTeamsAllied(6, 0));
  // Has to come before the lookup of team 3, which adds an assertion to the same capture.
  EXPECT_EQ(asserts.Count(), 0u);

  // A team in no alliance: -1, reported; two such teams count as allied.
  EXPECT_EQ(MatchSpec::GetTeamAlliance(3), -1);
  EXPECT_TRUE(asserts.HasExpression("Team alliance not found - not set up correctly?"));
  // Team 4 is above the count of four but within the storage. Both lookups give -1, and the
  // comparison finds them equal.
  EXPECT_TRUE(MatchSpec::AreTeamsAllied(3, 4));

  EXPECT_TRUE(MatchSpec::IsAllianceAllAI(0));
  EXPECT_FALSE(MatchSpec::AllianceHasHumanTeam(0));
  EXPECT_TRUE(MatchSpec::IsAllianceAllHuman(1));
  EXPECT_FALSE(MatchSpec::AllianceHasAITeam(1));
  // An alliance without teams is both all AI and all human.
  EXPECT_TRUE(MatchSpec::IsAllianceAllAI(2));
  EXPECT_TRUE(MatchSpec::IsAllianceAllHuman(2));
  EXPECT_TRUE(MatchSpec::IsAITeam(0));
  EXPECT_FALSE(MatchSpec::IsAITeam(1));
}

TEST(MatchSpecAccess, TeamTotalsColoursAndEquipment) {
  OpenRepaired();
  MatchSpecDebug::BeginHack();
  MatchSpec::SetNumTeams(1);
  MatchSpec::SetTeamZarnCount(0, 3);
  MatchSpec::SetZarnHealth(0, 0, 100);
  MatchSpec::SetZarnHealth(0, 1, 50);
  MatchSpec::SetZarnHealth(0, 2, 25);
  MatchSpec::SetTeamColourIndex(0, 9);
  MatchSpec::SetTeamEquip(0, 2, 7, 3);  // ClusterBomb
  MatchSpec::ResetSchemeEquip();
  MatchSpec::SetEquipCrateSpawn(4, false);
  MatchSpecDebug::EndHack();
  // 100 + 50 + 25 = 175. The other 45 creature slots hold the repaired health of 100, so the sum
  // must stop at the creature count.
  EXPECT_EQ(MatchSpec::GetTeamTotalHealth(0), 175u);
  EXPECT_EQ(MatchSpec::GetTeamColour(0), 0xFFFFFFFFu);  // indices above 6 read white
  EXPECT_EQ(MatchSpec::GetTeamEquipAmmo(0, 2), 7);
  EXPECT_EQ(MatchSpec::GetTeamEquipDelay(0, 2), 3);
  EXPECT_EQ(MatchSpec::GetTeamEquipAmmo(0, 99), 0);  // no entry of that name
  EXPECT_FALSE(MatchSpec::IsEquipCrateSpawnEnabled(4));
  EXPECT_TRUE(MatchSpec::IsEquipCrateSpawnEnabled(5));
}

TEST(MatchSpecAccess, PlacedObjects) {
  QebAssertCapture asserts;
  OpenRepaired();
  MatchSpecDebug::BeginHack();
  MatchSpec::SetNumCrates(1);
  MatchSpec::SetCrate(0, XVector2f{1.0f, 2.0f}, false, 4, 5, 6, true, true);
  MatchSpec::SetNumSentryGuns(1);
  MatchSpec::SetSentryGun(0, 3, XVector2f{5.0f, 6.0f}, false);
  MatchSpecDebug::EndHack();
  XVector2f pos;
  uint32_t type = 0, content = 0;
  // Starts at a value the crate does not have, so the -1 expected below must have been written by
  // GetCrate. SetCrate takes no alliance; -1 is the default left by the repair.
  int32_t alliance = 7;
  MatchSpec::GetCrate(0, &pos, nullptr, &type, &content, nullptr, nullptr, nullptr, &alliance);
  EXPECT_FLOAT_EQ(pos.y, 2.0f);
  EXPECT_EQ(type, 4u);
  EXPECT_EQ(content, 5u);
  EXPECT_EQ(alliance, -1);
  int32_t owner = 0;
  MatchSpec::GetSentryGun(0, &owner, nullptr, nullptr);
  EXPECT_EQ(owner, 3);
  EXPECT_EQ(asserts.Count(), 0u);
  // The bound is the current count of one, not the capacity of 120, so index 1 already asserts.
  // Null may be passed for results that are not wanted.
  MatchSpec::GetCrate(1, &pos, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(asserts.HasExpression("index < crateCount"));
}
