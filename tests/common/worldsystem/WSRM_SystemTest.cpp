#include <gtest/gtest.h>

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

int s_iPrepared = 0;
void* Prepare(WSRM_Resource* pResource) {
  ++s_iPrepared;
  return pResource;  // any non-null asset
}
bool Release(WSRM_Resource*) { return true; }
WSRM_Resource* Collision(WSRM_Resource* p) { return p; }

class WSRMSystemTest : public ::testing::Test {
 protected:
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
  for (const Case& c : kCases) EXPECT_EQ(WSRM_System::GetTypeFromExtension(c.pszName), c.uType) << c.pszName;
}

TEST_F(WSRMSystemTest, StartsItsTablesAndKeepsTheApplicationsCallbacks) {
  WSRM_System* pSystem = WSRM_System::GetInstance();
  EXPECT_FALSE(pSystem->Initialise(2, "", false, false));  // no base directory
  EXPECT_FALSE(pSystem->IsInitialised());
  EXPECT_FALSE(pSystem->PrepareAll(RM_TYPE_PREFAB));
  ASSERT_TRUE(pSystem->Initialise(2, "/data", false, false));
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_TEXTURE).GetCapacity(), WSRM_System::kTextureCapacity);
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_PREFAB).GetCapacity(), WSRM_System::kPrefabCapacity);
  // Prefab kinds share the prefab table.
  EXPECT_EQ(&pSystem->GetManager(RM_TYPE_PREFAB_LAND), &pSystem->GetManager(RM_TYPE_PREFAB));
  EXPECT_EQ(WSRM_System::GetTableIndex(RM_TYPE_PREFAB_DECAL), RM_TYPE_PREFAB - RM_TYPE_BASE);

  EXPECT_EQ(pSystem->RegisterCallbacks(RM_TYPE_TEXTURE, &Prepare, &Release, nullptr, false), RM_TYPE_TEXTURE);
  EXPECT_EQ(pSystem->RegisterCollisionCallback(RM_TYPE_TEXTURE, &Collision), RM_TYPE_TEXTURE);
  EXPECT_EQ(pSystem->RegisterCallbacks(RM_TYPE_MAX, &Prepare, &Release, nullptr, false), RM_TYPE_BASE);
  EXPECT_EQ(pSystem->RegisterCallbacks(42, &Prepare, &Release, nullptr, false), RM_TYPE_BASE);
  const WSRM_Manager& rTextures = pSystem->GetManager(RM_TYPE_TEXTURE);
  EXPECT_EQ(rTextures.GetPrepare(), &Prepare);
  EXPECT_EQ(rTextures.GetRelease(), &Release);
  EXPECT_EQ(rTextures.GetCollision(), &Collision);
  {
    QebAssertCapture asserts;
    pSystem->RegisterCallbacks(RM_TYPE_PREFAB, nullptr, nullptr, nullptr, false);
    EXPECT_TRUE(asserts.HasExpression("prepare"));
    EXPECT_TRUE(asserts.HasExpression("destroy"));
  }

  // Resources take the lowest free index; a name is stored once.
  const uint32_t uTex = static_cast<uint32_t>(RM_TYPE_TEXTURE) << 16;
  WSRM_Resource* pFirst = pSystem->CreateResource(uTex, "land/a.png");
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(pFirst->GetID(), uTex | 1u);
  EXPECT_NE(dynamic_cast<WSRM_Texture*>(pFirst), nullptr);
  WSRM_Resource* pAt7 = pSystem->CreateResource(uTex | 7u, "land/b.png");
  ASSERT_NE(pAt7, nullptr);
  EXPECT_EQ(pAt7->GetID(), uTex | 7u);
  EXPECT_EQ(pSystem->CreateResource(uTex, "land/a.png"), nullptr);            // the name is stored already
  EXPECT_EQ(pSystem->CreateResource(uTex | 0xFFFFu, "land/c.png"), nullptr);  // beyond the table
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_TEXTURE).GetByID(uTex | 7u), pAt7);
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_TEXTURE).FindByName("land/b.png"), pAt7);
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_TEXTURE).GetCount(), 2u);
  {
    QebAssertCapture asserts;
    EXPECT_EQ(pSystem->CreateResource(static_cast<uint32_t>(RM_TYPE_PREFAB) << 16, "x"), nullptr);
    EXPECT_TRUE(asserts.HasExpression("r"));
  }

  // Preparing makes the asset of every resource without one, in mode 2.
  s_iPrepared = 0;
  EXPECT_TRUE(pSystem->PrepareAll(RM_TYPE_TEXTURE));
  EXPECT_EQ(s_iPrepared, 2);
  EXPECT_EQ(pFirst->GetAsset(), pFirst);
  EXPECT_TRUE(pSystem->PrepareAll(RM_TYPE_TEXTURE));
  EXPECT_EQ(s_iPrepared, 2);  // made once

  pSystem->Shutdown();
  EXPECT_FALSE(pSystem->IsInitialised());
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_TEXTURE).GetCount(), 0u);
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_TEXTURE).GetPrepare(), nullptr);
}

TEST_F(WSRMSystemTest, TheUserEditorLoadsOnlyPublicResources) {
  WSRM_System* pSystem = WSRM_System::GetInstance();
  EXPECT_EQ(pSystem->GetDomainFilter(), 2);
  pSystem->SetDomainFilter(1);
  ASSERT_TRUE(pSystem->Initialise(2, "/data", false, true));
  EXPECT_EQ(pSystem->GetDomainFilter(), 1);
  EXPECT_TRUE(pSystem->IsEditorRunMode());
  pSystem->Reset();
  EXPECT_EQ(pSystem->GetDomainFilter(), 2);
  EXPECT_FALSE(pSystem->IsInitialised());
}

}  // namespace
