// The creature speech manager's lines.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "game/audio/SoundMan.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/world/BuildingMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// Drives the speech manager through its event calls and compares what it queued, read back as
// "index:kind" strings. The fixture builds a locked match of two teams of two, each team an
// alliance of its own, so creatures 0 and 1 are friends and 2 and 3 their enemies. The turn
// statistics name the current creature, who speaks the turn's lines, so tests set it before
// raising events. Reading the lines empties the queue, so each expectation covers only what was
// said since the last reading.
class ZarnSpeechManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The match is described in full and locked before the creature manager is initialised,
    // because that manager builds its creatures from it.
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(2);
    MatchSpec::SetNumAlliances(2);
    for (uint32_t t = 0; t < 2; ++t) {
      MatchSpec::SetTeamZarnCount(t, 2);
      MatchSpec::SetNumAllianceTeams(t, 1);
      // Alliance t holds team t alone. The damage and building tests rely on the two teams being
      // enemies.
      MatchSpec::SetAllianceTeam(t, 0, t);
      for (uint32_t u = 0; u < 2; ++u) MatchSpec::SetZarnHealth(t, u, 100);
    }
    // The banks differ so that a line's bank tells which team its speaker belongs to.
    MatchSpec::SetTeamSpeechBank(0, "ClassicFemale");
    MatchSpec::SetTeamSpeechBank(1, "Speech.English");
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    m_pStats = new BaseTurnStats;
    m_pZarns = new ZarnMan;
    m_pZarns->Initialize();
    m_pSpeech = new ZarnSpeechMan;
    m_pSpeech->Initialize();
  }
  void TearDown() override {
    // Released in the reverse order of creation, with the match last, so the speech manager goes
    // while the creatures and statistics still exist.
    m_pSpeech = nullptr;
    m_pZarns = nullptr;
    m_pStats = nullptr;
    MatchSpec::Kill();
  }
  // Drains the queue, oldest line first, until TakeLine answers false. A call whose result is
  // ignored therefore serves to discard earlier lines. The bank is left out; tests that need it
  // run their own loop.
  std::vector<std::string> Take() {
    std::vector<std::string> lines;
    ZarnSpeechMan::Line line;
    while (m_pSpeech->TakeLine(line)) lines.push_back(std::to_string(line.m_Zarn) + ":" + line.m_Kind);
    return lines;
  }
  QebAssertCapture m_Asserts;
  QebPtr<BaseTurnStats> m_pStats;
  QebPtr<ZarnMan> m_pZarns;
  QebPtr<ZarnSpeechMan> m_pSpeech;
};

TEST_F(ZarnSpeechManTest, TheCurrentCreatureSaysTheTurnsLinesInOrder) {
  m_pStats->SetCurrentZarnIndex(2);
  m_pSpeech->OnTurnStart();
  m_pSpeech->OnShortOnTime();
  m_pSpeech->OnNoAction();
  m_pSpeech->OnFiveSecondsLeft();
  // The lines are counted for the turn while they still wait in the queue; the next turn's start
  // brings the count back to 0.
  EXPECT_EQ(m_pSpeech->GetLinesThisTurn(), 3u);
  EXPECT_EQ(Take(), (std::vector<std::string>{"2:ShortOnTime", "2:NoAction", "2:FiveSecondsLeft"}));
  m_pSpeech->OnTurnStart();
  EXPECT_EQ(m_pSpeech->GetLinesThisTurn(), 0u);
  // In an AI simulation nothing is said.
  m_pSpeech->SetSimulationID(4);
  m_pSpeech->OnNoAction();
  EXPECT_TRUE(Take().empty());
}

TEST_F(ZarnSpeechManTest, TheThirdWeaponSwapIsRemarkedAndADeploymentStartsTheCountAgain) {
  m_pStats->SetCurrentZarnIndex(1);
  m_pSpeech->OnTurnStart();
  m_pSpeech->OnWeaponSwap();
  m_pSpeech->OnWeaponSwap();
  EXPECT_TRUE(Take().empty());
  m_pSpeech->OnWeaponSwap();
  EXPECT_EQ(Take(), (std::vector<std::string>{"1:WeaponSwap"}));
  // The first name is the line for a deployment, the second the one for an attack's result.
  // Deploying says the first and zeroes the swap count, so the two swaps that follow count as 1
  // and 2, not 4 and 5, and stay below the third that is remarked.
  m_pSpeech->SetPayloadSpeech("UseRope", nullptr);
  m_pSpeech->OnGadgetDeployed();
  EXPECT_EQ(Take(), (std::vector<std::string>{"1:UseRope"}));
  EXPECT_EQ(m_pSpeech->GetSpeechData().m_WeaponSwaps, 0u);
  m_pSpeech->OnWeaponSwap();
  m_pSpeech->OnWeaponSwap();
  EXPECT_TRUE(Take().empty());
  // An empty name clears the bucket; a null one keeps it.
  m_pSpeech->SetPayloadSpeech("", nullptr);
  // -1 stands for no deployment line, so the deployment that follows is silent.
  EXPECT_EQ(m_pSpeech->GetSpeechData().m_DeploymentBucket, -1);
  m_pSpeech->OnGadgetDeployed();
  EXPECT_TRUE(Take().empty());
}

