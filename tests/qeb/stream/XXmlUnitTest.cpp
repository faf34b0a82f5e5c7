/*
 * Checks that the XML unit is listed with one module and that running the module's init function
 * sets the tagging switch from a configuration entry. The configuration table and the switch are
 * global state shared by the tests. A test installs a table, runs the module by hand and then
 * reads the switch.
 */
#include "qeb/stream/XXmlUnit.h"

#include <gtest/gtest.h>

#include <cstring>

#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/stream/XXmlObjectOut.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/XConfigDb.h"

namespace {

// Restores the application's configuration table after a test.
class XXmlUnitTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pSavedTable = QebConfigGetTable(); }
  void TearDown() override {
    QebConfigSetTable(m_pSavedTable);
    // This runs after the table is back, because the module reads whichever table is set at that
    // moment.
    RunTaggingModule();
  }

  static XAutoInitModule* TaggingModule() {
    for (XAutoInitModule* p = g_XXmlUnit.m_pFirstModule; p != nullptr; p = p->m_pNext)
      if (std::strcmp(p->m_pszName, "XXml_tagging") == 0) return p;
    return nullptr;
  }
  static HRESULT RunTaggingModule() {
    // A missing module or init function becomes E_FAIL, so a test fails on the result instead of
    // calling through null.
    XAutoInitModule* pModule = TaggingModule();
    return pModule != nullptr && pModule->m_pfnInit != nullptr ? pModule->m_pfnInit() : E_FAIL;
  }

  const QebConfigEntry* m_pSavedTable = nullptr;
};

}  // namespace

TEST_F(XXmlUnitTest, TheUnitIsListedWithItsOneModule) {
  XAutoInitUnit* pUnit = XAutoInit::GetUnitList().FindUnit("XXml");
  ASSERT_EQ(pUnit, &g_XXmlUnit);
  EXPECT_EQ(pUnit->m_pUnitId, &UNITID_XXml);
  EXPECT_EQ(pUnit->m_uChannelSet, 0u);
  EXPECT_EQ(pUnit->m_nPriority, 0);
  XAutoInitModule* pModule = TaggingModule();
  ASSERT_NE(pModule, nullptr);
  EXPECT_EQ(pUnit->m_pFirstModule, pModule);
  EXPECT_EQ(pModule->m_pNext, nullptr);
  EXPECT_EQ(pModule->m_nPriority, 0);
  EXPECT_NE(pModule->m_pfnInit, nullptr);
  EXPECT_EQ(pModule->m_pfnShutdown, nullptr);
}

TEST_F(XXmlUnitTest, TheTaggingSwitchFollowsTheSettingAndIsOffWithoutIt) {
  struct Case {
    const char* pszValue;  // null: the table has no entry
    bool bExpected;
  };
  // Numbers other than zero switch tagging on, negative ones included, while a text that is no
  // number, such as yes, counts as off.
  const Case kCases[] = {{"1", true}, {"0", false}, {"7", true}, {"-1", true}, {"yes", false}, {nullptr, false}};
  for (const Case& c : kCases) {
    // Start from the opposite state so a module that does nothing is caught.
    const QebConfigEntry kFlip[] = {{"XXml.TaggingEnabled", c.bExpected ? "0" : "1"}, {nullptr, nullptr}};
    QebConfigSetTable(kFlip);
    ASSERT_EQ(RunTaggingModule(), S_OK);
    ASSERT_EQ(XXmlIsTaggingEnabled(), !c.bExpected);

    // The key is in lower case here and in mixed case above, so the lookup has to ignore case. It
    // must also get past an unrelated first entry.
    const QebConfigEntry kWith[] = {{"Other", "1"}, {"xxml.taggingenabled", c.pszValue}, {nullptr, nullptr}};
    const QebConfigEntry kWithout[] = {{"Other", "1"}, {nullptr, nullptr}};
    QebConfigSetTable(c.pszValue != nullptr ? kWith : kWithout);
    EXPECT_EQ(RunTaggingModule(), S_OK);
    EXPECT_EQ(XXmlIsTaggingEnabled(), c.bExpected) << (c.pszValue != nullptr ? c.pszValue : "(no entry)");
  }
  // No table at all: off.
  QebConfigSetTable(nullptr);
  EXPECT_EQ(RunTaggingModule(), S_OK);
  EXPECT_FALSE(XXmlIsTaggingEnabled());
}

TEST_F(XXmlUnitTest, TheXmlStreamRecordsNameTheUnit) {
  EXPECT_EQ(XXmlObjectOut::c_class.GetUnit(), &g_XXmlUnit);
  EXPECT_EQ(XXmlObjectIn::c_class.GetUnit(), &g_XXmlUnit);
}
