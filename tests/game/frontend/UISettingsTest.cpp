/*
 * Checks the aim, fuse, magnet and target choices kept for each creature, a value kept for each
 * team, and saving and restoring the settings as a block of bytes. The accessors take no index:
 * they work on the current creature and team held by BaseTurnStats, so a test moves those first
 * and then calls the settings. The fixture therefore makes the statistics before the settings and
 * drops them in the opposite order.
 */
#include "game/frontend/UISettings.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/match/BaseTurnStats.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"

namespace {

class UISettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pStats = new BaseTurnStats;
    // The class manager can outlive a single test, so the class is registered only when it isn't
    // there yet.
    if (Qebmo::GetInstance()->FindClass(CLSID_UISettings) == nullptr)
      Qebmo::GetInstance()->RegisterClass(&UISettings::c_class);
    IXUnknown* pObject = QebCreateObject(CLSID_UISettings);
    ASSERT_NE(pObject, nullptr);
    m_pSettings = static_cast<UISettings*>(static_cast<IXSerializable*>(pObject));
    ASSERT_EQ(UISettings::GetInstance(), m_pSettings.Get());
  }
  void TearDown() override {
    m_pSettings = nullptr;
    m_pStats = nullptr;
  }
  void SelectZarn(uint32_t uZarn) { m_pStats->SetCurrentZarnIndex(uZarn); }

  QebPtr<BaseTurnStats> m_pStats;
  QebPtr<UISettings> m_pSettings;
};

TEST_F(UISettingsTest, EveryCreatureStartsWithTheDefaultsAndKeepsItsOwnChoices) {
  for (uint32_t z = 0; z < UISettings::kMaxZarnsPerRound; ++z) {
    SelectZarn(z);
    EXPECT_EQ(m_pSettings->GetAimAngle(), 0.25f) << z;
    EXPECT_EQ(m_pSettings->GetFuseSetting(), 0) << z;
    EXPECT_EQ(m_pSettings->GetMagnetMode(), 1) << z;
    EXPECT_FALSE(m_pSettings->IsTargetPositionSet()) << z;
  }
  SelectZarn(5);
  m_pSettings->SetAimAngle(0.75f);
  m_pSettings->SetFuseSetting(3);
  m_pSettings->SetMagnetMode(0);
  // Creature 6 is read between writing creature 5 and reading it back, so a value shared between
  // creatures would show up here.
  SelectZarn(6);
  EXPECT_EQ(m_pSettings->GetAimAngle(), 0.25f);
  EXPECT_EQ(m_pSettings->GetFuseSetting(), 0);
  EXPECT_EQ(m_pSettings->GetMagnetMode(), 1);
  SelectZarn(5);
  EXPECT_EQ(m_pSettings->GetAimAngle(), 0.75f);
  EXPECT_EQ(m_pSettings->GetFuseSetting(), 3);
  EXPECT_EQ(m_pSettings->GetMagnetMode(), 0);

  // Clearing the target keeps the position; reading it then is reported.
  m_pSettings->SetTargetPosition({12.0f, -3.5f});
  EXPECT_TRUE(m_pSettings->IsTargetPositionSet());
  m_pSettings->ClearTargetPosition();
  EXPECT_FALSE(m_pSettings->IsTargetPositionSet());
  QebAssertCapture capture;
  const UISettings::Vector2 v = m_pSettings->GetTargetPosition();
  EXPECT_TRUE(capture.HasExpression("IsTargetPositionSet()"));
  EXPECT_EQ(v.x, 12.0f);
  EXPECT_EQ(v.y, -3.5f);
}

TEST_F(UISettingsTest, NoCurrentTeamIsReportedAndTouchesNothing) {
  QebAssertCapture capture;
  // This index is out of range, so the setter drops the 4 and the getter answers 0. Team 5 still
  // reads 0 afterwards, which shows that the 4 didn't land there.
  m_pStats->SetCurrentTeamIndex(~0u);  // the turn statistics' "no team"
  m_pSettings->SetTeamValue(4);
  EXPECT_EQ(m_pSettings->GetTeamValue(), 0u);
  EXPECT_TRUE(capture.HasExpression("TeamIndex < kMaxTeamsPerRound"));
  m_pStats->SetCurrentTeamIndex(5);
  EXPECT_EQ(m_pSettings->GetTeamValue(), 0u);
  m_pSettings->SetTeamValue(4);
  EXPECT_EQ(m_pSettings->GetTeamValue(), 4u);
}

