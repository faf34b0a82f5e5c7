/*
 * Checks the built-in name and value table, integer lookups in it, its replacement by another
 * table and the stored module name. Lookups read whichever table is current, a process-wide
 * setting, so a test that swaps the table must put the old one back. A failed lookup leaves the
 * caller's variable alone, which lets callers preload it with a default.
 */
#include "qeb/xbase/XConfigDb.h"

#include <gtest/gtest.h>

#include <string>

#include "qeb/xbase/QebAssertCapture.h"

TEST(XConfigDbTest, TheTableIsThisProgramsTable) {
  const struct {
    const char* pszName;
    const char* pszValue;
  } expected[] = {
      {"DRM.MaxInstances", "6050"},        {"DRM.MaxHooks", "128"},          {"MRS.MaxMessages", "128"},
      {"MRS.MaxInterests", "128"},         {"GRM.MaxBitmaps", "50"},         {"GRM.MaxMeshes", "1200"},
      {"GRM.MaxCustom", "1500"},           {"GRM.MaxSpriteSets", "120"},     {"GRM.MaxParticleSet", "0"},
      {"GRM.MaxText", "500"},              {"GRM.MaxNulls", "10"},           {"Core.MessageBufferSize", "16384"},
      {"Core.MaxTasks", "129"},            {"Core.MaxLogicTasks", "64"},     {"Core.MaxServiceTasks", "34"},
      {"QEB.QebClass.InstanceIdTag", "0"}, {"QEB.QebClass.StacktraceTag", "0"}, {"QEB.LogFile", "1"},
      {"QEB.FileBuffering", "1"},
  };
  const QebConfigEntry* pTable = QebConfigGetTable();
  // Holds only while no other test has left its own table installed.
  ASSERT_EQ(pTable, QebConfigGetDefaultTable());
  size_t i = 0;
  for (; pTable[i].pszName != nullptr; ++i) {
    // Stops before expected[] is overrun if the table has extra entries; the count after the loop
    // catches missing ones.
    ASSERT_LT(i, std::size(expected));
    EXPECT_STREQ(pTable[i].pszName, expected[i].pszName);
    EXPECT_STREQ(pTable[i].pszValue, expected[i].pszValue);
  }
  EXPECT_EQ(i, std::size(expected));
}

TEST(XConfigDbTest, LookupsIgnoreCaseAndKeepTheDefaultOnFailure) {
  int iValue = 256;
  EXPECT_EQ(QebConfigGetInt("Core.MaxTasks", &iValue), S_OK);
  EXPECT_EQ(iValue, 129);
  iValue = 0;
  EXPECT_EQ(QebConfigGetInt("core.maxtasks", &iValue), S_OK);
  EXPECT_EQ(iValue, 129);
  iValue = 256;
  // Only case is ignored. The trailing space makes this a different name, and the preloaded 256
  // survives.
  EXPECT_EQ(QebConfigGetInt("Core.MaxTasks ", &iValue), E_FAIL);
  EXPECT_EQ(iValue, 256);
  iValue = 1;
  EXPECT_EQ(QebConfigGetInt("QEB.EventLog.Enable", &iValue), E_FAIL);
  EXPECT_EQ(iValue, 1);

  QebAssertCapture capture;
  EXPECT_EQ(QebConfigGetInt(nullptr, &iValue), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("QebStricmp does not handle NULL strings"));
}

TEST(XConfigDbTest, TheApplicationMayReplaceTheTable) {
  static const QebConfigEntry kTable[] = {{"Odd", "not a number"}, {"Neg", "-12abc"}, {nullptr, nullptr}};
  // The call hands back the table it replaces, kept here for the restore at the end.
  const QebConfigEntry* pOld = QebConfigSetTable(kTable);
  int iValue = 9;
  EXPECT_EQ(QebConfigGetInt("ODD", &iValue), S_OK);
  // Finding the name is enough for S_OK. Text without leading digits reads as 0, and "-12abc"
  // reads as -12 because parsing stops at the first character that is not part of a number.
  EXPECT_EQ(iValue, 0);
  EXPECT_EQ(QebConfigGetInt("neg", &iValue), S_OK);
  EXPECT_EQ(iValue, -12);
  // With no table at all, every lookup fails and defaults stay.
  QebConfigSetTable(nullptr);
  iValue = 5;
  EXPECT_EQ(QebConfigGetInt("Core.MaxTasks", &iValue), E_FAIL);
  EXPECT_EQ(iValue, 5);
  QebConfigSetTable(pOld);
}

TEST(XConfigDbTest, ModuleNamesAreBounded) {
  QebConfigSetModuleName("Game");
  EXPECT_STREQ(QebConfigGetModuleName(), "Game");
  QebAssertCapture capture;
  const std::string strLong(300, 'm');
  QebConfigSetModuleName(strLong.c_str());
  EXPECT_TRUE(capture.HasExpression("QebStrlen( pModuleName ) < 256"));
  // The overlong name is reported and still stored, cut to its first 255 characters.
  EXPECT_EQ(std::string(QebConfigGetModuleName()), strLong.substr(0, 255));
  QebConfigSetModuleName(nullptr);
  EXPECT_STREQ(QebConfigGetModuleName(), "");
}
