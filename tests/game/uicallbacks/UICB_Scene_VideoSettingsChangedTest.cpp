// The display-mode confirmation's record: cleared at start-up and by its
// reset.
#include <gtest/gtest.h>

#include "game/uicallbacks/UICB_Scene_VideoSettingsChanged.h"

namespace {

void ExpectCleared(const UICB_VideoSettingsChangedData& data, const char* pszWhen) {
  EXPECT_EQ(data.m_pFlowScene, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pScene, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pCaller, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pMasterMenu, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pBtnOK, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pBtnCancel, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pCountdown, nullptr) << pszWhen;
  EXPECT_EQ(data.m_fDeadline, 0.0f) << pszWhen;
  EXPECT_FALSE(data.m_bClosed) << pszWhen;
}

}  // namespace

TEST(UICB_VideoSettingsChangedDataTest, IsClearedAtStartUpAndByItsReset) {
  ExpectCleared(UICB_VideoSettingsChangedData{}, "a new record");
  UICB_VideoSettingsChangedData& data = gUICB_VideoSettingsChanged_DATA;
  data.m_pBtnOK = reinterpret_cast<cVI2_2DP*>(&data);
  data.m_fDeadline = 42.5f;
  data.m_bClosed = true;
  UICB_Scene_VideoSettingsChanged::Reset();
  ExpectCleared(data, "after a reset");
}