TEST_F(UISettingsTest, ASnapshotCarriesTheCreaturesChoicesButNotTheTeamValues) {
  ASSERT_EQ(UISettings::kOwnDataSize, 1880u);
  const uint32_t uSize = m_pSettings->GetDataSize();
  ASSERT_GE(uSize, 1880u);
  SelectZarn(3);
  m_pSettings->SetAimAngle(0.5f);
  m_pSettings->SetFuseSetting(2);
  m_pSettings->SetMagnetMode(0);
  m_pSettings->SetTargetPosition({4.0f, 8.0f});
  m_pSettings->SetFuseTime(3.0f);
  m_pStats->SetCurrentTeamIndex(1);
  m_pSettings->SetTeamValue(7);
  // Filled with 0xCD here, while the last buffer below starts as zeros. The two can only compare
  // equal if SaveData writes every byte of the block.
  std::vector<uint8_t> saved(uSize, 0xCD);
  ASSERT_EQ(m_pSettings->SaveData(saved.data()), uSize);
  const uint32_t uChecksum = m_pSettings->GetDataChecksum();

  m_pSettings->SetAimAngle(0.1f);
  m_pSettings->SetFuseSetting(4);
  m_pSettings->SetMagnetMode(1);
  m_pSettings->ClearTargetPosition();
  // The team value changes after the snapshot so that the restore has something to leave alone: 9
  // must survive and not go back to 7.
  m_pSettings->SetTeamValue(9);
  std::vector<uint8_t> changed(uSize, 0xCD);
  m_pSettings->SaveData(changed.data());
  uint32_t uDifferences = 0;
  m_pSettings->CompareData(saved.data(), changed.data(), &uDifferences, 0);
  EXPECT_NE(m_pSettings->GetDataChecksum(), uChecksum);

  ASSERT_EQ(m_pSettings->RestoreData(saved.data()), uSize);
  EXPECT_EQ(m_pSettings->GetAimAngle(), 0.5f);
  EXPECT_EQ(m_pSettings->GetFuseSetting(), 2);
  EXPECT_EQ(m_pSettings->GetMagnetMode(), 0);
  EXPECT_TRUE(m_pSettings->IsTargetPositionSet());
  EXPECT_EQ(m_pSettings->GetTargetPosition().y, 8.0f);
  EXPECT_EQ(m_pSettings->GetFuseTime(), 3.0f);
  EXPECT_EQ(m_pSettings->GetTeamValue(), 9u);  // outside the block
  // The checksum is back at its saved value although the team value is now 9 and not 7, so it
  // doesn't cover the team values either.
  EXPECT_EQ(m_pSettings->GetDataChecksum(), uChecksum);
  std::vector<uint8_t> again(uSize, 0);
  m_pSettings->SaveData(again.data());
  EXPECT_EQ(again, saved);
  EXPECT_EQ(m_pSettings->GetDataMemberName(1056), "UISettings");
  std::string strText;
  m_pSettings->GetChecksumText(strText);
  char szOwn[16];
  // Two spaces, eight hex digits and the terminator take 11 of the 16 bytes. The rfind below can
  // match at position 0 only, which makes it a prefix test.
  std::snprintf(szOwn, sizeof(szOwn), " %08x ", uChecksum);
  EXPECT_EQ(strText.rfind(szOwn, 0), 0u);
}

TEST_F(UISettingsTest, ASecondInstanceIsReportedAndTheFirstStays) {
  QebAssertCapture capture;
  QebPtr<UISettings> pSecond(new UISettings);
  EXPECT_TRUE(capture.HasExpression("c_pTheInstance == 0"));
  // Checked while the second object is still alive, so it is the construction itself that must not
  // replace the first instance.
  EXPECT_EQ(UISettings::GetInstance(), m_pSettings.Get());
}

}  // namespace
