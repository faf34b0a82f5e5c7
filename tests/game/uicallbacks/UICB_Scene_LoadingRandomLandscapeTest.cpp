// The multiplayer loading screen's record: as static storage builds it, and
// as every reset leaves it.
#include <gtest/gtest.h>

#include "game/uicallbacks/UICB_Scene_LoadingRandomLandscape.h"
#include "game/uicallbacks/UICB_SharedFlags.h"

namespace {

void ExpectStartUpRecord(const UICB_LoadingRandomLandscapeData& data, const char* pszWhen) {
  EXPECT_STREQ(data.m_LevelName.c_str(), "Zoru2Zarovu") << pszWhen;
  EXPECT_TRUE(data.m_Path.IsEmpty()) << pszWhen;
  EXPECT_EQ(data.m_pFlowScene, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pScene, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pCaller, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pFadePoly, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pLoadingTexture, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pDownloadHandler, nullptr) << pszWhen;
  EXPECT_EQ(data.m_uLevelId, 0u) << pszWhen;
  EXPECT_EQ(data.m_iMatchSpecResult, UICB_LoadingRandomLandscapeData::kMatchSpec_Waiting) << pszWhen;
  for (bool bFlag :
       {data.m_bMatchSpecApplied, data.m_bWorldLoadStarted, data.m_bWaterReleased, data.m_bGenerationKicked,
        data.m_bLoadingAdvanced, data.m_bWorldReady, data.m_bFadeOffStarted, data.m_bInMatchRequested})
    EXPECT_FALSE(bFlag) << pszWhen;
}

}  // namespace

TEST(UICB_LoadingRandomLandscapeDataTest, StartsWithTheDefaultLevelNameAndEverythingElseClear) {
  ExpectStartUpRecord(UICB_LoadingRandomLandscapeData{}, "a new record");
}

TEST(UICB_LoadingRandomLandscapeDataTest, AResetLeavesTheStartUpRecordAndClearsTheErrorFlag) {
  UICB_LoadingRandomLandscapeData& data = gUICB_LoadingRandomLandscape_DATA;
  data.m_LevelName = "Elsewhere";
  data.m_Path = "level:/Elsewhere.bkw";
  data.m_pFadePoly = reinterpret_cast<cVI2_2DP*>(&data);
  data.m_iMatchSpecResult = UICB_LoadingRandomLandscapeData::kMatchSpec_Failed;
  data.m_uLevelId = 0x1234567890ull;
  data.m_bWorldReady = true;
  data.m_bInMatchRequested = true;
  gUICB_bLoadingScreenError = true;
  UICB_Scene_LoadingRandomLandscape::Reset();
  ExpectStartUpRecord(data, "after a reset");
  EXPECT_FALSE(gUICB_bLoadingScreenError);
}
