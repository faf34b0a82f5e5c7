// The stage of the item tests: a running 2-D system on a current display,
// a scene, a UI resource system whose textures get GPU names when prepared,
// the primitive layers the items draw into, and (when the font package is
// installed) a font manager with DejaVu Sans as its default font.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVUZ_Paths.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "tests/common/ui/VUZTestSupport.h"
#include "tests/qeb/xs/XDisplayTestSupport.h"
#include "tests/support/PrimitiveRecords.h"

namespace vi2itemtest {

inline const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline void* PrepareTexture(cRM_Resource* p) {
  // The host's prepare hook: a GPU name and a 48 x 24 size for every
  // texture but "broken".
  if (p->GetFileName().find("broken") != std::string::npos) return nullptr;
  static uint32_t s_uNext = 40;
  auto* pTexture = static_cast<cRM_Texture*>(p);
  pTexture->SetTextureName(++s_uNext);
  pTexture->SetSize(48, 24);
  return p;
}

inline void* KeepTexture(cRM_Resource* p) { return p; }

class ItemStage : public ::testing::Test {
 protected:
  void SetUp() override {
    cVI2_2DSystem::DestroyInstance();
    m_p2D = cVI2_2DSystem::GetInstance();
    XDisplayManager* pDisplays = XDisplayManager::GetInstance();
    m_uDisplay = pDisplays->Create(new xstest::PlainDisplay, "ItemStage", nullptr, nullptr);
    pDisplays->BeginDisplay(m_uDisplay);
    m_p2D->Initialise({}, {}, false, nullptr, nullptr);
    m_Scene.Initialise(0);
    m_pResources->DestroyAllResources();
    m_pResources->Reset();
    ASSERT_TRUE(m_pResources->Initialise(nullptr, 2, false));
    m_pResources->RegisterCallbacks(cRM_System::kTypeTexture, &PrepareTexture, &KeepTexture, nullptr, 0);
  }
  void TearDown() override {
    m_Scene.Clear();
    m_pResources->DestroyAllResources();
    m_pResources->Reset();
    {
      QebAssertCapture unhooked;
      m_pResources->RegisterCallbacks(cRM_System::kTypeTexture, nullptr, nullptr, nullptr, 0);
    }
    XDisplayManager::GetInstance()->EndDisplay();
    XDisplayManager::GetInstance()->Destroy(m_uDisplay);
    cVI2_2DSystem::DestroyInstance();
    if (m_pFonts) {
      FM_FontManager::DestroyInstance();
      cVUZ_Paths::GetInstance()->SetRoot(m_strRoot.c_str());
    }
  }
  // A font manager whose default font is DejaVu Sans at 20 pixels; false
  // without the font package.
  bool StartFonts() {
    if (!std::filesystem::exists(kDejaVu)) return false;
    cVUZ_Paths::GetInstance()->AddAlias("[FONT]", "<FONT>", "/ui_fonts/");
    m_strRoot = cVUZ_Paths::GetInstance()->GetRoot();
    std::filesystem::create_directories(m_Dir.Path("ui_fonts"));
    std::filesystem::copy_file(kDejaVu, m_Dir.Path("ui_fonts/dejavusans.ttf"),
                               std::filesystem::copy_options::overwrite_existing);
    cVUZ_Paths::GetInstance()->SetRoot((m_Dir.Path() + "/").c_str());
    FM_FontManager::DestroyInstance();
    m_pFonts = FM_FontManager::GetInstance();
    // (No special-character list here: the manager still starts.)
    m_pFonts->Initialise(2048.0f);
    EXPECT_TRUE(m_pFonts->IsInitialised());
    const XID id = m_pFonts->AddFont("DejaVuSans", 20, 1000);
    EXPECT_TRUE(id.IsValid()) << m_Dir.Path();
    m_pFonts->SetDefaultFont(m_pFonts->GetFont(id));
    // The master page gives the font its line height.
    m_pFonts->Update();
    return m_pFonts->GetDefaultFont() != nullptr;
  }
  template <class T>
  T* Make(uint16_t uType, uint16_t uIndex) {
    cVI2_2DP* pItem = m_Scene.CreateItem(uType, XID(uType, uIndex).ToU32(), 0);
    EXPECT_NE(pItem, nullptr);
    EXPECT_EQ(pItem ? pItem->GetType() : 0, uType);
    if (pItem) pItem->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
    return static_cast<T*>(pItem);
  }
  cRM_Texture* AddTexture(const char* pszName) {
    auto* p = static_cast<cRM_Texture*>(m_pResources->CreateResource(cRM_System::kTypeTexture, -1));
    if (p) p->SetFileName(pszName);
    return p;
  }
  // The records one draw of the item adds to layer 0.
  test_support::PrimitiveRecordView Draw(cVI2_2DP* pItem) {
    m_Rm.Primitives().ResetLayers();
    pItem->Render();
    return m_Rm.Records(0);
  }

  test_support::InstalledRenderManager m_Rm;
  cVI2_2DSystem* m_p2D = nullptr;
  uint32_t m_uDisplay = 0;
  cVI2_2DScene m_Scene;
  cRM_System* m_pResources = cRM_System::GetInstance();
  FM_FontManager* m_pFonts = nullptr;
  vuztest::ScratchDir m_Dir{"vi2_items"};
  std::string m_strRoot;
};

}  // namespace vi2itemtest
