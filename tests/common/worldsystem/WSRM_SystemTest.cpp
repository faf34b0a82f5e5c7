/*
 * Drives WSRM_System and WSRM_Paths through start, use and shutdown. The system tests share one
 * singleton, which the fixture destroys after each test; tables must be initialised before
 * resources are created, and callbacks registered before resources are prepared. The path tests
 * build their own WSRM_Paths and follow a token from its group through the root prefix to the
 * finished text. The last test joins both sides: system, themes and root together give a prefab's
 * file name.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/worldsystem/WSRM_Paths.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// Shared between the callback and the test, which sets it to zero just before preparing.
int s_iPrepared = 0;
// Returning the resource itself lets the test recognise the asset later by comparing it with the
// resource.
void* Prepare(WSRM_Resource* pResource) {
  ++s_iPrepared;
  return pResource;  // any non-null asset
}
bool Release(WSRM_Resource*) { return true; }
WSRM_Resource* Collision(WSRM_Resource* p) { return p; }

class WSRMSystemTest : public ::testing::Test {
 protected:
  // Without this, tables, callbacks and the domain filter set by one test would still be there in
  // the next.
  void TearDown() override { WSRM_System::DestroyInstance(); }
};

TEST_F(WSRMSystemTest, TypesComeFromTheExtensionIgnoringCase) {
  struct Case {
    const char* pszName;
    uint16_t uType;
  } const kCases[] = {
      {"land/Rock.PNG", RM_TYPE_TEXTURE},
      {"a.dds", RM_TYPE_TEXTURE},
      {"a.tga", RM_TYPE_TEXTURE},
      {"w.wld", RM_TYPE_PREFAB_WORLD},
      {"w.sgr", RM_TYPE_PREFAB_WORLD},
      {"b.Bld", RM_TYPE_PREFAB_BUILDING},
      {"c.cgm", RM_TYPE_PREFAB_CONGLOMERATE},
      {"dir.png/noext", 0},
      {"noext", 0},
      {"x.jpg", 0},
  };
  // Only a dot in the last path part counts, so "dir.png/noext" has no type; an unknown extension
  // gives 0 as well.
  for (const Case& c : kCases) EXPECT_EQ(WSRM_System::GetTypeFromExtension(c.pszName), c.uType) << c.pszName;
}

TEST_F(WSRMSystemTest, StartsItsTablesAndKeepsTheApplicationsCallbacks) {
  WSRM_System* pSystem = WSRM_System::GetInstance();
  // A refused start leaves the system uninitialised but does not block the second attempt below.
  EXPECT_FALSE(pSystem->InitialiseTables(2, "", false, false));  // no base directory
  EXPECT_FALSE(pSystem->IsInitialised());
  EXPECT_FALSE(pSystem->PrepareAll(RM_TYPE_PREFAB));
  ASSERT_TRUE(pSystem->InitialiseTables(2, "/data", false, false));
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_TEXTURE).GetCapacity(), WSRM_System::kTextureCapacity);
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_PREFAB).GetCapacity(), WSRM_System::kPrefabCapacity);
  // Prefab kinds share the prefab table.
  EXPECT_EQ(&pSystem->GetManager(RM_TYPE_PREFAB_LAND), &pSystem->GetManager(RM_TYPE_PREFAB));
  // The index is the type's distance from RM_TYPE_BASE, taken after a prefab kind has been folded
  // into RM_TYPE_PREFAB.
  EXPECT_EQ(WSRM_System::GetTableIndex(RM_TYPE_PREFAB_DECAL), RM_TYPE_PREFAB - RM_TYPE_BASE);

  EXPECT_EQ(pSystem->RegisterCallbacks(RM_TYPE_TEXTURE, &Prepare, &Release, nullptr, false), RM_TYPE_TEXTURE);
  EXPECT_EQ(pSystem->RegisterCollisionCallback(RM_TYPE_TEXTURE, &Collision), RM_TYPE_TEXTURE);
  // Success returns the type itself and refusal returns RM_TYPE_BASE. RM_TYPE_MAX is an exclusive
  // limit, so it is refused like 42.
  EXPECT_EQ(pSystem->RegisterCallbacks(RM_TYPE_MAX, &Prepare, &Release, nullptr, false), RM_TYPE_BASE);
  EXPECT_EQ(pSystem->RegisterCallbacks(42, &Prepare, &Release, nullptr, false), RM_TYPE_BASE);
  const WSRM_Manager& rTextures = pSystem->GetManager(RM_TYPE_TEXTURE);
  EXPECT_EQ(rTextures.GetPrepare(), &Prepare);
  EXPECT_EQ(rTextures.GetRelease(), &Release);
  EXPECT_EQ(rTextures.GetCollision(), &Collision);
  {
    // Capturing the assertions lets the test continue and check that both missing callbacks were
    // noticed.
    QebAssertCapture asserts;
    pSystem->RegisterCallbacks(RM_TYPE_PREFAB, nullptr, nullptr, nullptr, false);
    EXPECT_TRUE(asserts.HasExpression("prepare"));
    EXPECT_TRUE(asserts.HasExpression("destroy"));
  }

  // Resources take the lowest free index; a name is stored once.
  const uint32_t uTex = static_cast<uint32_t>(RM_TYPE_TEXTURE) << 16;
  WSRM_Resource* pFirst = pSystem->CreateResource(uTex, "land/a.png");
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(pFirst->GetID().ToU32(), uTex | 1u);
  EXPECT_NE(dynamic_cast<WSRM_Texture*>(pFirst), nullptr);
  WSRM_Resource* pAt7 = pSystem->CreateResource(uTex | 7u, "land/b.png");
  ASSERT_NE(pAt7, nullptr);
  EXPECT_EQ(pAt7->GetID().ToU32(), uTex | 7u);
  EXPECT_EQ(pSystem->CreateResource(uTex, "land/a.png"), nullptr);            // the name is stored already
  EXPECT_EQ(pSystem->CreateResource(uTex | 0xFFFFu, "land/c.png"), nullptr);  // beyond the table
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_TEXTURE).GetByID(uTex | 7u), pAt7);
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_TEXTURE).FindByName("land/b.png"), pAt7);
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_TEXTURE).GetCount(), 2u);
  {
    QebAssertCapture asserts;
    // The plain prefab type yields no resource object, so creation asserts and returns null.
    EXPECT_EQ(pSystem->CreateResource(static_cast<uint32_t>(RM_TYPE_PREFAB) << 16, "x"), nullptr);
    EXPECT_TRUE(asserts.HasExpression("r"));
  }

  // Preparing makes the asset of every resource without one, in mode 2.
  s_iPrepared = 0;
  EXPECT_TRUE(pSystem->PrepareAll(RM_TYPE_TEXTURE));
  EXPECT_EQ(s_iPrepared, 2);
  EXPECT_EQ(pFirst->GetAsset(), pFirst);
  // Both resources hold an asset by now, so the call succeeds without running the callback again.
  EXPECT_TRUE(pSystem->PrepareAll(RM_TYPE_TEXTURE));
  EXPECT_EQ(s_iPrepared, 2);  // made once

  // Shutdown drops the callbacks together with the resources, so a later start has to register
  // them again.
  pSystem->Shutdown();
  EXPECT_FALSE(pSystem->IsInitialised());
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_TEXTURE).GetCount(), 0u);
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_TEXTURE).GetPrepare(), nullptr);
}

TEST_F(WSRMSystemTest, TheUserEditorLoadsOnlyPublicResources) {
  WSRM_System* pSystem = WSRM_System::GetInstance();
  EXPECT_EQ(pSystem->GetDomainFilter(), 2);
  // A filter chosen before the tables are initialised survives the start; only Reset brings back
  // the default of 2.
  pSystem->SetDomainFilter(1);
  ASSERT_TRUE(pSystem->InitialiseTables(2, "/data", false, true));
  EXPECT_EQ(pSystem->GetDomainFilter(), 1);
  EXPECT_TRUE(pSystem->IsEditorRunMode());
  pSystem->Reset();
  EXPECT_EQ(pSystem->GetDomainFilter(), 2);
  EXPECT_FALSE(pSystem->IsInitialised());
}

// The default tokens: the first definition wins, group names are found in
// any case but only "[ROOT]" written exactly skips the root, token names
// match exactly.
TEST(WSRMPathsTest, TokensExpandBehindTheRootAndKeepTheirFirstValue) {
  WSRM_Paths paths;
  ASSERT_TRUE(paths.Initialise("C:/Game", "C:/Game\\WorldSystemPaths.txt"));
  // The base and the value of the root token are joined as they are, with no separator added.
  EXPECT_STREQ(paths.GetRoot().c_str(), "C:/Gameroot:/UIData/");
  EXPECT_FALSE(paths.DefaultsFailed());
  // Replaces the whole prefix, so from here "<SYSTEM>" expands to "uidata:" plus "/system/".
  paths.SetRoot("uidata:");
  struct Case {
    const char* pszGroup;
    const char* pszToken;
    bool bFound;
    const char* pszPath;
  } const kCases[] = {
      {"[SYSTEM]", "<SYSTEM>", true, "uidata:/system/"},
      {"[THEMES]", "<THEMES>", true, "uidata:/themes/"},
      {"[ROOT]", "<ROOT>", true, "root:/UIData/"},
      {"[ROOT]", "<WAD>", true, ""},
      {"[system]", "<SYSTEM>", true, "uidata:/system/"},
      {"[root]", "<ROOT>", true, "uidata:root:/UIData/"},
      {"[SYSTEM]", "<system>", false, ""},
      {"[ANIMATIONS]", "<ANIMATION>", true, "uidata:/ui_qeb/"},
      {"[ANIMATION]", "<ANIMATION>", false, ""},
  };
  for (const Case& c : kCases) {
    // Starting from old text shows that a failed lookup empties the output as well.
    WSRM_String out("stale");
    EXPECT_EQ(paths.Expand(c.pszGroup, c.pszToken, out), c.bFound) << c.pszGroup << c.pszToken;
    EXPECT_STREQ(out.c_str(), c.pszPath) << c.pszGroup << c.pszToken;
  }
  // Adding an existing token reports success, yet the value stays "/data/". ExpandRelative then
  // returns it without the root.
  EXPECT_TRUE(paths.AddToken("[DATA]", "<DATA>", "/elsewhere/"));
  WSRM_String out;
  ASSERT_TRUE(paths.ExpandRelative("[DATA]", "<DATA>", out));
  EXPECT_STREQ(out.c_str(), "/data/");
  char szSmall[8];
  // Eight bytes hold seven characters and the terminator, so "uidata:/data/" is cut to "uidata:"
  // and the call still succeeds.
  ASSERT_TRUE(paths.GetPath("[DATA]", "<DATA>", szSmall, sizeof(szSmall)));
  EXPECT_STREQ(szSmall, "uidata:");
  // Failure overwrites the buffer with an empty string, so the earlier path cannot be mistaken for
  // a result.
  EXPECT_FALSE(paths.GetPath("[NOPE]", "<DATA>", szSmall, sizeof(szSmall)));
  EXPECT_STREQ(szSmall, "");

  // Points in the base vanish from the root; without a configuration file
  // nothing is installed.
  ASSERT_TRUE(paths.Initialise("./my.game/", "cfg"));
  EXPECT_STREQ(paths.GetRoot().c_str(), "/mygame/root:/UIData/");
  // Initialising again discards the groups of the previous call, and a missing base gives "." as
  // root.
  ASSERT_TRUE(paths.Initialise(nullptr, nullptr));
  EXPECT_EQ(paths.FindGroup("[SYSTEM]"), nullptr);
  EXPECT_STREQ(paths.GetRoot().c_str(), ".");
}

TEST(WSRMPathsTest, GroupIdsCarryTheTableTagAndRunOutAfter999) {
  WSRM_Paths paths;
  // Before Initialise no id resolves, not even one with the right tag.
  EXPECT_EQ(paths.GetGroupByID((255u << 16) | 1u), nullptr);
  ASSERT_TRUE(paths.Initialise(nullptr, nullptr));
  EXPECT_EQ(paths.GetGroupTypeID(), 255);
  uint32_t uLast = 0;
  // Starting without a configuration file installs no default groups, so all 999 places are free.
  // RegisterGroup takes ownership of each group and returns 0 when it refuses one.
  for (int i = 0; i < 999; ++i) {
    uLast = paths.RegisterGroup(std::make_unique<WSRM_Paths::Group>());
    ASSERT_NE(uLast, 0u) << i;
  }
  // The tag sits above the index: 255 * 65536 + 999 = 16712679.
  EXPECT_EQ(uLast, (255u << 16) | 999u);
  EXPECT_NE(paths.GetGroupByID(uLast), nullptr);
  // The same index under another tag is refused, so an id of another table cannot reach a group
  // here.
  EXPECT_EQ(paths.GetGroupByID((254u << 16) | 999u), nullptr);
  EXPECT_EQ(paths.RegisterGroup(std::make_unique<WSRM_Paths::Group>()), 0u);
  EXPECT_EQ(paths.RegisterGroup(nullptr), 0u);
  {
    QebAssertCapture asserts;
    // This token would need a new group, but the table is full, so no group appears.
    paths.AddToken("[FULL]", "<FULL>", "/x/");
    EXPECT_EQ(paths.FindGroup("[FULL]"), nullptr);
  }
}

// Values without an alias get the root; groups named with "root" are left.
TEST(WSRMPathsTest, RelativeValuesAreResolvedAgainstTheRoot) {
  WSRM_Paths paths;
  ASSERT_TRUE(paths.Initialise("base", "cfg"));
  paths.SetRoot("uidata:");
  paths.AddToken("[MOUNT]", "<DISK>", "disk:/stuff/");
  // This changes the stored values, while Expand adds the root each time it is called. The two
  // effects add up in the checks below.
  paths.ResolveRelativeValues();
  WSRM_String out;
  ASSERT_TRUE(paths.Expand("[ROOT]", "<WAD>", out));
  EXPECT_STREQ(out.c_str(), "");
  ASSERT_TRUE(paths.Expand("[MOUNT]", "<DISK>", out));
  // The value already has the alias "disk:", so it is stored unchanged and gets the root once,
  // from Expand.
  EXPECT_STREQ(out.c_str(), "uidata:disk:/stuff/");
  ASSERT_TRUE(paths.Expand("[SOUND]", "<SOUND>", out));
  // "/sound/" has no alias, so it is stored as "uidata:/sound/" and Expand puts the root in front
  // once more.
  EXPECT_STREQ(out.c_str(), "uidata:uidata:/sound/");
}

// A prefab's file: themes folder, theme, the type's folder and extension.
// Names that would leave the folder, or a type that is not a prefab kind,
// give no path at all.
TEST_F(WSRMSystemTest, PrefabFileNamesStayInsideTheThemesFolder) {
  WSRM_System* pSystem = WSRM_System::GetInstance();
  ASSERT_TRUE(pSystem->InitialiseTables(1, "/games/zarns", false, true));
  WSRM_ThemeManager* pThemes = &pSystem->GetThemeManager();
  const uint32_t uArctic = pThemes->AddTheme("Arctic");
  std::string strFull, strRelative;
  ASSERT_TRUE(pSystem->BuildPrefabFileName("Cliff", RM_TYPE_PREFAB_LAND, uArctic, strFull, strRelative));
  EXPECT_EQ(strFull, "/games/zarnsroot:/UIData/themes/Arctic/land/Cliff.lnd");
  EXPECT_EQ(strRelative, "themes/Arctic/land/Cliff.lnd");
  pSystem->GetPaths().SetRoot("uidata:");
  pSystem->SetArchiveMode(true);
  ASSERT_TRUE(pSystem->BuildPrefabFileName("Cliff", RM_TYPE_PREFAB_LAND, uArctic, strFull, strRelative));
  // The full path is the current root followed by the relative path, so changing the root leaves
  // the relative one as it was.
  EXPECT_EQ(strFull, "uidata:themes/Arctic/land/Cliff.lnd");
  EXPECT_EQ(strRelative, "themes/Arctic/land/Cliff.lnd");
  pSystem->SetArchiveMode(false);
  // Theme 0 and the unknown theme 77 fall back to the shared folder. In names, a space or a single
  // inner point is accepted, while a leading point, two points in a row, either slash, a colon or
  // a line break is refused.
  struct Case {
    const char* pszName;
    uint16_t uType;
    uint32_t uTheme;
    const char* pszRelative;  // null: refused
  } const kCases[] = {
      {"Tower", RM_TYPE_PREFAB_BUILDING, 77, "themes/shared/buildings/Tower.bld"},
      {"Seed 2", RM_TYPE_PREFAB_WORLDSEED, 0, "themes/shared/worldseeds/Seed 2.wls"},
      {"Rock.v2", RM_TYPE_PREFAB_CONGLOMERATE, 0, "themes/shared/conglomerates/Rock.v2.cgm"},
      {"Map", RM_TYPE_PREFAB_WORLD, uArctic, "themes/Arctic/world/Map.wld"},
      {"Rock", RM_TYPE_TEXTURE, 0, nullptr},
      {"Rock", RM_TYPE_PREFAB, 0, nullptr},
      {"Rock", 2008, 0, nullptr},
      {"", RM_TYPE_PREFAB_LAND, 0, nullptr},
      {nullptr, RM_TYPE_PREFAB_LAND, 0, nullptr},
      {"../../etc/passwd", RM_TYPE_PREFAB_LAND, 0, nullptr},
      {"..", RM_TYPE_PREFAB_LAND, 0, nullptr},
      {"a..b", RM_TYPE_PREFAB_LAND, 0, nullptr},
      {".hidden", RM_TYPE_PREFAB_LAND, 0, nullptr},
      {"/etc/passwd", RM_TYPE_PREFAB_LAND, 0, nullptr},
      {"sub\\dir", RM_TYPE_PREFAB_LAND, 0, nullptr},
      {"sub/dir", RM_TYPE_PREFAB_LAND, 0, nullptr},
      {"C:evil", RM_TYPE_PREFAB_LAND, 0, nullptr},
      {"line\nbreak", RM_TYPE_PREFAB_LAND, 0, nullptr},
  };
  for (const Case& c : kCases) {
    // Both strings still hold the previous result here, so the empty checks below prove that a
    // refusal clears them.
    const bool bBuilt = pSystem->BuildPrefabFileName(c.pszName, c.uType, c.uTheme, strFull, strRelative);
    const char* pszName = c.pszName ? c.pszName : "(null)";
    EXPECT_EQ(bBuilt, c.pszRelative != nullptr) << pszName;
    EXPECT_EQ(strRelative, c.pszRelative ? c.pszRelative : "") << pszName;
    if (!c.pszRelative) {
      EXPECT_EQ(strFull, "") << pszName;
    }
  }
  // A theme whose name is not a plain folder name is refused too.
  const uint32_t uBad = pThemes->AddTheme("../up");
  // AddTheme gives the name an id of its own; the refusal comes when the path is built, not
  // through the shared folder, which would have succeeded.
  EXPECT_FALSE(pSystem->BuildPrefabFileName("Cliff", RM_TYPE_PREFAB_LAND, uBad, strFull, strRelative));
  pThemes->Clear();
}

}  // namespace
