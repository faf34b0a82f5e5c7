/*
 * Feeds resource list text straight to WSRM_System::ReadResourceList and then looks into the
 * managers' tables. The fixture sets up fresh tables for each test and destroys the singleton
 * afterwards, so no ids carry over between tests. Keywords such as [DIR] and [DOMAIN] set a state
 * for the entries behind them, while a mark such as [pointSample] is used up by one entry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_System.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

class WSRMResourceListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pResources = WSRM_System::GetInstance();
    ASSERT_TRUE(m_pResources->InitialiseTables(2, "/base", false, false));
  }
  void TearDown() override { WSRM_System::DestroyInstance(); }
  bool Read(const std::string& strList) { return m_pResources->ReadResourceList(strList.data(), strList.size()); }
  // An id holds the type in its upper 16 bits and the index in its lower 16. The manager is chosen
  // by type; an unfilled slot gives null.
  WSRM_Resource* Get(uint16_t uType, uint16_t uIndex) {
    return m_pResources->GetManager(uType).GetByID((static_cast<uint32_t>(uType) << 16) | uIndex);
  }
  WSRM_System* m_pResources = nullptr;
};

TEST_F(WSRMResourceListTest, EntriesTakeTheDirectoryAndMarksBeforeThemAndTheEndStopsTheList) {
  // The text mixes line ends, indentation, a blank line and keyword case on purpose; none of these
  // may disturb the entries.
  ASSERT_TRUE(Read("# header\r\n"
                   "[DIR] worlds/textures/\n"
                   "  [pointSample]\n"
                   "[TEXTURE] 4 \"island.png\" \n\n"
                   "[TEXTURE] 5 \"sky.png\"\n"
                   "[TEXTUREALIAS] 6 \"rock.png\" \"stone\"\n"
                   "[PREFAB] 7 3010 0 \"Hut\" \"hut.pfb\"\n"
                   "[END]\n"
                   "[TEXTURE] 8 \"after.png\"\n"));
  auto* pIsland = dynamic_cast<WSRM_Texture*>(Get(RM_TYPE_TEXTURE, 4));
  ASSERT_NE(pIsland, nullptr);
  EXPECT_EQ(pIsland->GetRelativePath().c_str(), std::string("worlds/textures/island.png"));
  EXPECT_TRUE(pIsland->IsPointSample());
  auto* pSky = dynamic_cast<WSRM_Texture*>(Get(RM_TYPE_TEXTURE, 5));
  ASSERT_NE(pSky, nullptr);
  EXPECT_FALSE(pSky->IsPointSample());  // the mark was for one entry
  ASSERT_NE(Get(RM_TYPE_TEXTURE, 6), nullptr);
  EXPECT_EQ(Get(RM_TYPE_TEXTURE, 6)->GetRelativePath().c_str(), std::string("worlds/textures/rock.png"));
  // The number 3010 behind the index decides the prefab's type, so the entry is looked up as a
  // building.
  WSRM_Resource* pHut = Get(RM_TYPE_PREFAB_BUILDING, 7);
  ASSERT_NE(pHut, nullptr);
  EXPECT_EQ(pHut->GetType(), RM_TYPE_PREFAB_BUILDING);
  EXPECT_STREQ(pHut->GetName(), "Hut");
  EXPECT_EQ(Get(RM_TYPE_TEXTURE, 8), nullptr);
  // The directory carries over into the next list.
  ASSERT_TRUE(Read("[TEXTURE] 9 \"sea.png\"\n"));
  ASSERT_NE(Get(RM_TYPE_TEXTURE, 9), nullptr);
  EXPECT_EQ(Get(RM_TYPE_TEXTURE, 9)->GetRelativePath().c_str(), std::string("worlds/textures/sea.png"));
}

TEST_F(WSRMResourceListTest, LinesThatDoNotScanOrNameNoSlotAreReportedAndSkipped) {
  struct Case {
    const char* pszLine;
    // iRes counts the fields that scanned: an entry with too few fails there. "res" is raised when
    // the line scans but no resource comes of it, as with a wrong type or an index out of range.
    const char* pszAssert;
  };
  const Case cases[] = {
      {"[TEXTURE] \"no index.png\"\n", "iRes == 2"},
      {"[TEXTUREALIAS] 3 \"only one.png\"\n", "iRes == 3"},
      {"[PREFAB] 3 3010 \"short\"\n", "iRes == 5"},
      {"[PREFAB] 3 3002 0 \"a texture type\" \"t.pfb\"\n", "res"},
      {"[TEXTURE] 70000 \"beyond.png\"\n", "res"},
      {"[TEXTURE] -2 \"negative.png\"\n", "res"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszLine);
    QebAssertCapture asserts;
    // A bad line does not fail the list: the call still returns true and only that entry is left
    // out.
    EXPECT_TRUE(Read(c.pszLine));
    EXPECT_TRUE(asserts.HasExpression(c.pszAssert));
    EXPECT_EQ(m_pResources->GetManager(RM_TYPE_TEXTURE).GetCount(), 0u);
    EXPECT_EQ(m_pResources->GetManager(RM_TYPE_PREFAB).GetCount(), 0u);
  }
  // A list without any text is refused.
  EXPECT_FALSE(Read(""));
}

TEST_F(WSRMResourceListTest, UnderADomainFilterOnlyThatDomainsEntriesAreMade) {
  // The filter acts while a list is read, so it has to be set beforehand.
  m_pResources->SetDomainFilter(1);
  // Domain names match whatever their case.
  ASSERT_TRUE(Read("[DOMAIN] dev_private\n[TEXTURE] 1 \"dev.png\"\n"
                   "[DOMAIN] UGC_PUBLIC\n[TEXTURE] 2 \"ugc.png\"\n"));
  EXPECT_EQ(Get(RM_TYPE_TEXTURE, 1), nullptr);
  EXPECT_NE(Get(RM_TYPE_TEXTURE, 2), nullptr);
  EXPECT_EQ(WSRM_System::StringToDomain("Elsewhere"), 0);
}

}  // namespace
