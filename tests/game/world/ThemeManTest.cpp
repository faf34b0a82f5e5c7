#include "game/world/ThemeMan.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ThemeManTest, TheCurrentThemeStartsUnnamedWithEmptyNameHashes) {
  const ThemeMan::CurrentThemeRecord& theme = ThemeMan::GetCurrentTheme();
  EXPECT_TRUE(theme.Name.IsEmpty());
  EXPECT_STREQ(ThemeMan::GetCurrentThemeName().c_str(), "");
  // The name hash of "" is the hash's start value.
  for (uint32_t uHash : theme.NameHashes) EXPECT_EQ(uHash, 5381u);
  // One record, whoever asks.
  EXPECT_EQ(&ThemeMan::GetCurrentTheme(), &theme);
}

TEST(ThemeManTest, SeedTemplatesAreFoundByThemeLandTypeAndVariation) {
  ThemeMan::Clear();
  ThemeMan::AddSeedTemplate("Beach", 1, 2, "BeachSeed12");
  ThemeMan::AddSeedTemplate("Beach", 1, 3, "BeachSeed13");
  EXPECT_STREQ(ThemeMan::GetSeedTemplateName("Beach", 1, 2).c_str(), "BeachSeed12");
  EXPECT_STREQ(ThemeMan::GetSeedTemplateName("Beach", 1, 3).c_str(), "BeachSeed13");
  EXPECT_TRUE(ThemeMan::GetSeedTemplateName("Beach", 2, 2).IsEmpty());
  EXPECT_TRUE(ThemeMan::GetSeedTemplateName("beach", 1, 2).IsEmpty());
  EXPECT_TRUE(ThemeMan::GetSeedTemplateName(nullptr, 1, 2).IsEmpty());
  ThemeMan::Clear();
  EXPECT_TRUE(ThemeMan::GetSeedTemplateName("Beach", 1, 2).IsEmpty());
  // Clearing the templates leaves the current-theme record as it was.
  EXPECT_EQ(ThemeMan::GetCurrentTheme().NameHashes[0], 5381u);
}
