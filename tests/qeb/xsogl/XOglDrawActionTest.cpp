// The OpenGL draw action on the recording driver: the action's own state
// (layers, overrides, stream buffer, matrices, bounding spheres), the
// geometry, state and texture handlers, the screen passes and the world sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "XGLTestSupport.h"
#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xctr/XActionDispatchTable.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XStateManager.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsogl/XOglApiResourceManager.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOglDrawHandlers.h"
#include "qeb/xsogl/XSOglUnit.h"
#include "tests/support/SceneLibraryStart.h"

namespace {

// The tests marked  dispatch through the action's method table: in
// this test program the table still resolves the handled classes to the
// standard scene methods (the OpenGL bindings, registered after the scene
// library started, do not reach it yet), so they are held back until the
// binding order is mended.
class XOglDrawActionTest : public XGLFakeDrawActionTest {
 protected:
  void TearDown() override {
    for (XContainer* p : owned) p->Release();
    XOglApiResourceManager::GetInstance()->SetReduceTextures(false);
    XGLFakeDrawActionTest::TearDown();
  }
  template <class T>
  T* Make() {
    IXUnknown* p = T::c_class.CreateInstance();
    p->AddRef();
    T* t = static_cast<T*>(XContainerFromUnknown(p));
    owned.push_back(t);
    return t;
  }
  template <class E>
  static void Fill(QebArray** pp, const std::vector<E>& v) {
    std::memcpy(XMFImpl::Resize(pp, static_cast<uint32_t>(v.size() * sizeof(E)), 1, XMFImpl::kDiscard),
                v.data(), v.size() * sizeof(E));
  }
  // As Fill, for an array of elements of k values each (a position set's
  // array holds one element of three floats a vertex).
  template <class E>
  static void FillElements(QebArray** pp, const std::vector<E>& v, uint32_t k) {
    std::memcpy(XMFImpl::Resize(pp, static_cast<uint32_t>(v.size() / k), static_cast<uint32_t>(k * sizeof(E)),
                                XMFImpl::kDiscard),
                v.data(), v.size() * sizeof(E));
  }
  static void FillIndices(XIndexSet* p, uint32_t n) {
    auto* pOut = reinterpret_cast<uint16_t*>(XMFImpl::Resize(&p->m_Index, n, 2, XMFImpl::kDiscard));
    for (uint32_t i = 0; i < n; ++i) pOut[i] = static_cast<uint16_t>(i % 4);
  }
  static void Append(XContainer* pOwner, QebArray** ppList, XContainer* pItem) {
    XMFImpl::AppendInterface(
        pOwner,
        static_cast<uint32_t>(reinterpret_cast<uint8_t*>(ppList) - reinterpret_cast<uint8_t*>(pOwner)),
        static_cast<IXSerializable*>(pItem));
  }
  // A plain shape of one triangle (nine positions at 0.25) under the simple
  // shader, with texture coordinates when asked.
  XShape* PlainTriangleShape(XSimpleShader* pShader, bool bTexCoords) {
    auto* pSet = Make<XTriangleSet>();
    auto* pCoords = Make<XCoord3fSet>();
    FillElements(&pCoords->m_Coord, std::vector<float>(9, 0.25f), 3);
    pCoords->AddRef();
    pSet->m_pCoordSet = pCoords;
    if (bTexCoords) {
      auto* pUVs = Make<XTexCoord2fSet>();
      FillElements(&pUVs->m_TexCoord, std::vector<float>{0, 0, 1, 0, 1, 1}, 2);
      pUVs->AddRef();
      pSet->m_pTexCoordSet = pUVs;
    }
    pSet->m_PrimitiveCount = 1;
    auto* pShape = Make<XShape>();
    pShader->AddRef();
    pShape->m_pShader = pShader;
    pSet->AddRef();
    pShape->m_pGeometry = pSet;
    return pShape;
  }
  // A geometry set of one float position stream.
  XPsGeoSet* GeoSet(int32_t eType, uint32_t uPrimitives, XIndexSet* pIndices) {
    auto* pData = Make<XPsVertexDataSet>();
    pData->m_PsParameterName = "INvert.Position";
    pData->m_Format = static_cast<int32_t>(XGL_FLOAT);
    pData->m_Dimensions = 3;
    Fill(&pData->m_Data, std::vector<float>(12 * 3, 1.0f));
    auto* pSet = Make<XPsGeoSet>();
    Append(pSet, &pSet->m_VertexData, pData);
    pSet->m_Type = eType;
    pSet->m_PrimitiveCount = uPrimitives;
    if (pIndices) {
      pIndices->AddRef();
      pSet->m_IndexSet = pIndices;
    }
    return pSet;
  }
  bool Has(const std::string& s) const {
    for (const std::string& c : d.calls)
      if (c == s) return true;
    return false;
  }
  XImage* Image(const char* pszName, uint16_t w, uint16_t h, uint16_t uLevels) {
    XImage* p = Make<XImage>();
    p->m_Name = pszName;
    p->m_Format = XImage::kImageFormat_A8R8G8B8;
    p->m_Width = w;
    p->m_Height = h;
    p->m_MipLevels = uLevels;
    EXPECT_TRUE(p->AllocateLevels(true));
    return p;
  }
  XOglTextureMap* Map(XImage* pImage) {
    auto* pMap = Make<XOglTextureMap>();
    pImage->AddRef();
    pMap->m_Texture = pImage;
    return pMap;
  }
  // The (width, height) of each glTexImage2D, in order.
  std::vector<std::pair<int, int>> Uploads() const {
    std::vector<std::pair<int, int>> out;
    for (const std::string& c : d.calls) {
      int t, l, i, w, h;
      if (std::sscanf(c.c_str(), "glTexImage2D(%d,%d,%d,%d,%d", &t, &l, &i, &w, &h) == 5)
        out.emplace_back(w, h);
    }
    return out;
  }

