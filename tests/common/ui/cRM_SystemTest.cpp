#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui/FM_FontManager.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

std::vector<std::string> g_Prepared;
std::vector<std::string> g_Destroyed;
cRM_Resource* Prepare(cRM_Resource* p) {
  g_Prepared.push_back(p->GetFileName());
  return p->GetFileName().find("broken") == std::string::npos ? p : nullptr;
}
cRM_Resource* Destroy(cRM_Resource* p) {
  g_Destroyed.push_back(p->GetFileName());
  return p;
}

std::vector<std::string> g_Lines;
void CaptureLine(const char* pszLine) { g_Lines.emplace_back(pszLine); }

TEST(CRMSystemTest, HooksPrepareEachResourceOfTheirKindOnceAndDestroyThemAtShutdown) {
  cRM_System* pSystem = cRM_System::GetInstance();
  ASSERT_TRUE(pSystem->Initialise(nullptr, 2, 0));
  EXPECT_FALSE(pSystem->SetResourceHooks(8999, &Prepare, &Destroy, nullptr, 0));  // not a UI kind
  {
    QebAssertCapture asserts;
    EXPECT_FALSE(pSystem->SetResourceHooks(cRM_System::kTypeTexture, nullptr, &Destroy, nullptr, 0));
    EXPECT_EQ(asserts.Count(), 1u);
  }
  // Without hooks a kind with resources cannot load.
  pSystem->AddResource(cRM_System::kTypeTexture, "a.png");
  EXPECT_FALSE(pSystem->LoadAllOfType(cRM_System::kTypeTexture));
  ASSERT_TRUE(pSystem->SetResourceHooks(cRM_System::kTypeTexture, &Prepare, &Destroy, nullptr, 0));
  pSystem->AddResource(cRM_System::kTypeTexture, "b.png");
  pSystem->AddResource(9500, "other.bin");
  g_Prepared.clear();
  EXPECT_TRUE(pSystem->LoadAllOfType(cRM_System::kTypeTexture));
  EXPECT_EQ(g_Prepared, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_TRUE(pSystem->LoadAllOfType(cRM_System::kTypeTexture));  // prepared ones are not prepared again
  EXPECT_EQ(g_Prepared.size(), 2u);
  pSystem->AddResource(cRM_System::kTypeTexture, "broken.png");
  EXPECT_FALSE(pSystem->LoadAllOfType(cRM_System::kTypeTexture));
  EXPECT_EQ(pSystem->CountOfType(cRM_System::kTypeTexture), 3u);

  g_Destroyed.clear();
  pSystem->Shutdown();
  EXPECT_EQ(g_Destroyed, (std::vector<std::string>{"a.png", "b.png"}));  // only what was made
  EXPECT_EQ(pSystem->CountOfType(cRM_System::kTypeTexture), 0u);
  EXPECT_FALSE(pSystem->IsInitialised());
}

TEST(CRMSystemTest, AMissingResourceListIsReportedAsAWarning) {
  g_Lines.clear();
  const VUZ_OutputHook pfnPrevious = VUZ_SetOutputHook(&CaptureLine);
  EXPECT_FALSE(cRM_System::GetInstance()->LoadResourceList("nowhere:/ui_reslist.txt"));
  EXPECT_FALSE(cRM_System::GetInstance()->LoadResourceList(""));
  VUZ_SetOutputHook(pfnPrevious);
  ASSERT_EQ(g_Lines.size(), 1u);
  EXPECT_NE(g_Lines[0].find(
                "] --> ### WARNING ### --> [ Cannot open the UI resource list nowhere:/ui_reslist.txt ]"),
            std::string::npos)
      << g_Lines[0];
  EXPECT_EQ(g_Lines[0].front(), '[');
}

TEST(FMFontManagerTest, TheFirstFontIsTheDefaultAndIdsAreUnique) {
  FM_FontManager* pFonts = FM_FontManager::GetInstance();
  pFonts->Shutdown();
  EXPECT_FALSE(pFonts->AddFont("Arial", 20, 1000));  // not started
  for (int32_t iSize : {0, 100, 3000, 16384}) EXPECT_FALSE(pFonts->Initialise(iSize)) << iSize;
  ASSERT_TRUE(pFonts->Initialise(2048));
  EXPECT_TRUE(pFonts->AddFont("Arial", 20, 1000));
  EXPECT_TRUE(pFonts->AddFont("Blitzkrieg NF", 16, 1001));
  EXPECT_FALSE(pFonts->AddFont("Other", 16, 1001));  // the id is taken
  EXPECT_FALSE(pFonts->AddFont("", 16, 1002));
  EXPECT_FALSE(pFonts->AddFont("Other", 0, 1003));
  ASSERT_NE(pFonts->GetDefaultFont(), nullptr);
  EXPECT_EQ(pFonts->GetDefaultFont()->iId, 1000);
  ASSERT_NE(pFonts->FindFontById(1001), nullptr);
  EXPECT_EQ(pFonts->FindFontById(1001)->strFace, "Blitzkrieg NF");
  EXPECT_EQ(pFonts->FindFontById(1002), nullptr);
  pFonts->Shutdown();
  EXPECT_EQ(pFonts->GetFontCount(), 0u);
}

}  // namespace