TEST_F(ZarnSpeechManTest, FirstBloodIsSaidOnceAndTheNoDamageRemarkOncePerTurn) {
  m_pStats->SetCurrentZarnIndex(0);
  m_pStats->SetCurrentTeamIndex(0);
  // The second pass repeats the first in a new turn: the damage is the same, but first blood stays
  // said across turn starts, so nothing is expected.
  for (int32_t iTurn = 0; iTurn < 2; ++iTurn) {
    m_pSpeech->OnTurnStart();
    m_pSpeech->OnDamaged(2, 30);
    // Discards whatever the damage itself made somebody say, leaving only the attack's lines to
    // compare.
    Take();
    m_pSpeech->OnAttackResolved();
    // Resolving the attack twice in one turn must not add a second line.
    m_pSpeech->OnAttackResolved();
    EXPECT_EQ(Take(), iTurn == 0 ? std::vector<std::string>{"0:FirstBlood"} : std::vector<std::string>{}) << iTurn;
  }
  m_pSpeech->OnTurnStart();
  // This turn has no damage, so the remark for an attack without effect applies. The null first
  // name leaves the deployment line as it was.
  m_pSpeech->SetPayloadSpeech(nullptr, "WeaponMissed");
  m_pSpeech->OnAttackResolved();  // its nearest enemy would say it (no tracked creatures here)
  EXPECT_EQ(m_pSpeech->GetSpeechData().m_AttackResultSaid, 1u);
}

TEST_F(ZarnSpeechManTest, DamageRemarksDependOnWhoWasHurtAndHowMuch) {
  m_pStats->SetCurrentZarnIndex(0);
  m_pStats->SetCurrentTeamIndex(0);
  m_pSpeech->OnTurnStart();
  struct Case {
    int32_t iZarn;
    int32_t iDamage;
    const char* pszLine;  // null: nothing said
  };
  // Creature 0 is the current one: hurting itself is a mistake, hurting its team mate 1 gives one
  // line up to 50 and another from 51, and hurting enemy 2 is remarked by the victim. Damage of 0
  // says nothing.
  const Case cases[] = {{0, 10, "0:Mistake"},   {1, 50, "1:Traitor"},         {1, 51, "1:Friendly"},
                        {2, 75, "2:DamageInflicted"}, {2, 0, nullptr}};
  for (const Case& c : cases) {
    m_pSpeech->OnDamaged(c.iZarn, c.iDamage);
    const std::vector<std::string> lines = Take();
    if (c.pszLine == nullptr)
      EXPECT_TRUE(lines.empty()) << c.iZarn << " " << c.iDamage;
    else
      EXPECT_EQ(lines, std::vector<std::string>{c.pszLine}) << c.iZarn << " " << c.iDamage;
  }
}

TEST_F(ZarnSpeechManTest, BadBucketsCratesAndSkipsAreReportedAndSayNothing) {
  m_pStats->SetCurrentZarnIndex(0);
  m_pSpeech->Say(1, 68, true);
  EXPECT_TRUE(m_Asserts.HasExpression("invalid speech bucket id"));
  m_pSpeech->OnCrateCollected(1, 6);
  EXPECT_TRUE(m_Asserts.HasExpression("Invalid crate type"));
  m_pSpeech->OnSkip(-1);
  EXPECT_TRUE(m_Asserts.HasExpression("zarnIndex != kInvalidZarnIndex"));
  EXPECT_TRUE(Take().empty());
  // Valid calls after the refused ones still work. The collector speaks about a crate it picked
  // up, the current creature about one that appears.
  m_pSpeech->OnCrateCollected(1, 3);
  m_pSpeech->OnCrateSpawned(4);
  m_pSpeech->OnCrateSpawned(2);
  EXPECT_EQ(Take(), (std::vector<std::string>{"1:HealthCrate", "0:CraftCrateSpawns", "0:WeaponDrop"}));
}