  std::vector<XContainer*> owned;
};

TEST_F(XOglDrawActionTest, ShapesOfAnotherLayerAreSkipped) {
  // (shape layer, current layer, drawn)
  const struct {
    uint32_t uShape, uCurrent;
    bool bDrawn;
  } kCases[] = {{0, 5, true}, {3, 5, false}, {3, 0, true}, {3, 3, true}};
  for (const auto& c : kCases) {
    auto* pShape = Make<XPsShape>();
    pShape->m_PassTag = c.uShape;
    pShape->m_pGeometry = GeoSet(kPsGeoType_Quads, 2, nullptr);
    pShape->m_pGeometry->AddRef();
    a->SetLayer(&c.uCurrent);
    d.ClearCalls();
    a->Dispatch(pShape);
    EXPECT_EQ(d.Count("glDrawArrays(7,0,8)"), c.bDrawn ? 1u : 0u) << c.uShape << " at " << c.uCurrent;
  }
}

TEST_F(XOglDrawActionTest, EachActionMakesItsOwnQuadBuffersAndDeletesThemOnTheirContext) {
  // An action made after another (a display made again) fills its own
  // buffers: a name another action made may stand for something else now.
  auto makeAction = [this]() {
    IXUnknown* p = XOglDrawAction::c_class.CreateInstance();
    p->AddRef();
    auto* pAction = static_cast<XOglDrawAction*>(static_cast<IXAction*>(p));
    pAction->SetRenderContext(static_cast<IXUnknown*>(ctx));
    return pAction;
  };
  EXPECT_EQ(a->BindFullScreenQuad(), 4);
  a->DrawFullScreenQuadGeometry();
  XOglDrawAction* pSecond = makeAction();
  EXPECT_EQ(pSecond->BindFullScreenQuad(), 4);
  pSecond->DrawFullScreenQuadGeometry();
  EXPECT_EQ(d.Count("glBufferData(34962,64,"), 2u);  // the passes' quad, once each
  EXPECT_EQ(d.Count("glBufferData(34962,96,"), 2u);  // the quad geometry, once each

  struct Case {
    const char* pszWhat;
    bool bSameContext;
    size_t uDeleted;
  } const kCases[] = {{"released on its context", true, 2}, {"released after its context went", false, 0}};
  for (const Case& c : kCases) {
    XOglDrawAction* pAction = makeAction();
    pAction->BindFullScreenQuad();
    pAction->DrawFullScreenQuadGeometry();
    XGLTestHost other;
    XGLContext otherRecord;
    if (!c.bSameContext) {
      ASSERT_EQ(otherRecord.Create(2, &other, nullptr), 0);
    }
    d.ClearCalls();
    pAction->Release();
    for (int i = 0; i < 2; ++i) gl->FlushDeletedObjects();  // buffers go late
    size_t uDeleted = 0;
    for (const std::string& strCall : d.calls) {
      if (strCall.rfind("glDeleteBuffers(", 0) == 0)
        uDeleted += 1 + static_cast<size_t>(std::count(strCall.begin(), strCall.end(), ','));
    }
    EXPECT_EQ(uDeleted, c.uDeleted) << c.pszWhat;
    if (!c.bSameContext) {
      ASSERT_EQ(pContext->MakeCurrent(), 0);
    }
  }
  pSecond->Release();
}

TEST_F(XOglDrawActionTest, OverrideOfOneKindReplacesTheFirst) {
  auto* p1 = Make<XBlendModeGL>();
  auto* p2 = Make<XBlendModeGL>();
  auto* pCull = Make<XCullFace>();
  a->PushOverrideAttribute(p1);
  a->PushOverrideAttribute(pCull);
  a->PushOverrideAttribute(p2);
  uint32_t n = 0;
  XAttribute* const* pp = a->GetOverrideAttributes(&n);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(pp[0], p2);
  EXPECT_EQ(a->RemoveOverrideAttribute(&XBlendModeGL::c_class), 0);
  EXPECT_EQ(a->RemoveOverrideAttribute(&XBlendModeGL::c_class), E_FAIL);
}

TEST_F(XOglDrawActionTest, ShowBoundsQueuesOneSpherePerShape) {
  a->SetShowBounds(true);
  for (int i = 0; i < 3; ++i) {
    auto* pShape = Make<XPsShape>();
    pShape->m_Bounds.Radius = 2.0f;
    a->Dispatch(pShape);
  }
  ASSERT_EQ(a->GetSphereQueue().size(), 3u);
  EXPECT_FLOAT_EQ(a->GetSphereQueue()[0].m11, 2.0f);
  // The mesh: 182 points on the unit sphere, 360 triangles of valid indices.
  std::vector<float> points(182 * 3);
  std::vector<uint16_t> indices(1080);
  XOglDrawAction::BuildSpherePoints(points.data());
  XOglDrawAction::BuildSphereIndices(indices.data());
  for (uint32_t i = 0; i < 182; ++i)
    EXPECT_NEAR(std::hypot(points[3 * i], points[3 * i + 1], points[3 * i + 2]), 1.0f, 1e-5f) << i;
  for (uint16_t u : indices) EXPECT_LT(u, 182u);
}

TEST_F(XOglDrawActionTest, StreamBufferStepsBy16AndNeverPassesItsEnd) {
  EXPECT_EQ(a->GetStreamBufferSize(), 131072u);
  ASSERT_NE(a->AllocateStream(1), nullptr);
  EXPECT_EQ(a->GetStreamOffset(), 16u);
  a->ResetStream();
  ASSERT_NE(a->AllocateStream(131056), nullptr);
  EXPECT_EQ(a->GetStreamOffset(), 131056u);
  EXPECT_EQ(a->AllocateStream(16), nullptr);
  EXPECT_EQ(a->GetStreamOffset(), 131056u);
  EXPECT_EQ(a->SetStreamBufferSize(64), E_FAIL);  // the block exists
}

TEST_F(XOglDrawActionTest, ViewMatrixInvalidatesLightsAndInverseWorldDoesNot) {
  auto* pLight = Make<XPsLight>();
  XDrawLightList lights(2);
  lights[0].pLight = pLight;
  lights[0].aViewValues[2] = 4.0f;
  lights[0].bValid = 1;
  a->SetLightRecords(&lights);
  XMatrix4f v;
  v.SetTranslation(1.0f, 2.0f, 3.0f);
  a->SetViewMatrix(v);
  EXPECT_EQ(lights[0].bValid, 0);
  EXPECT_EQ(lights[0].aViewValues[2], 0.0f);
  EXPECT_FLOAT_EQ(a->GetInverseViewMatrix().m41, -1.0f);
  XMatrix4f w;
  w.SetTranslation(5.0f, 0.0f, 0.0f);
  a->SetWorldMatrix(w);
  EXPECT_FLOAT_EQ(a->GetInverseViewMatrix().m41, -1.0f);
  EXPECT_FLOAT_EQ(a->GetModelViewMatrix().m41, 6.0f);
  a->SetLightRecords(nullptr);
}

TEST_F(XOglDrawActionTest, AttributeNamesAndInterleaving) {
  char sz[257];
  ASSERT_TRUE(XOglAttributeName("INvert.UV", sz));
  EXPECT_STREQ(sz, "INvertUV");
  ASSERT_TRUE(XOglAttributeName("NoPoint", sz));
  EXPECT_STREQ(sz, "NoPoint");
  EXPECT_FALSE(XOglAttributeName(std::string(300, 'a').c_str(), sz));
  // A byte set of 3 components takes 4 bytes beside a 3-float position.
  auto* pSet = GeoSet(kPsGeoType_Quads, 1, nullptr);
  auto* pColour = Make<XPsVertexDataSet>();
  pColour->m_PsParameterName = "INvert.Colour";
  pColour->m_Format = static_cast<int32_t>(XGL_UNSIGNED_BYTE);
  pColour->m_Dimensions = 3;
  Fill(&pColour->m_Data, std::vector<uint8_t>(12 * 3, 7));
  Append(pSet, &pSet->m_VertexData, pColour);
  a->Dispatch(pSet);
  EXPECT_EQ(pSet->m_BackEnd.aWords[1], 16u);  // stride
  EXPECT_EQ(pSet->m_BackEnd.aWords[2], 16u * 12u);
}

TEST_F(XOglDrawActionTest, PrimitiveKindsDrawTheirIndexCounts) {
  auto* pIndices = Make<XIndexSet>();
  FillIndices(pIndices, 12);
  a->Dispatch(GeoSet(kPsGeoType_IndexedTriangleStrip, 10, pIndices));
  EXPECT_EQ(d.Count("glDrawElements(5,12,5123,"), 1u);
  d.ClearCalls();
  a->Dispatch(GeoSet(kPsGeoType_IndexedTriangles, 4, nullptr));
  EXPECT_EQ(d.Count("glDraw"), 0u);
  // More primitives than indices: never more indices than the set holds.
  d.ClearCalls();
  a->Dispatch(GeoSet(kPsGeoType_IndexedTriangles, 100, pIndices));
  EXPECT_EQ(d.Count("glDrawElements(4,12,5123,"), 1u);
}

TEST_F(XOglDrawActionTest, IndexSetThatGrowsIsMadeAnew) {
  auto* pIndices = Make<XIndexSet>();
  FillIndices(pIndices, 6);
  auto* pSet = GeoSet(kPsGeoType_IndexedTriangles, 2, pIndices);
  a->Dispatch(pSet);
  EXPECT_TRUE(Has("glBufferData(34963,12,p,35044)"));
  for (bool bResizeMark : {true, false}) {
    const uint32_t uCount = bResizeMark ? 12 : 18;
    FillIndices(pIndices, uCount);
    pIndices->m_aRuntime[XIndexArray::kRuntimeResize] = bResizeMark ? 1 : 0;
    pIndices->SetChanged();
    pSet->m_PrimitiveCount = uCount / 3;
    d.ClearCalls();
    a->Dispatch(pSet);
    EXPECT_TRUE(Has("glBufferData(34963," + std::to_string(uCount * 2) + ",p,35044)"));
    EXPECT_EQ(d.Count("glDrawElements(4," + std::to_string(uCount) + ",5123,"), 1u);
    EXPECT_EQ(d.Count("glMapBuffer"), 0u);
  }
}

TEST_F(XOglDrawActionTest, TooLargeInterleavedSetIsRefused) {
  auto* pSet = GeoSet(kPsGeoType_Quads, 1, nullptr);
  auto* pData = owned[owned.size() - 2];
  // 174,763 vertices of 12 bytes: 2,097,156 bytes, past the work buffer.
  Fill(&static_cast<XPsVertexDataSet*>(pData)->m_Data, std::vector<float>((2097152 / 12 + 1) * 3, 0.0f));
  a->Dispatch(pSet);
  EXPECT_EQ(d.Count("glBufferData"), 0u);
  EXPECT_EQ(pSet->m_BackEnd.uByte, 0);
}

TEST_F(XOglDrawActionTest, BlendAndCullStates) {
  // Read from the state cache: the wrappers skip changes it already holds.
  XGLContextBase* c = gl->GetContext();
  auto* pBlend = Make<XBlendModeGL>();
  pBlend->m_SourceFactor = 6;
  pBlend->m_DestFactor = 7;
  a->Dispatch(pBlend);
  EXPECT_TRUE(gl->IsEnabled(XGL_BLEND));
  EXPECT_EQ(c->m_BlendFactors[0], XGL_SRC_ALPHA);
  EXPECT_EQ(c->m_BlendFactors[1], XGL_ONE_MINUS_SRC_ALPHA);
  pBlend->m_SourceFactor = 1;
  pBlend->m_DestFactor = 0;
  a->Dispatch(pBlend);
  EXPECT_FALSE(gl->IsEnabled(XGL_BLEND));
  pBlend->m_SourceFactor = 11;
  pBlend->m_DestFactor = 7;
  a->Dispatch(pBlend);
  EXPECT_TRUE(gl->IsEnabled(XGL_BLEND));
  EXPECT_EQ(c->m_BlendFactors[0], XGL_ONE);
  EXPECT_EQ(c->m_BlendFactors[1], XGL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(c->m_BlendEquation[0], XGL_FUNC_REVERSE_SUBTRACT);
  auto* pCull = Make<XCullFace>();
  pCull->m_CullMode = 2;
  a->SetShadowCompare(true);
  a->Dispatch(pCull);
  EXPECT_EQ(c->m_CullFace, XGL_FRONT);
  a->SetShadowCompare(false);
  a->Dispatch(pCull);
  EXPECT_EQ(c->m_CullFace, XGL_BACK);
  pCull->m_CullMode = 0;
  a->Dispatch(pCull);
  EXPECT_FALSE(gl->IsEnabled(XGL_CULL_FACE));
}

TEST_F(XOglDrawActionTest, ReducedTexturesAndLevels) {
  XOglApiResourceManager::GetInstance()->SetReduceTextures(true);
  a->Dispatch(Map(Image("sky", 2048, 512, 1)));
  EXPECT_EQ(Uploads(), (std::vector<std::pair<int, int>>{{1024, 256}}));
  d.ClearCalls();
  a->Dispatch(Map(Image("big_landscapenormalmap", 2048, 512, 1)));
  EXPECT_EQ(Uploads(), (std::vector<std::pair<int, int>>{{2048, 512}}));
  d.ClearCalls();
  a->Dispatch(Map(Image("mips", 512, 512, 5)));
  EXPECT_EQ(Uploads(), (std::vector<std::pair<int, int>>{{256, 256}, {128, 128}, {64, 64}, {32, 32}}));
  XOglApiResourceManager::GetInstance()->SetReduceTextures(false);
  d.ClearCalls();
  a->Dispatch(Map(Image("strip", 8, 2, 3)));
  EXPECT_EQ(Uploads(), (std::vector<std::pair<int, int>>{{8, 2}, {4, 1}, {2, 1}}));
}

TEST_F(XOglDrawActionTest, MipFilterFallsBackForOneLevel) {
  XOglTextureMap* pMap = Map(Image("two", 4, 4, 2));
  pMap->m_MipFilter = 2;
  pMap->m_MinFilter = 1;
  a->Dispatch(pMap);
  EXPECT_TRUE(Has("glTexParameteri(3553,10241,9986)"));
  d.ClearCalls();
  XOglTextureMap* pOne = Map(Image("one", 4, 4, 1));
  pOne->m_MipFilter = 2;
  pOne->m_MinFilter = 1;
  a->Dispatch(pOne);
  ASSERT_GE(d.Count("glTexParameteri(3553,10241,"), 2u);
  std::string strLast;
  for (const std::string& c : d.calls)
    if (c.rfind("glTexParameteri(3553,10241,", 0) == 0) strLast = c;
  EXPECT_EQ(strLast, "glTexParameteri(3553,10241,9729)");
}

TEST_F(XOglDrawActionTest, ATexturePlacementIsRebuiltWhenChangedAndLoadedAsTheTextureMatrix) {
  // A stage whose generator is a placement: repeat (2, 3), offset (0.25, 0).
  auto* pStage = Make<XTextureStage>();
  auto* pPlacement = Make<XTexturePlacement2D>();
  pPlacement->SetRepeatUV(XVector2f{2.0f, 3.0f});
  pPlacement->SetOffset(XVector2f{0.25f, 0.0f});
  pPlacement->AddRef();
  pStage->m_TextureGen = pPlacement;
  auto textureMatrix = [&] { return pContext->GetStack(XGL_TEXTURE).back(); };
  a->Dispatch(pStage);
  EXPECT_FALSE(pPlacement->IsChanged());
  EXPECT_FLOAT_EQ(textureMatrix()[0], 2.0f);    // u scaled by 2
  EXPECT_FLOAT_EQ(textureMatrix()[5], 3.0f);    // v by 3
  EXPECT_FLOAT_EQ(textureMatrix()[10], 0.0f);   // the third coordinate dropped
  EXPECT_FLOAT_EQ(textureMatrix()[12], 0.25f);  // then moved by the offset
  EXPECT_EQ(pContext->m_MatrixMode, XGL_MODELVIEW);
  // Unchanged, the stored matrix is loaded as it is.
  pPlacement->m_Matrix.m41 = 7.0f;
  a->Dispatch(pStage);
  EXPECT_FLOAT_EQ(textureMatrix()[12], 7.0f);
  pPlacement->SetOffset(XVector2f{0.5f, 0.0f});
  a->Dispatch(pStage);
  EXPECT_FLOAT_EQ(textureMatrix()[12], 0.5f);
}

TEST_F(XOglDrawActionTest, BindingTheWindowsBufferSendsEveryDefaultThroughTheDrawActionsManager) {
  // The draw action applies through the manager the context uses.
  XStateManager* pStates = a->GetStateManager();
  ASSERT_EQ(pStates, XStateManager::GetStateManager());
  ASSERT_EQ(pStates->GetAction(), static_cast<XActionBase*>(a));
  const std::vector<XAttribute*>& defaults = pStates->GetDefaultState();
  ASSERT_GT(defaults.size(), 10u);
  pStates->InvalidateAll();
  ASSERT_EQ(ctx->SetRenderTarget(nullptr), 0);
  for (uint32_t k = 1; k < defaults.size(); ++k) {
    ASSERT_NE(defaults[k], nullptr) << k;
    EXPECT_EQ(pStates->GetApiState(k), defaults[k]) << k;
  }
}

TEST_F(XOglDrawActionTest, UnmappedFormatsAreRefusedBeforeAnyCall) {
  XImage* pImage = Image("p8", 4, 4, 1);
  pImage->m_Format = XImage::kImageFormat_R5G6B5;
  EXPECT_FALSE(XOglUploadImage(pImage, false, 0));
  EXPECT_EQ(d.calls.size(), 0u);
}

// A single-red-channel image goes up as a red texture a framebuffer takes
// as a colour attachment; an alpha image stays alpha. Both a byte a pixel.
TEST_F(XOglDrawActionTest, SingleChannelImagesUploadAsRedOrAlphaOneByteAPixel) {
  struct Case {
    int32_t iFormat;
    uint32_t uInternal, uFormat;
  };
  for (const Case& c : {Case{XImage::kImageFormat_R8, XGL_R8, XGL_RED},
                        Case{XImage::kImageFormat_A8, XGL_ALPHA, XGL_ALPHA}}) {
    XImage* pImage = Make<XImage>();
    pImage->m_Format = c.iFormat;
    pImage->m_Width = 6;
    pImage->m_Height = 3;
    pImage->m_MipLevels = 1;
    d.ClearCalls();
    EXPECT_TRUE(XOglUploadImage(pImage, false, 0));
    const std::string strUpload = "glTexImage2D(" + std::to_string(XGL_TEXTURE_2D) + ",0," +
                                  std::to_string(c.uInternal) + ",6,3,0," + std::to_string(c.uFormat) + "," +
                                  std::to_string(XGL_UNSIGNED_BYTE);
    EXPECT_EQ(d.Count(strUpload), 1u) << c.iFormat;
    EXPECT_EQ(d.Count("glPixelStorei(" + std::to_string(XGL_UNPACK_ALIGNMENT) + ",1)"), 1u) << c.iFormat;
  }
}

// Half-float images go up in their floating-point form; a level whose
// bytes would not hold what the driver reads in that form is not sent.
TEST_F(XOglDrawActionTest, HalfFloatImagesUploadAsFloatTexturesWithinTheirData) {
  struct Case {
    int32_t iFormat;
    uint32_t uInternal, uFormat;
  };
  for (const Case& c : {Case{XImage::kImageFormat_F16RGB, XGL_RGB16F, XGL_RGB},
                        Case{XImage::kImageFormat_F16RGBA, XGL_RGBA16F, XGL_RGBA},
                        Case{XImage::kImageFormat_F16RG, XGL_RGBA16F, XGL_RGBA}}) {
    // A target without pixels: every level sized, no data.
    XImage* pImage = Make<XImage>();
    pImage->m_Format = c.iFormat;
    pImage->m_Width = 8;
    pImage->m_Height = 2;
    pImage->m_MipLevels = 2;
    d.ClearCalls();
    EXPECT_TRUE(XOglUploadImage(pImage, false, 0));
    const std::string strFirst = "glTexImage2D(" + std::to_string(XGL_TEXTURE_2D) + ",0," +
                                 std::to_string(c.uInternal) + ",8,2,0," + std::to_string(c.uFormat) + "," +
                                 std::to_string(XGL_FLOAT);
    EXPECT_EQ(d.Count(strFirst), 1u) << c.iFormat;
    EXPECT_EQ(Uploads(), (std::vector<std::pair<int, int>>{{8, 2}, {4, 1}})) << c.iFormat;
  }
  // The 48 bytes of a 4 x 4 colour image are far less than the 192 a 4 x 4
  // float RGB level takes: refused before the driver reads them.
  XImage* pSmall = Image("small", 4, 4, 1);
  pSmall->m_Format = XImage::kImageFormat_R8G8B8;
  ASSERT_TRUE(pSmall->AllocateLevels(true));
  pSmall->m_Format = XImage::kImageFormat_F16RGB;
  d.ClearCalls();
  QebAssertCapture asserts;
  XOglUploadImage(pSmall, false, 0);
  EXPECT_EQ(d.Count("glTexImage2D("), 0u);
  EXPECT_TRUE(asserts.HasExpression("outside the image's data"));
}

// Textures made without pixels are listed for the context's texture debug
// view, at most 32 of them; a lost context empties the list.
TEST_F(XOglDrawActionTest, TexturesWithoutPixelsAreListedForTheDebugView) {
  XOglTextureMap* pWithPixels = Map(Image("pixels", 4, 4, 1));
  a->Dispatch(pWithPixels);
  EXPECT_EQ(ctx->GetDebugTextureCount(), 0u);
  std::vector<uint32_t> names;
  for (int i = 0; i < 34; ++i) {
    XImage* pImage = Make<XImage>();
    pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
    pImage->m_Width = 16;
    pImage->m_Height = 16;
    XOglTextureMap* pMap = Map(pImage);
    a->Dispatch(pMap);
    ASSERT_NE(pMap->m_ApiHandle, 0u);
    names.push_back(pMap->m_ApiHandle);
    // Bound again, an existing texture is not listed a second time.
    a->Dispatch(pMap);
  }
  ASSERT_EQ(ctx->GetDebugTextureCount(), XOglContext::kMaxDebugTextures);
  for (uint32_t k = 0; k < XOglContext::kMaxDebugTextures; ++k) EXPECT_EQ(ctx->GetDebugTexture(k), names[k]) << k;
  EXPECT_EQ(ctx->GetDebugTexture(XOglContext::kMaxDebugTextures), 0u);
  ctx->ReleasePlatformShapes();
  EXPECT_EQ(ctx->GetDebugTextureCount(), 0u);
}

TEST_F(XOglDrawActionTest, LightRadiusAndSkippedLights) {
  EXPECT_NEAR(XOglLightRadius(0.0f, 1.0f, 1.0f, 1.0f), 31.94f, 0.01f);
  // (colour, cone, radius, drawn)
  const struct {
    float fColour, fCone, fRadius;
    bool bDrawn;
  } kCases[] = {{1.0f, -1.0f, -1.0f, true},
                {0.0f, -1.0f, -1.0f, false},
                {1.0f, 0.5f, -1.0f, false},
                {1.0f, -1.0f, INFINITY, false},
                {1.0f, -1.0f, NAN, false}};
  for (const auto& c : kCases) {
    auto* pLight = Make<XPsLight>();
    pLight->m_Colour = {c.fColour, c.fColour, c.fColour};
    pLight->m_Cutoff = c.fCone;
    pLight->m_Radius = c.fRadius;
    pLight->m_QuadraticAttenuation = 1.0f;
    pLight->m_InScope = 1;
    XDrawLightList lights(1);
    lights[0].pLight = pLight;
    a->SetLightRecords(&lights);
    d.ClearCalls();
    a->Dispatch(Make<XDRLightSet>());
    EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), c.bDrawn ? 1u : 0u)
        << c.fColour << " " << c.fCone << " " << c.fRadius;
    a->SetLightRecords(nullptr);
  }
  d.ClearCalls();
  a->Dispatch(Make<XDRBloodSet>());
  EXPECT_EQ(d.calls.size(), 0u);  // no splats: no state changes
}

