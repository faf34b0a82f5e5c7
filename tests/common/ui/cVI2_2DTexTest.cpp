#include "common/ui/cVI2_2DTex.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xwad/XWadFormat.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "sys/gl/SysGlEgl.h"
#include "tests/qeb/xs/XDisplayTestSupport.h"
#include "tests/common/ui/VI2ItemTestSupport.h"
#include "tests/support/GameDisplayRenderManager.h"
#include "tests/support/PrimitiveRecords.h"

namespace cVI2_2DTexTestCases {

// The item stage with textured items of 64 by 32 units.
class CVI22DTexTest : public vi2itemtest::ItemStage {
 protected:
  cVI2_2DTex* Make(uint16_t uIndex) {
    auto* pTex = ItemStage::Make<cVI2_2DTex>(VI2UI_TYPE_TEXTURE, uIndex);
    if (pTex) pTex->SetRect(0.0f, 0.0f, 64.0f, 32.0f);
    return pTex;
  }
  // The one record a draw adds, or null.
  const XPrimitive* Draw(cVI2_2DTex* pItem) {
    const auto records = ItemStage::Draw(pItem);
    return records.size() == 1 ? &records[0] : nullptr;
  }
};

TEST_F(CVI22DTexTest, ANamedTextureIsPreparedOnTheFirstDrawAndDrawnAsATexturedQuad) {
  cVI2_2DTex* pItem = Make(20);
  ASSERT_NE(pItem, nullptr);
  EXPECT_TRUE(pItem->IsTextured());
  EXPECT_TRUE(pItem->UsesVertexBuffer());
  // Nothing to show yet: no record, and nothing left to build.
  pItem->MarkDirty(cVI2_2DP::kDirtyAppearance);
  EXPECT_EQ(Draw(pItem), nullptr);
  EXPECT_EQ(pItem->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance, 0u);

  cRM_Texture* pPicture = AddTexture("root:/UIData/textures/Loading_Farm.png");
  ASSERT_NE(pPicture, nullptr);
  pItem->SetTextureByName("Loading_Farm.png");
  EXPECT_EQ(pItem->GetResID(), pPicture->GetID().ToU32());
  const XPrimitive* pRecord = Draw(pItem);
  ASSERT_NE(pRecord, nullptr);
  EXPECT_EQ(pRecord->uKind, 2u);
  EXPECT_NE(pRecord->m_TexID[0], 0u);
  EXPECT_EQ(pRecord->m_TexID[0], pPicture->GetTextureName());
  EXPECT_EQ(pRecord->fWidth, 64.0f);
  EXPECT_EQ(pRecord->fHeight, 32.0f);
  EXPECT_EQ(pRecord->uFlags, 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pRecord->afTexCoords[i], i < 2 ? 0.0f : 1.0f) << i;
  EXPECT_EQ(pItem->GetTextureResource(), pPicture);

  // A texture that cannot be prepared draws nothing; a missing name is
  // reported and the item keeps its picture.
  AddTexture("root:/UIData/textures/broken.png");
  cVI2_2DTex* pBroken = Make(21);
  pBroken->SetTextureByName("broken.png");
  EXPECT_EQ(Draw(pBroken), nullptr);
  QebAssertCapture asserts;
  pItem->SetTextureByName("root:/UIData/textures/Nowhere.png");
  EXPECT_TRUE(asserts.HasExpression("res"));
  EXPECT_EQ(pItem->GetResID(), pPicture->GetID().ToU32());
}

// A 64 x 32 picture at (32, 96) of a 256 x 128 atlas page, as an archive's
// directory reader makes the two nodes.
class CVI22DTexAtlasTest : public CVI22DTexTest {
 protected:
  void SetUp() override {
    CVI22DTexTest::SetUp();
    XWadFormat::FileRecord page;
    page.atlasWidth = 256;
    page.atlasHeight = 128;
    m_Page.SetFromRecord(page, nullptr);
    XWadFormat::FileRecord cut;
    cut.rectX = 32;
    cut.rectY = 96;
    cut.rectWidth = 64;
    cut.rectHeight = 32;
    m_Cut.SetFromRecord(cut, nullptr);
    m_Cut.SetAtlasNode(&m_Page);
  }
  XWadNode m_Page;
  XWadNode m_Cut;
};

TEST_F(CVI22DTexAtlasTest, APictureOfAnAtlasPageDrawsItsOwnPartOfThePageMarkedAsAtlas) {
  static constexpr float kPart[4] = {0.125f, 0.75f, 0.375f, 1.0f};
  cRM_Texture* pCut = AddTexture("uidata:/textures/cut.png");
  ASSERT_TRUE(pCut->SetFromWadNode(&m_Cut));
  ASSERT_TRUE(pCut->IsInAtlas());
  cVI2_2DTex* pItem = Make(20);
  pItem->SetResID(pCut->GetID().ToU32());
  const XPrimitive* pRecord = Draw(pItem);
  ASSERT_NE(pRecord, nullptr);
  EXPECT_EQ(pRecord->m_TexID[0], pCut->GetTextureName());
  EXPECT_EQ(pRecord->uFlags, XPrimitive::kFlagMatrix | XPrimitive::kFlagAtlas);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pRecord->afTexCoords[i], kPart[i]) << i;
    EXPECT_EQ(pItem->GetTexRect()[i], kPart[i]) << i;
  }

  // A query naming the atlas picture keeps its rectangle; one naming a
  // texture of its own draws it whole and no longer as atlas.
  cRM_Texture* pWhole = AddTexture("uidata:/textures/whole.png");
  cNDS_Query query;
  query.m_TextureID = pCut->GetID();
  for (int i = 0; i < 4; ++i) query.m_TextureRect[i] = kPart[i];
  cVI2_2DTex* pQueried = Make(21);
  EXPECT_TRUE(pQueried->SetValueFromQuery(query));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pQueried->GetTexRect()[i], kPart[i]) << i;
  query.m_TextureID = pWhole->GetID();
  EXPECT_TRUE(pQueried->SetValueFromQuery(query));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pQueried->GetTexRect()[i], i < 2 ? 0.0f : 1.0f) << i;
  pRecord = Draw(pQueried);
  ASSERT_NE(pRecord, nullptr);
  EXPECT_EQ(pRecord->m_TexID[0], pWhole->GetTextureName());
  EXPECT_EQ(pRecord->uFlags & XPrimitive::kFlagAtlas, 0u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pRecord->afTexCoords[i], i < 2 ? 0.0f : 1.0f) << i;
}