TEST_F(ZarnSpeechManTest, AProximityRemarkWaits300SecondsAndTheThrottlesSurviveASnapshot) {
  // Buckets 34 and 37 are both proximity remarks and share one waiting time per creature, so the
  // second is dropped; bucket 8 is outside that group and passes.
  m_pSpeech->Say(3, 34, true);
  m_pSpeech->Say(3, 37, true);  // within 300 s of its last proximity remark
  m_pSpeech->Say(3, 8, true);   // other buckets are not throttled
  EXPECT_EQ(Take(), (std::vector<std::string>{"3:EnemyProximity", "3:DamageInflicted"}));
  std::vector<uint8_t> block(m_pSpeech->GetDataSize());
  m_pSpeech->SaveData(block.data());
  // Initialising forgets the waiting times, so creature 3 may make the same remark again at once.
  m_pSpeech->Initialize();
  m_pSpeech->Say(3, 34, true);
  EXPECT_EQ(Take().size(), 1u);
  m_pSpeech->RestoreData(block.data());
  m_pSpeech->Say(3, 34, true);
  EXPECT_TRUE(Take().empty());
  // A block with a bucket out of range is refused whole.
  std::vector<uint8_t> bad = block;
  bad[offsetof(ZarnSpeechMan::Data, m_DeploymentBucket)] = 99;
  // Bytes 12 to 15 are the fourth four-byte entry (3 * 4 = 12), the time of creature 3, whose
  // remark is tried next.
  bad[offsetof(ZarnSpeechMan::Data, m_ProximityTimes) + 12] = 0;
  bad[offsetof(ZarnSpeechMan::Data, m_ProximityTimes) + 13] = 0;
  bad[offsetof(ZarnSpeechMan::Data, m_ProximityTimes) + 14] = 0;
  bad[offsetof(ZarnSpeechMan::Data, m_ProximityTimes) + 15] = 0;
  m_pSpeech->RestoreData(bad.data());
  m_pSpeech->Say(3, 34, true);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ZarnSpeechManTest, TheQueueKeepsTheMostRecentLinesAndTheDeadSayNothing) {
  m_pStats->SetCurrentZarnIndex(0);
  // Three more lines than fit: the first three are of one kind and the kMaxQueued after them of
  // another, so once the oldest are pushed out only the second kind is left.
  for (uint32_t i = 0; i < ZarnSpeechMan::kMaxQueued + 3; ++i)
    if (i < 3)
      m_pSpeech->OnNoAction();
    else
      m_pSpeech->OnShortOnTime();
  EXPECT_EQ(m_pSpeech->GetQueuedCount(), ZarnSpeechMan::kMaxQueued);
  for (const std::string& s : Take()) EXPECT_EQ(s, "0:ShortOnTime");
  // 500 is far above the health of 100. The death then takes its ticks, and the loop runs
  // kDeathTicks + 1 updates to get past the last one.
  m_pZarns->AddPendingDamage(0, 500);
  m_pZarns->ApplyAllPendingDamage();
  m_pZarns->ScheduleZarnDeath(0);
  for (int32_t i = 0; i <= ZarnMan::kDeathTicks; ++i) m_pZarns->LogicUpdate(0.0f);
  ASSERT_FALSE(m_pZarns->IsInPlay(0));
  // Creature 0 is still the current one in the statistics, so the silence comes from its being out
  // of play.
  m_pSpeech->OnShortOnTime();
  EXPECT_EQ(m_pSpeech->GetQueuedCount(), 0u);
}

// What is said becomes a speech request of the sound manager, from the bank
// of the speaker's team; the sound manager keeps one speech per creature.
TEST_F(ZarnSpeechManTest, LinesAreRequestedFromTheSoundManagerWithTheSpeakersTeamBank) {
  // The fixture has no sound manager. This one is local, so it is released before TearDown runs.
  QebPtr<SoundMan> pSound(new SoundMan);
  m_pStats->SetCurrentZarnIndex(0);
  m_pStats->SetCurrentTeamIndex(0);
  m_pSpeech->OnShortOnTime();
  m_pSpeech->OnCrateCollected(2, 3);
  m_pSpeech->OnNoAction();  // creature 0 already has a speech waiting
  m_pSpeech->OnJump(3);     // said at once, not queued
  std::vector<std::string> lines;
  ZarnSpeechMan::Line line;
  while (m_pSpeech->TakeLine(line))
    lines.push_back(std::to_string(line.m_Zarn) + ":" + line.m_Kind + "@" + line.m_Bank);
  EXPECT_EQ(lines, (std::vector<std::string>{"0:ShortOnTime@ClassicFemale", "2:HealthCrate@Speech.English",
                                             "0:NoAction@ClassicFemale", "3:Jump@Speech.English"}));
  // Four lines were said but two requests wait: creature 0 keeps its first speech and the jump is
  // not queued here.
  ASSERT_EQ(pSound->GetPendingSpeechCount(), 2);
  EXPECT_EQ(pSound->GetPendingSpeech(0)->m_iZarn, 0);
  EXPECT_EQ(std::string(pSound->GetPendingSpeech(0)->m_szEvent),
            "/ShortOnTime");  // no speech groups loaded here
  EXPECT_EQ(pSound->GetPendingSpeech(1)->m_iZarn, 2);
  EXPECT_EQ(std::string(pSound->GetPendingSpeech(1)->m_szEvent), "/HealthCrate");
  // Inside an AI simulation nothing reaches the sound manager.
  m_pSpeech->SetSimulationID(2);
  m_pSpeech->OnCrateSpawned(5);
  EXPECT_EQ(pSound->GetPendingSpeechCount(), 2);
}