TEST_F(XOglDrawActionTest, ScreenCopySizeFollowsTheScreenWidth) {
  a->SetScreenSize(480, 272);
  a->Dispatch(Make<XScreenCopy>());
  EXPECT_TRUE(Has("glCopyTexImage2D(3553,0,6407,0,0,512,256,0)"));
  a->SetScreenSize(481, 272);
  d.ClearCalls();
  a->Dispatch(Make<XScreenCopy>());
  EXPECT_TRUE(Has("glCopyTexImage2D(3553,0,6407,0,0,512,512,0)"));
}

TEST_F(XOglDrawActionTest, LandscapeTileWithoutBackTextureLeavesUnit3Unbound) {
  auto* pLand = Make<XLandscapeGeomSet>();
  pLand->m_Vertices.assign(8 * 5, 0.0f);
  pLand->m_Indices = {0, 1, 2, 0, 2, 3};
  pLand->m_Tiles = {0, 1, 7};  // tile 7 lies past the vertices
  pLand->m_TileTextures = {11, 12};
  pLand->m_BackTileTextures = {13, 0};
  a->Dispatch(pLand);
  EXPECT_EQ(d.Count("glDrawElementsBaseVertex(4,6,5123,p,0)"), 1u);
  EXPECT_EQ(d.Count("glDrawElementsBaseVertex(4,6,5123,p,4)"), 1u);
  EXPECT_EQ(d.Count("glDrawElementsBaseVertex"), 2u);
  EXPECT_EQ(gl->GetContext()->GetTextureUnit(3)->texture, 0u);
}