TEST_F(CVI22DTexTest, SettingATextureAsksForARebuildOnceAndShowsTheWholeTexture) {
  cVI2_2DTex* pItem = Make(20);
  cRM_Texture* pWhole = AddTexture("whole.png");
  pWhole->SetTextureName(7);
  pItem->SetTextureResource(pWhole);
  EXPECT_EQ(pItem->GetTexRect()[2], 1.0f);
  EXPECT_NE(pItem->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance, 0u);
  pItem->BuildVertexBuffer();
  EXPECT_EQ(pItem->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance, 0u);
  // Setting the current resource again changes nothing.
  pItem->SetTextureResource(pWhole);
  EXPECT_EQ(pItem->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance, 0u);
}

TEST_F(CVI22DTexTest, AProxyNameThatNamesNoSurfaceDrawsNothingAndStaysToBeBuilt) {
  cVI2_2DTex* pItem = Make(20);
  pItem->SetProxyTextureName("NoSuchSurface");
  pItem->MarkDirty(cVI2_2DP::kDirtyAppearance);
  {
    // No render manager: reported, nothing drawn.
    XOpenGLRenderManager::c_pTheInstance = nullptr;
    QebAssertCapture asserts;
    pItem->Render();
    EXPECT_TRUE(asserts.HasExpression("pRenderManager"));
    XOpenGLRenderManager::c_pTheInstance = m_Rm.Get();
    EXPECT_TRUE(m_Rm.Records(0).empty());
  }
  EXPECT_NE(pItem->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance, 0u);
}

