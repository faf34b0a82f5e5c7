// The round results' record: as built at start-up and as its reset leaves
// it, no reward presentation started (-1) and no sound named.
#include <gtest/gtest.h>

#include "game/uicallbacks/UICB_Scene_RoundResults.h"

TEST(UICB_RoundResultsDataTest, StartsAndResetsWithNoRewardStartedAndNoSoundNamed) {
  const auto expectStartUp = [](const UICB_RoundResultsData& data, const char* pszWhen) {
    EXPECT_EQ(data.m_iLastReward, -1) << pszWhen;
    EXPECT_TRUE(data.m_FanfareSound.IsEmpty() && data.m_ParadeSound.IsEmpty() && data.m_CrowdSound.IsEmpty())
        << pszWhen;
    EXPECT_EQ(data.m_pSkyQEB, nullptr) << pszWhen;
    EXPECT_EQ(data.m_pCommanderQEB, nullptr) << pszWhen;
    EXPECT_FALSE(data.m_bAudioStarted || data.m_bLeaveRequested || data.m_bLeft) << pszWhen;
    EXPECT_EQ(data.m_fStartTime, 0.0f) << pszWhen;
    EXPECT_EQ(data.m_fTimeLimit, 120.0f) << pszWhen;
  };
  expectStartUp(UICB_RoundResultsData{}, "a new record");
  UICB_RoundResultsData& data = gUICB_RoundResults_DATA;
  data.m_iLastReward = 3;
  data.m_FanfareSound = "Zarns/Fanfare";
  data.m_CrowdSound = "Zarns/Crowd";
  data.m_bAudioStarted = true;
  UICB_Scene_RoundResults::Reset();
  expectStartUp(data, "after a reset");
}