TEST_F(XOglDrawActionTest, OccluderDrawsItsPiecesAndEmptiesTheQueue) {
  auto* pDamage = Make<XDamageGeomSet>();
  ASSERT_TRUE(pDamage->CreateQueues());
  // A stamp 40 wide reaching 100 below its apex, with occluders inside it;
  // each piece and the stamp are drawn over their own boxes.
  XDamageOmgEntry o{};
  o.width = 40.0f;
  o.height = 100.0f;
  for (XDamageOccluder& piece : o.occluders) piece = XDamageOccluder{0.0f, -50.0f, 0.0f, 5.0f, 5.0f, 0.0f};

  // Without the script's occluder canvas the pieces have nowhere to go:
  // said, and the stamp is drawn all the same.
  {
    QebAssertCapture capture;
    o.count = 2;
    ASSERT_TRUE(pDamage->AppendOmg(o));
    a->Dispatch(pDamage);
    EXPECT_EQ(d.Count("glDrawArrays(4,0,6)"), 1u);
    EXPECT_TRUE(capture.HasExpression("the occluder canvas cannot be drawn into"));
    EXPECT_EQ(pDamage->m_SubmissionQueueCount, 0u);
  }

  ASSERT_EQ(ctx->CreateRenderSurface("DRS_OMGOccluder", 64, 64, XImage::kImageFormat_A8R8G8B8), 0);
  ASSERT_TRUE(ctx->MakeSurfaceTexture("DRS_OMGOccluder"));
  ASSERT_EQ(ctx->CreateRenderCanvas("DRC_OMGOccluder", "DRS_OMGOccluder", 1, "", 0, "", ""), 0);
  // Not drawn into yet, the canvas has no framebuffer: still refused.
  {
    QebAssertCapture capture;
    o.count = 2;
    ASSERT_TRUE(pDamage->AppendOmg(o));
    d.ClearCalls();
    a->Dispatch(pDamage);
    EXPECT_EQ(d.Count("glDrawArrays(4,0,6)"), 1u);
    EXPECT_TRUE(capture.HasExpression("the occluder canvas cannot be drawn into"));
  }
  // Its own pass draws it first, which makes the framebuffer.
  ASSERT_EQ(ctx->SetRenderTarget(ctx->FindRenderCanvas("DRC_OMGOccluder")), 0);
  ASSERT_EQ(ctx->SetRenderTarget(nullptr), 0);
  d.ClearCalls();
  o.count = 64;
  ASSERT_TRUE(pDamage->AppendOmg(o));
  o.count = 1000;  // more than a record holds: cut to 64
  ASSERT_TRUE(pDamage->AppendOmg(o));
  // A piece with no extent covers nothing and is not drawn.
  o.count = 1;
  o.occluders[0].width = 0.0f;
  ASSERT_TRUE(pDamage->AppendOmg(o));
  a->Dispatch(pDamage);
  EXPECT_EQ(d.Count("glDrawArrays(4,0,6)"), 64u + 64u + 3u);
  // Each strike clears the occluder canvas first.
  EXPECT_EQ(d.Count("glClear("), 3u);
  EXPECT_EQ(pDamage->m_SubmissionQueueCount, 0u);
  EXPECT_EQ(pDamage->m_SubmissionQueueCountOMG, 0u);
}