// A proxy naming a render surface of the engine's context draws that
// surface's texture. A surface is stored bottom row first: its picture is
// drawn with the rectangle's top and bottom v exchanged. The context is a
// real one, off screen (EGL), so that the surface has its driver texture.
TEST_F(CVI22DTexTest, AProxyPictureDrawsItsRenderSurfaceWithTopAndBottomExchanged) {
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->SetContext(nullptr);
  gl->SetDriver(nullptr, nullptr);
  gl->Reset();
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = sys::GlEglContext::Create(4, 5, 64, 32, nullptr, strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  // The stage's own display gives way to the game display while the
  // render manager starts on it.
  XDisplayManager::GetInstance()->EndDisplay();
  {
    test_support::GameDisplayRenderManager started;
    ASSERT_TRUE(started.Start(pEgl.get(), strWhy)) << strWhy;
    XOglContext* pContext = started.Get()->GetContext();
    ASSERT_NE(pContext, nullptr);
    ASSERT_EQ(pContext->CreateRenderSurface("UIProxy", 16, 8, XImage::kImageFormat_A8R8G8B8), 0);
    ASSERT_TRUE(pContext->MakeSurfaceTexture("UIProxy"));
    const uint32_t uSurface =
        XOglContext::SurfaceTexture(static_cast<XContainer*>(pContext->FindNamedRenderSurface("UIProxy")));
    ASSERT_NE(uSurface, 0u);

    cVI2_2DTex* pItem = Make(20);
    pItem->SetProxyTextureName("UIProxy");
    // A query without a texture id gives the item only its rectangle.
    const float afRect[4] = {0.25f, 0.125f, 0.75f, 0.5f};
    cNDS_Query query;
    for (int i = 0; i < 4; ++i) query.m_TextureRect[i] = afRect[i];
    ASSERT_TRUE(pItem->SetValueFromQuery(query));
    XPrimitiveSystem& prims = started.Get()->GetPrimitiveSystem();
    prims.ResetLayers();
    pItem->Render();
    const test_support::PrimitiveRecordView records = test_support::PrimitiveRecords(prims, 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_TexID[0], uSurface);
    const float afDrawn[4] = {0.25f, 0.5f, 0.75f, 0.125f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(records[0].afTexCoords[i], afDrawn[i]) << i;
    EXPECT_EQ(records[0].uFlags & XPrimitive::kFlagAtlas, 0u);
    // The item's own rectangle is left as it was.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pItem->GetTexRect()[i], afRect[i]) << i;
    prims.ResetLayers();
    pContext->RemoveRenderSurface("UIProxy");
  }
  XOpenGLRenderManager::c_pTheInstance = m_Rm.Get();
  gl->SetContext(nullptr);
  gl->SetDriver(nullptr, nullptr);
  pEgl.reset();
  XDisplayManager::GetInstance()->BeginDisplay(m_uDisplay);
}

TEST_F(CVI22DTexTest, TheProxyNameTravelsInTheTexBlockAndInClonesAndResetDropsIt) {
  cVI2_2DTex* pItem = Make(20);
  Json::Value plain;
  ASSERT_TRUE(pItem->SaveJSON(plain));
  EXPECT_FALSE(plain.isMember("tex"));
  pItem->SetProxyTextureName("WaterReflection");
  pItem->SetActivated(true);
  Json::Value block;
  ASSERT_TRUE(pItem->SaveJSON(block));
  EXPECT_EQ(block["tex"]["m_ProxyTextureName"].asString(), "WaterReflection");

  cVI2_2DTex* pLoaded = Make(21);
  ASSERT_TRUE(pLoaded->LoadJSON(block));
  EXPECT_STREQ(pLoaded->GetProxyTextureName().c_str(), "WaterReflection");
  EXPECT_FALSE(pLoaded->IsActivated());  // not saved
  // A null name leaves the item's own.
  block["tex"]["m_ProxyTextureName"] = Json::Value();
  pLoaded->SetProxyTextureName("Kept");
  ASSERT_TRUE(pLoaded->LoadJSON(block));
  EXPECT_STREQ(pLoaded->GetProxyTextureName().c_str(), "Kept");

  XIDBase* pClone = pItem->Clone();
  ASSERT_NE(pClone, nullptr);
  auto* pCopy = static_cast<cVI2_2DTex*>(pClone);
  EXPECT_EQ(pCopy->GetType(), VI2UI_TYPE_TEXTURE);
  EXPECT_STREQ(pCopy->GetProxyTextureName().c_str(), "WaterReflection");
  EXPECT_TRUE(pCopy->IsActivated());
  delete pCopy;

  pItem->AfterRefresh();
  EXPECT_FALSE(pItem->IsActivated());
  pItem->Reset();
  EXPECT_TRUE(pItem->GetProxyTextureName().IsEmpty());
  EXPECT_EQ(pItem->GetTexRect()[0], 0.0f);
  EXPECT_EQ(pItem->GetTexRect()[3], 1.0f);
}

TEST_F(CVI22DTexTest, AQueryTakesItsTextureAndRectangleAndATintedItemDrawsItsTint) {
  cVI2_2DTex* pItem = Make(20);
  cRM_Texture* pPicture = AddTexture("root:/UIData/textures/Query.png");
  pPicture->SetTextureName(9);
  cNDS_Query query;
  // A null texture id only takes the rectangle.
  const float afPart[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (int i = 0; i < 4; ++i) query.m_TextureRect[i] = afPart[i];
  pItem->ClearDirty(cVI2_2DP::kDirtyAppearance);
  EXPECT_TRUE(pItem->SetValueFromQuery(query));
  EXPECT_NE(pItem->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance, 0u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pItem->GetTexRect()[i], afPart[i]) << i;
  EXPECT_EQ(pItem->GetResID(), 0u);
  // A texture of its own is drawn whole.
  query.m_TextureID = pPicture->GetID();
  EXPECT_TRUE(pItem->SetValueFromQuery(query));
  EXPECT_EQ(pItem->GetResID(), pPicture->GetID().ToU32());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pItem->GetTexRect()[i], i < 2 ? 0.0f : 1.0f) << i;

  pItem->SetSaturated(true);
  pItem->SetSaturateValue1(0.25f);
  pItem->SetSaturateValue2(0.75f);
  pItem->SetSaturateColour1({0.1f, 0.2f, 0.3f, 0.4f});
  pItem->SetSaturateColour2({0.5f, 0.6f, 0.7f, 0.8f});
  const XPrimitive* pRecord = Draw(pItem);
  ASSERT_NE(pRecord, nullptr);
  EXPECT_EQ(pRecord->m_TexID[0], 9u);
  EXPECT_TRUE(pRecord->bTexFX);
  EXPECT_EQ(pRecord->fDesaturation, 0.75f);
  EXPECT_EQ(pRecord->fToning, 0.25f);
  EXPECT_EQ(pRecord->afPaperColour[2], 0.3f);
  EXPECT_EQ(pRecord->afStainColour[3], 0.8f);
  pItem->SetSaturated(false);
  pRecord = Draw(pItem);
  ASSERT_NE(pRecord, nullptr);
  EXPECT_FALSE(pRecord->bTexFX);
}

}  // namespace cVI2_2DTexTestCases
