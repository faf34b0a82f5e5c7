// The profile's team name: shown from the primary gamer's save data, and a
// user's commit from a text entry saves the entry's text (cut at a
// character past the bound) and writes the save data.
#include <gtest/gtest.h>

#include <string>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/nds_profile.h"

namespace {

using NDSInterface_profile::kMaxTeamNameBytes;
using NDSInterface_profile::NDSPRIMER_ProfileTeamName;

class NdsProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveGameMan::GetInstance()->Clear();
    SaveGameHelper::SetPrimaryGamer(0xABCDu);
  }
  void TearDown() override { SaveGameMan::GetInstance()->Clear(); }
  // The primer's answer for the entry, as its refresh asks (the user's
  // commit or a plain refresh).
  std::string Ask(bool bUser) {
    cNDS_Query query;
    query.m_pItem = &m_Entry;
    if (bUser) query.m_Flags |= cNDS_Query::NDSQUERY_USER_ACTION;
    EXPECT_EQ(NDSPRIMER_ProfileTeamName(&query), 1);
    EXPECT_TRUE(query.m_bForceDisplayText);
    return query.m_DisplayText.c_str() ? query.m_DisplayText.c_str() : "";
  }
  cVI2_2DTextEntry m_Entry;
};

TEST_F(NdsProfileTest, ACommitSavesTheNameAndWritesTheSaveDataAPlainRefreshOnlyShowsIt) {
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  const uint32_t uSaves = pSaves->GetSaveCount();
  EXPECT_EQ(Ask(false), "");
  m_Entry.SetTitleText("Red Raiders", true);
  // A refresh that is no commit leaves the saved name alone.
  EXPECT_EQ(Ask(false), "");
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves);
  // A commit changes the gamer's save data and asks for a save (which
  // writes what changed).
  EXPECT_EQ(Ask(true), "Red Raiders");
  EXPECT_EQ(SaveGameHelper::GetTeamName(0xABCDu), "Red Raiders");
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves + 1);
  // Another gamer's name is its own.
  EXPECT_EQ(SaveGameHelper::GetTeamName(0x1234u), "");
  EXPECT_EQ(NDSPRIMER_ProfileTeamName(nullptr), 0);
}

TEST_F(NdsProfileTest, ANameLongerThanTheBoundIsCutAtACharacter) {
  // 63 letters, then a two-byte letter across the bound.
  m_Entry.m_uCharacterLimit = 200;
  m_Entry.SetTitleText((std::string(kMaxTeamNameBytes - 1, 'n') + "\xC3\xA9xyz").c_str(), true);
  EXPECT_EQ(Ask(true), std::string(kMaxTeamNameBytes - 1, 'n'));
  // A format string is kept as text.
  m_Entry.SetTitleText("%s%n%x", true);
  EXPECT_EQ(Ask(true), "%s%n%x");
}

}  // namespace