TEST_F(XOglDrawActionTest, WaterWavesAndGirderAngles) {
  const float aSpeed[4] = {0.5f, 0.0f, 0.0f, 0.0f};
  const float aScale[4] = {3.0f, 1.0f, 1.0f, 1.0f};
  float aOffset[4];
  XOglWaveOffsets(aSpeed, aScale, 20000, aOffset);
  EXPECT_FLOAT_EQ(aOffset[0], 0.5f);
  EXPECT_EQ(XOglGirderAngle(90.0f), 1.5707964f);
  auto* pGirders = Make<XGirderGeomSet>();
  ASSERT_TRUE(pGirders->CreateArrays());
  XGirderDesc g[2] = {};
  g[0].width = g[0].height = 4.0f;
  g[0].textureIndex = 1;
  g[1] = g[0];
  g[1].textureIndex = 9;  // past the four textures: skipped
  pGirders->SetGirders(g, 2);
  pGirders->m_TextureHandles[1] = 21;
  pGirders->m_TextureSizes[1] = {2.0f, 2.0f};
  a->Dispatch(pGirders);
  EXPECT_EQ(d.Count("glDrawArrays(4,0,6)"), 1u);
}

TEST_F(XOglDrawActionTest, AProgramThatDoesNotLinkDrawsNothing) {
  for (int32_t iLink : {1, 0}) {
    d.iLinkStatus = iLink;
    auto* pShape = Make<XPsShape>();
    auto* pInstance = Make<XPsShaderInstance>();
    auto* pPrototype = Make<XPsShaderPrototype>();
    pPrototype->AddRef();
    pInstance->m_Prototype = pPrototype;
    pInstance->AddRef();
    pShape->m_pShader = pInstance;
    pShape->m_pGeometry = GeoSet(kPsGeoType_Quads, 1, nullptr);
    pShape->m_pGeometry->AddRef();
    const uint32_t uFailed = a->m_uFailedLinks;
    d.ClearCalls();
    a->Dispatch(pShape);
    a->Dispatch(pShape);
    EXPECT_EQ(d.Count("glLinkProgram"), 1u);
    EXPECT_EQ(d.Count("glDrawArrays(7,0,4)"), iLink ? 2u : 0u) << iLink;
    EXPECT_EQ(a->m_uFailedLinks - uFailed, iLink ? 0u : 1u);
  }
  d.iLinkStatus = 1;
}

