/*
 * Registers named release callbacks with the GUI resource registry and checks when, how often and
 * in which order they run. The registry outlives a single test, so the fixture empties it before
 * and after each one. Callbacks receive their resource's name as context and append it to
 * g_Released, which the tests compare with the expected order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gui/GameGuiResources.h"

namespace {

std::vector<std::string> g_Released;

// The context must be a C string that lives until the release; the tests pass string literals.
void ReleaseNamed(void* pContext) { g_Released.emplace_back(static_cast<const char*>(pContext)); }

// Registers a further resource while it is released.
void ReleaseAndRegister(void* pContext) {
  ReleaseNamed(pContext);
  RegisterGameGuiResource("Late", &ReleaseNamed, const_cast<char*>("Late"));
}

class GameGuiResourcesTest : public ::testing::Test {
 protected:
  // The registry is emptied first, since releasing a leftover would add its name to g_Released.
  void SetUp() override {
    ReleaseGameGuiResources();
    g_Released.clear();
  }
  void TearDown() override { ReleaseGameGuiResources(); }
};

}  // namespace

TEST_F(GameGuiResourcesTest, ReleasesEveryResourceOnceLastRegisteredFirst) {
  EXPECT_TRUE(RegisterGameGuiResource("Fonts", &ReleaseNamed, const_cast<char*>("Fonts")));
  EXPECT_TRUE(RegisterGameGuiResource("Atlas", &ReleaseNamed, const_cast<char*>("Atlas")));
  EXPECT_TRUE(RegisterGameGuiResource("Cursor", &ReleaseNamed, const_cast<char*>("Cursor")));
  // Unregistering takes Atlas out without calling its callback, so it appears in neither the count
  // nor the list.
  EXPECT_TRUE(UnregisterGameGuiResource("Atlas"));
  EXPECT_EQ(GetGameGuiResourceCount(), 2u);

  EXPECT_EQ(ReleaseGameGuiResources(), 2u);
  EXPECT_EQ(g_Released, (std::vector<std::string>{"Cursor", "Fonts"}));
  EXPECT_EQ(GetGameGuiResourceCount(), 0u);
  EXPECT_EQ(ReleaseGameGuiResources(), 0u);  // a second shutdown releases nothing again
  EXPECT_EQ(g_Released.size(), 2u);
}

TEST_F(GameGuiResourcesTest, RefusesBadOrDuplicateRegistrations) {
  EXPECT_FALSE(RegisterGameGuiResource(nullptr, &ReleaseNamed, nullptr));
  EXPECT_FALSE(RegisterGameGuiResource("", &ReleaseNamed, nullptr));
  EXPECT_FALSE(RegisterGameGuiResource("Fonts", nullptr, nullptr));
  EXPECT_TRUE(RegisterGameGuiResource("Fonts", &ReleaseNamed, const_cast<char*>("Fonts")));
  // The refused duplicate must not replace the first entry's context: the release below records
  // Fonts, not Other.
  EXPECT_FALSE(RegisterGameGuiResource("Fonts", &ReleaseNamed, const_cast<char*>("Other")));
  EXPECT_FALSE(UnregisterGameGuiResource("Unknown"));
  EXPECT_FALSE(UnregisterGameGuiResource(nullptr));
  EXPECT_EQ(ReleaseGameGuiResources(), 1u);
  EXPECT_EQ(g_Released, (std::vector<std::string>{"Fonts"}));
}

// The first release returns 1, not 2: Late joins while Page is being released and stays registered
// until the second call.
TEST_F(GameGuiResourcesTest, AResourceRegisteredDuringTheReleaseWaitsForTheNextOne) {
  RegisterGameGuiResource("Page", &ReleaseAndRegister, const_cast<char*>("Page"));
  EXPECT_EQ(ReleaseGameGuiResources(), 1u);
  EXPECT_TRUE(IsGameGuiResourceRegistered("Late"));
  EXPECT_EQ(ReleaseGameGuiResources(), 1u);
  EXPECT_EQ(g_Released, (std::vector<std::string>{"Page", "Late"}));
}