// A team that a local player plays with a saved team in use speaks from the
// saved team's bank; every other team from the bank the match names. A
// player team whose player has no saved team in use keeps the match's bank.
TEST_F(ZarnSpeechManTest, APlayersOwnSavedTeamSpeaksFromItsOwnBank) {
  UserMan* pUsers = UserMan::GetInstance();
  // The user and saved team managers are shared by the whole process, so they are cleared before
  // use and again at the end, to keep this player and team out of other tests.
  pUsers->Clear();
  pUsers->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(0xAAAA), 0));
  // Team 1 gets player 0; team 0 has none and serves as the control whose bank must not change.
  pUsers->SetTeamPeep(1, 0);
  UserTeam saved(0);
  saved.SetNames("Mine", "Mine", "Mine");
  saved.SetZarnName(0, "Boggy");
  saved.SetZarnNoUGCName(0, "Zarn");
  saved.SetInUse(true);
  // The first resource is the speech bank, the one expected in the second round.
  saved.SetResources("Speech.Saved", "Grave", "", "", "", "", "");
  UserTeamMan::GetInstance()->Clear();
  // SetUp has locked the match, so later changes to it are made between BeginHack and EndHack.
  MatchSpecDebug::BeginHack();
  MatchSpec::SetTeamIsPlayerTeam(1, true);
  MatchSpecDebug::EndHack();
  // Makes one creature of each team jump and answers "index@bank" for both, so the same question
  // can be asked after each change of the setting.
  auto said = [&] {
    m_pSpeech->OnJump(0);
    m_pSpeech->OnJump(2);
    std::vector<std::string> lines;
    ZarnSpeechMan::Line line;
    while (m_pSpeech->TakeLine(line)) lines.push_back(std::to_string(line.m_Zarn) + "@" + line.m_Bank);
    return lines;
  };
  EXPECT_EQ(said(), (std::vector<std::string>{"0@ClassicFemale", "2@Speech.English"}));  // none in use
  UserTeamMan::GetInstance()->AddTeam(saved);
  EXPECT_EQ(said(), (std::vector<std::string>{"0@ClassicFemale", "2@Speech.Saved"}));
  MatchSpecDebug::BeginHack();
  // The saved team is still there and in use, but team 1 no longer counts as a player's team, so
  // the match's bank applies again.
  MatchSpec::SetTeamIsPlayerTeam(1, false);
  MatchSpecDebug::EndHack();
  EXPECT_EQ(said(), (std::vector<std::string>{"0@ClassicFemale", "2@Speech.English"}));
  UserTeamMan::GetInstance()->Clear();
  pUsers->Clear();
}

// Entering a building: a creature of another alliance recorded inside
// answers; a friend inside or an empty building leaves the remark to the
// creature that entered.
TEST_F(ZarnSpeechManTest, ACreatureOfAnotherAllianceInsideAnswersForTheBuilding) {
  ASSERT_NE(MatchSpec::GetTeamAlliance(0), MatchSpec::GetTeamAlliance(1));
  QebPtr<BuildingMan> pBuildings(new BuildingMan);
  std::vector<uint8_t> block(pBuildings->GetDataSize());
  pBuildings->SaveData(block.data());
  BuildingMan::Data d;
  // Occupancy is set by editing a saved block and restoring it. The data is copied out and back
  // with memcpy because the block is a plain byte buffer.
  std::memcpy(&d, block.data(), sizeof(d));
  d.m_CreatureBuilding[1] = 8;  // a friend of creature 0
  d.m_CreatureBuilding[3] = 7;  // an enemy
  std::memcpy(block.data(), &d, sizeof(d));
  pBuildings->RestoreData(block.data());
  // Building 7 holds enemy 3, who answers; building 8 holds friend 1 and building 9 nobody, so
  // creature 0 speaks for itself both times.
  m_pSpeech->OnEnterBuilding(0, 7);
  m_pSpeech->OnEnterBuilding(0, 8);
  m_pSpeech->OnEnterBuilding(0, 9);
  EXPECT_EQ(Take(), (std::vector<std::string>{"3:ZarnEntersOccupiedBuilding", "0:ZarnEntersBuilding",
                                              "0:ZarnEntersBuilding"}));
}

}  // namespace