// The library's programs as the test's finder hands them out: one vertex
// and one fragment program, made on first use and kept for the process.
XPsProg* PlainProgramFinder(const char* pszName) {
  static XPsProg* s_pVertex = QebNewGlslProgram(true, "#version 330 core\nvoid main() {}");
  static XPsProg* s_pFragment = QebNewGlslProgram(false, "#version 330 core\nvoid main() {}");
  const std::string strName = pszName ? pszName : "";
  if (strName == XOglDrawAction::kPlainVertexProgram) return s_pVertex;
  if (strName == XOglDrawAction::kPlainFragmentProgram) return s_pFragment;
  if (strName == XOglDrawAction::kTexturedVertexProgram) return s_pVertex;
  if (strName == XOglDrawAction::kTexturedFragmentProgram) return s_pFragment;
  return nullptr;
}

// Plain sets (separate position, normal and colour sets, as the mesh builder
// makes them) are drawn with the plain program from one interleaved buffer,
// made once; each kind draws its own primitives, never past what it holds.
TEST_F(XOglDrawActionTest, PlainSetsDrawWithThePlainProgramFromOneInterleavedBuffer) {
  XOglDrawAction::SetProgramFinder(&PlainProgramFinder);
  d.attribLocations = {{"INvertPosition", 1}, {"INvertNormal", -1}, {"INvertColour", 2}};
  const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const std::vector<float> colours = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1};
  auto sets = [&](XGeoSet* pSet, bool bNormals) {
    auto* pCoords = Make<XCoord3fSet>();
    FillElements(&pCoords->m_Coord, positions, 3);
    pCoords->AddRef();
    pSet->m_pCoordSet = pCoords;
    auto* pColours = Make<XColor4fSet>();
    FillElements(&pColours->m_Color, colours, 4);
    pColours->AddRef();
    pSet->m_pColorSet = pColours;
    if (bNormals) {
      auto* pNormals = Make<XNormal3fSet>();
      FillElements(&pNormals->m_Normal, std::vector<float>(12, 0.5f), 3);
      pNormals->AddRef();
      pSet->m_pNormalSet = pNormals;
    }
  };
  auto indices = [&](XIndexedGeoSet* pSet, const std::vector<uint16_t>& v) {
    auto* pIndices = Make<XIndexSet>();
    FillElements(&pIndices->m_Index, v, 1);
    pIndices->AddRef();
    pSet->m_pIndexSet = pIndices;
  };

  // Indexed triangles: position then colour, 28 bytes a vertex, colours
  // beside their positions.
  auto* pTriangles = Make<XIndexedTriangleSet>();
  sets(pTriangles, false);
  indices(pTriangles, {0, 1, 2, 0, 2, 3});
  pTriangles->m_PrimitiveCount = 2;
  a->Dispatch(pTriangles);
  EXPECT_EQ(d.Count("glLinkProgram"), 1u);
  EXPECT_EQ(d.Count("glBufferData(34962,112,p,35044)"), 1u);
  EXPECT_EQ(d.lastBufferData.size(), 12u);  // the index buffer came last
  EXPECT_EQ(d.Count("glVertexAttribPointer(1,3,5126,0,28,"), 1u);
  EXPECT_EQ(d.Count("glVertexAttribPointer(2,4,5126,0,28,"), 1u);
  EXPECT_EQ(d.Count("glDrawElements(4,6,5123,"), 1u);
  const uint32_t uTriangles = a->GetTriangleCount();
  // Drawn again: the buffer and the pointers stand.
  d.ClearCalls();
  a->Dispatch(pTriangles);
  EXPECT_EQ(d.Count("glBufferData(34962"), 0u);
  EXPECT_EQ(d.Count("glVertexAttribPointer"), 0u);
  EXPECT_EQ(d.Count("glDrawElements(4,6,5123,"), 1u);
  EXPECT_EQ(a->GetTriangleCount() - uTriangles, 2u);

  // The interleaved record: with normals, 40 bytes a vertex; vertex 2 holds
  // its position, its normal and its colour in that order.
  auto* pList = Make<XTriangleSet>();
  sets(pList, true);
  pList->m_PrimitiveCount = 5;  // more than the four vertices hold
  d.ClearCalls();
  a->Dispatch(pList);
  ASSERT_EQ(d.lastBufferData.size(), 160u);
  float afVertex[10];
  std::memcpy(afVertex, d.lastBufferData.data() + 80, sizeof(afVertex));
  const float afWant[10] = {1, 1, 0, 0.5f, 0.5f, 0.5f, 0, 0, 1, 1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(afVertex[i], afWant[i]) << i;
  EXPECT_EQ(d.Count("glDrawArrays(4,0,3)"), 1u);  // one whole triangle of four vertices

  // Fans, one per length, each from where the last ended; a fan longer
  // than the indices left is cut to them.
  auto* pFans = Make<XIndexedTriangleFanSet>();
  sets(pFans, false);
  indices(pFans, {0, 1, 2, 3, 0, 2, 3});
  FillElements(&pFans->m_FanLength, std::vector<uint16_t>{4, 9}, 1);
  pFans->m_PrimitiveCount = 3;
  d.ClearCalls();
  a->Dispatch(pFans);
  EXPECT_EQ(d.Count("glDrawElements(6,4,5123,"), 1u);
  EXPECT_EQ(d.Count("glDrawElements(6,3,5123,"), 1u);

  // A set with packed positions (or none) has nothing the program reads.
  auto* pPacked = Make<XIndexedTriangleSet>();
  auto* pShort = Make<XCoord3sSet>();
  FillElements(&pShort->m_Coord, std::vector<int16_t>(12, 1), 3);
  pShort->AddRef();
  pPacked->m_pCoordSet = pShort;
  indices(pPacked, {0, 1, 2});
  pPacked->m_PrimitiveCount = 1;
  d.ClearCalls();
  a->Dispatch(pPacked);
  EXPECT_EQ(d.Count("glDraw"), 0u);
  EXPECT_EQ(d.Count("glBufferData(34962"), 0u);
  XOglDrawAction::SetProgramFinder(nullptr);
}

// A plain shape whose simple shader shows a picture: a set with texture
// coordinates draws with the textured program, from the same interleaved
// buffer with its coordinates fed, the picture uploaded and the sampler
// set to unit 0; a set without coordinates, or a picture without an
// image, keeps the plain program.
TEST_F(XOglDrawActionTest, PlainShapesShowingAPictureDrawWithTheTexturedProgram) {
  XOglDrawAction::SetProgramFinder(&PlainProgramFinder);
  d.attribLocations = {{"INvertPosition", 1}, {"INvertNormal", -1}, {"INvertColour", 2}, {"INvertTexCoord", 3}};
  auto shape = [&](XTextureMap* pMap, bool bTexCoords) {
    auto* pShader = Make<XSimpleShader>();
    if (pMap) Append(pShader, &pShader->m_TextureStages, pMap);
    return PlainTriangleShape(pShader, bTexCoords);
  };
  XOglTextureMap* pPicture = Map(Image("Picture", 4, 4, 1));
  XOglTextureMap* pEmpty = Make<XOglTextureMap>();

  // Positions and coordinates: 20 bytes a vertex, the coordinates at 12.
  a->Dispatch(shape(pPicture, true));
  EXPECT_EQ(d.Count("glLinkProgram"), 1u);
  EXPECT_EQ(d.Count("glBufferData(34962,60,p,35044)"), 1u);
  float afVertex[5];
  std::memcpy(afVertex, d.lastBufferData.data() + 40, sizeof(afVertex));
  const float afWant[5] = {0.25f, 0.25f, 0.25f, 1, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(afVertex[i], afWant[i]) << i;
  EXPECT_EQ(d.Count("glVertexAttribPointer(3,2,5126,0,20,"), 1u);
  EXPECT_EQ(d.Count("glTexImage2D"), 1u);  // the picture, uploaded once it is bound
  EXPECT_EQ(d.Count("glUniform1i(0,0)"), 1u);  // the sampler reads unit 0
  EXPECT_EQ(d.Count("glDrawArrays(4,0,3)"), 1u);
  const uint32_t uTexturedProgram = a->GetCurrentProgram();

  // The same picture without coordinates, and a stage without an image:
  // the plain program, nothing bound and no sampler set.
  for (const auto& [pMap, bTexCoords] : {std::pair<XTextureMap*, bool>{pPicture, false}, {pEmpty, true}}) {
    d.ClearCalls();
    a->Dispatch(shape(pMap, bTexCoords));
    EXPECT_NE(a->GetCurrentProgram(), uTexturedProgram);
    EXPECT_EQ(d.Count("glUniform1i("), 0u);
    EXPECT_EQ(d.Count("glDrawArrays(4,0,3)"), 1u);
  }
  XOglDrawAction::SetProgramFinder(nullptr);
}

// A plain shape's own depth-write setting (its simple shader's first one)
// is applied after the program's states, so it is the one its triangles
// are drawn with; a shape without one, drawn after it, has the program's
// writes on again.
TEST_F(XOglDrawActionTest, APlainShapesOwnDepthWriteSettingFollowsTheProgramsStates) {
  XOglDrawAction::SetProgramFinder(&PlainProgramFinder);
  d.attribLocations = {{"INvertPosition", 1}};
  auto shape = [&](int iWrite) {
    auto* pShader = Make<XSimpleShader>();
    if (iWrite >= 0) {
      auto* pWrite = Make<XZBufferWriteEnable>();
      pWrite->SetEnable(iWrite != 0);
      Append(pShader, &pShader->m_Attributes, pWrite);
    }
    return PlainTriangleShape(pShader, false);
  };
  // The depth writes in force at the draw: the last glDepthMask before it,
  // this draw's or an earlier one's (the GL layer drops a call that would
  // change nothing).
  std::string strWrites = "none";
  auto writesAtDraw = [&]() {
    std::string strAtDraw = "no draw";
    for (const std::string& c : d.calls) {
      if (c.rfind("glDepthMask(", 0) == 0) strWrites = c;
      if (c.rfind("glDrawArrays(4,0,3)", 0) == 0) strAtDraw = strWrites;
    }
    return strAtDraw;
  };
  const struct {
    int iWrite;
    const char* pszWant;
  } kCases[] = {{0, "glDepthMask(0)"}, {-1, "glDepthMask(1)"}, {1, "glDepthMask(1)"}, {0, "glDepthMask(0)"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.iWrite);
    d.ClearCalls();
    a->Dispatch(shape(c.iWrite));
    EXPECT_EQ(writesAtDraw(), c.pszWant);
  }
  XOglDrawAction::SetProgramFinder(nullptr);
}

// Without the library's programs a plain set draws nothing.
TEST_F(XOglDrawActionTest, PlainSetsDrawNothingWhenThePlainProgramDoesNotLink) {
  XOglDrawAction::SetProgramFinder(&PlainProgramFinder);
  d.iLinkStatus = 0;
  auto* pSet = Make<XTriangleSet>();
  auto* pCoords = Make<XCoord3fSet>();
  FillElements(&pCoords->m_Coord, std::vector<float>(9, 0.0f), 3);
  pCoords->AddRef();
  pSet->m_pCoordSet = pCoords;
  pSet->m_PrimitiveCount = 1;
  a->Dispatch(pSet);
  a->Dispatch(pSet);
  EXPECT_EQ(d.Count("glLinkProgram"), 1u);
  EXPECT_EQ(d.Count("glDraw"), 0u);
  d.iLinkStatus = 1;
  XOglDrawAction::SetProgramFinder(nullptr);
}

}  // namespace
