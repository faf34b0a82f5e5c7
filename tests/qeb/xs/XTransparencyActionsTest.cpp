// The transparency actions (update, init, set-shader-attribute) and the
// attribute optimiser on small graphs: classes computed bottom-up, shaders
// split per class, render states added from the resource manager's shared
// instances, and attributes shared or removed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XInitTransparencyAction.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XOptimizeAttributesAction.h"
#include "qeb/xs/XOptimizeTexturesAction.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSetShaderAttributeAction.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUpdateTransparencyAction.h"
#include "qeb/xs/XVertexDataSet.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

// Builds the small graphs and keeps one reference to everything it makes until TearDown. Actions
// may replace a shader or drop an attribute during a test, and the raw pointers held by the test
// stay valid for comparison because of that reference.
class XTransparencyActionsTest : public ::testing::Test {
 protected:
  void SetUp() override { xstest::StartSceneLibrary(); }
  void TearDown() override {
    // This gives up only the fixture's own references; an object that a graph still holds lives on
    // until its last holder lets go.
    for (XContainer* p : owned) p->Release();
    for (IXAction* p : actions) p->Release();
  }

  // The result is borrowed: a test may link it into several graphs but must not release it, since
  // TearDown does.
  template <class T>
  T* Make() {
    T* p = xstest::New<T>();
    owned.push_back(p);
    return p;
  }
  // The new action gets its reference here, and TearDown releases it. A test that needs settings
  // or member state keeps the returned pointer; the others apply a fresh action on each call.
  template <class T>
  T* Action() {
    IXUnknown* p = T::c_class.CreateInstance();
    p->AddRef();
    actions.push_back(static_cast<IXAction*>(p));
    return static_cast<T*>(static_cast<IXAction*>(p));
  }
  // The new value is referenced before the old one is released, so assigning a field its present
  // value cannot destroy the object in between. A null value just clears the field.
  template <class Field>
  static void Hold(Field*& rField, Field* pValue) {
    if (pValue != nullptr) pValue->AddRef();
    if (rField != nullptr) rField->Release();
    rField = pValue;
  }

  // A 2 x 1 A8R8G8B8 image whose two alphas are given.
  XImage* AlphaImage(uint8_t a0, uint8_t a1) {
    XImageRef image = xstest::MakeImage(XImage::kImageFormat_A8R8G8B8, 2, 1);
    // Moves the smart pointer's reference into the owned list, so it is released once, in
    // TearDown.
    XImage* p = image.release();
    owned.push_back(p);
    uint8_t* pData = p->GetWritableData();
    // Two pixels of 4 bytes each: the colours become 200, and the alphas at bytes 3 and 7 are then
    // overwritten with the arguments.
    std::memset(pData, 200, 8);
    pData[3] = a0;
    pData[7] = a1;
    return p;
  }
  XSimpleShader* TexturedShader(XImage* pImage) {
    auto* pShader = Make<XSimpleShader>();
    auto* pMap = Make<XTextureMap>();
    Hold(pMap->m_Texture, pImage);
    xstest::Append(pShader, &XSimpleShader::m_TextureStages, pMap);
    return pShader;
  }
  // Without a geometry the field stays null, so the shape's class can come only from its shader.
  XShape* ShapeWith(XContainer* pShader, XContainer* pGeometry = nullptr) {
    auto* pShape = Make<XShape>();
    Hold(pShape->m_pShader, pShader);
    Hold(pShape->m_pGeometry, pGeometry);
    return pShape;
  }
  // One colour per given alpha, with the other three bytes fixed at 100. An empty list gives a
  // colour set with no entries, and the loop then writes nothing.
  XTriangleSet* ColouredSet(const std::vector<uint8_t>& alphas) {
    auto* pSet = Make<XTriangleSet>();
    auto* pColours = Make<XColor4ubSet>();
    uint8_t* p = XMFImpl::Resize(&pColours->m_Color, static_cast<uint32_t>(alphas.size()), 4, XMFImpl::kDiscard);
    for (size_t i = 0; i < alphas.size(); ++i) {
      std::memset(p + i * 4, 100, 3);
      p[i * 4 + 3] = alphas[i];
    }
    // The cast to the field's own type is needed because Hold deduces a single type from both
    // arguments.
    Hold(pSet->m_pColorSet, static_cast<XColorSet*>(pColours));
    return pSet;
  }
  XGroup* GroupOf(std::initializer_list<XContainer*> children) {
    auto* pGroup = Make<XGroup>();
    for (XContainer* p : children) xstest::Append(pGroup, &XInteriorNode::m_Children, p);
    return pGroup;
  }
  XBlendModeGL* Blend(int32_t eSource, int32_t eDest) {
    auto* p = Make<XBlendModeGL>();
    p->m_SourceFactor = eSource;
    p->m_DestFactor = eDest;
    return p;
  }
  static uint32_t ClassOf(const XShape* p) { return XSTransparencyOf(p->m_Flags); }
  // Chosen for a plain container pointer such as a shape's m_pShader, and for shader pointers. The
  // cast is unchecked, so the argument must really be a shader.
  static uint32_t ClassOf(const XContainer* pShader) {
    return XSTransparencyOf(static_cast<const XShader*>(pShader)->m_Flags);
  }
  // Returns borrowed pointers in list order, which lets tests compare both identity and position.
  // The unchecked cast limits it to simple shaders; platform shaders keep their attributes in
  // another field.
  static std::vector<XContainer*> AttributesOf(XContainer* pShader) {
    std::vector<XContainer*> out;
    QebArray* pList = static_cast<XSimpleShader*>(pShader)->m_Attributes;
    for (uint32_t i = 0; i < XSListCount(pList); ++i) out.push_back(XSListEntry(pList, i));
    return out;
  }
  // Matches subclasses as well as T itself, takes the first hit in list order and returns null if
  // there is none.
  template <class T>
  static T* FirstOf(XContainer* pShader) {
    for (XContainer* p : AttributesOf(pShader))
      if (p->GetClass()->IsKindOf(&T::c_class)) return static_cast<T*>(p);
    return nullptr;
  }

  std::vector<XContainer*> owned;
  std::vector<IXAction*> actions;
};

TEST_F(XTransparencyActionsTest, TextureAlphasGiveTheShapeAndItsShaderTheirClass) {
  struct Case {
    uint8_t a0, a1;
    uint32_t uClass;
  };
  // All 255 gives class 0. Alphas of only 0 and 255 with at least one 0 give class 2, even when
  // both are 0. Any value in between gives class 1, so 1 and 0 is blended although it is nearly a
  // cut-out.
  for (const Case& c : {Case{255, 255, 0}, Case{0, 255, 2}, Case{0, 0, 2}, Case{128, 255, 1}, Case{1, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << int(c.a0) << "," << int(c.a1));
    XImage* pImage = AlphaImage(c.a0, c.a1);
    XSimpleShader* pShader = TexturedShader(pImage);
    XShape* pShape = ShapeWith(pShader);
    ASSERT_EQ(Action<XUpdateTransparencyAction>()->Apply(pShape), S_OK);
    EXPECT_EQ(pImage->GetAlphaKind(), c.uClass);
    EXPECT_EQ(ClassOf(pShape), c.uClass);
    // The shape's shader is a variant of the shape's class.
    EXPECT_EQ(ClassOf(pShape->m_pShader), c.uClass);
  }
}

TEST_F(XTransparencyActionsTest, VertexColoursMakeAGeometrySetBlendedBelowTheirLimits) {
  struct Case {
    std::vector<uint8_t> alphas;
    uint32_t uClass;
  };
  // The limit for a colour set lies between 253 and 254: three alphas of 254 still count as
  // opaque, while a single 253 among 255s makes the set blended. A set without colours is opaque.
  for (const Case& c : {Case{{254, 254, 254}, 0}, Case{{255, 253, 255}, 1}, Case{{}, 0}}) {
    XTriangleSet* pSet = ColouredSet(c.alphas);
    XShape* pShape = ShapeWith(Make<XSimpleShader>(), pSet);
    ASSERT_EQ(Action<XUpdateTransparencyAction>()->Apply(pShape), S_OK);
    EXPECT_EQ(XSTransparencyOf(pSet->m_Flags), c.uClass);
    EXPECT_EQ(ClassOf(pShape), c.uClass);
  }
  // Interleaved vertices: 4-byte colours at offset 4 of 8-byte vertices.
  struct Interleaved {
    int32_t eFormat;
    uint8_t uByte1, uByte3;
    uint32_t uClass;
  };
  // The colour format decides which byte is the alpha and how strict the limit is. Format 3 looks
  // at byte 1, where 0xF0 passes and 0xEF does not, and ignores a byte 3 of 0x00. Format 1 looks
  // at byte 3, where even 0xFE is blended, and ignores a byte 1 of 0x00.
  for (const Interleaved& c : {Interleaved{3, 0xF0, 0x00, 0}, Interleaved{3, 0xEF, 0xFF, 1},
                               Interleaved{1, 0x00, 0xFF, 0}, Interleaved{1, 0xFF, 0xFE, 1}}) {
    auto* pSet = Make<XInterleavedGeoSet>();
    pSet->m_ColorFormat = c.eFormat;
    pSet->m_Stride = 8;
    pSet->m_ColorOffset = 4;
    pSet->m_NumVertices = 2;
    uint8_t* p = XMFImpl::Resize(&pSet->m_VertexData, 16, 1, XMFImpl::kDiscard);
    std::memset(p, 0xFF, 16);
    // Bytes 13 and 15 belong to the colour of the second vertex: 8 for the stride, 4 for the
    // colour offset, then the byte within the colour. The first vertex stays all 0xFF, so the
    // expected class appears only if the scan honours stride and offset and reaches the last
    // vertex.
    p[8 + 4 + 1] = c.uByte1;
    p[8 + 4 + 3] = c.uByte3;
    ASSERT_EQ(Action<XUpdateTransparencyAction>()->Apply(pSet), S_OK);
    EXPECT_EQ(XSTransparencyOf(pSet->m_Flags), c.uClass) << c.eFormat << " " << int(c.uByte1);
  }
}

TEST_F(XTransparencyActionsTest, ASharedShaderIsSplitPerClassAndEachApplicationMakesNewCopies) {
  // One shader under shapes whose vertex alphas 255, 10 and 20 call for classes 0, 1 and 1.
  XSimpleShader* pShared = Make<XSimpleShader>();
  XShape* pOpaque = ShapeWith(pShared, ColouredSet({255}));
  XShape* pBlended = ShapeWith(pShared, ColouredSet({10}));
  XShape* pBlended2 = ShapeWith(pShared, ColouredSet({20}));
  XGroup* pRoot = GroupOf({pOpaque, pBlended, pBlended2});
  XUpdateTransparencyAction* pUpdate = Action<XUpdateTransparencyAction>();
  ASSERT_EQ(pUpdate->Apply(pRoot), S_OK);
  // The first shape visited keeps the original shader, which takes class 0; only a shape needing
  // another class is given a copy. The order of the children therefore matters here.
  EXPECT_EQ(pOpaque->m_pShader, pShared);
  EXPECT_EQ(ClassOf(pShared), 0u);
  ASSERT_NE(pBlended->m_pShader, pShared);
  EXPECT_EQ(ClassOf(pBlended->m_pShader), 1u);
  // Shapes of one class share one variant.
  EXPECT_EQ(pBlended2->m_pShader, pBlended->m_pShader);
  // The lists live for one application only.
  EXPECT_TRUE(pUpdate->m_BlendedShaders.empty());

  // Again: the blended shape's copy is now the shader seen first, so a new
  // shape sharing the original gets a fresh copy.
  XContainer* pFirstCopy = pBlended->m_pShader;
  // The opaque shape comes first again and claims the original for class 0, so the late shape
  // needs a class 1 variant.
  XShape* pLate = ShapeWith(pShared, ColouredSet({30}));
  ASSERT_EQ(pUpdate->Apply(GroupOf({pOpaque, pLate})), S_OK);
  EXPECT_NE(pLate->m_pShader, pShared);
  // The first copy is still held by its shape, so its address cannot have been reused and unequal
  // pointers really mean two objects.
  EXPECT_NE(pLate->m_pShader, pFirstCopy);
  EXPECT_EQ(ClassOf(pLate->m_pShader), 1u);
}

TEST_F(XTransparencyActionsTest, ForcingBlendedMarksEveryShaderSetAndShape) {
  // Texture and vertex alphas are all 255, which would give class 0 throughout; the class 1
  // results can come only from the forcing switch.
  XSimpleShader* pShader = TexturedShader(AlphaImage(255, 255));
  XTriangleSet* pSet = ColouredSet({255});
  XShape* pShape = ShapeWith(pShader, pSet);
  XUpdateTransparencyAction* pUpdate = Action<XUpdateTransparencyAction>();
  pUpdate->SetForceBlended(true);
  ASSERT_EQ(pUpdate->Apply(pShape), S_OK);
  EXPECT_EQ(ClassOf(pShape), 1u);
  EXPECT_EQ(XSTransparencyOf(pSet->m_Flags), 1u);
  EXPECT_EQ(ClassOf(pShape->m_pShader), 1u);
}

TEST_F(XTransparencyActionsTest, AnyBlendFactorOfOneMakesTheShaderBlended) {
  struct Case {
    int32_t eSource, eDest;
    uint32_t uClass;
  };
  // The texture alone gives class 2. A factor of one on either side overrides that with class 1,
  // even for one and zero, which simply replaces the destination. Source alpha with one minus
  // source alpha contains no such factor and leaves the 2 in place.
  for (const Case& c : {Case{kBlendFactorOne, kBlendFactorZero, 1}, Case{kBlendFactorSrcAlpha, kBlendFactorOne, 1},
                        Case{kBlendFactorOne, kBlendFactorOne, 1},
                        Case{kBlendFactorSrcAlpha, kBlendFactorOneMinusSrcAlpha, 2}}) {
    // Over an alpha-tested texture: a mode without a factor 1 keeps class 2.
    XSimpleShader* pShader = TexturedShader(AlphaImage(0, 255));
    xstest::Append(pShader, &XSimpleShader::m_Attributes, Blend(c.eSource, c.eDest));
    ASSERT_EQ(Action<XUpdateTransparencyAction>()->Apply(pShader), S_OK);
    EXPECT_EQ(ClassOf(pShader), c.uClass) << c.eSource << "," << c.eDest;
  }
}

TEST_F(XTransparencyActionsTest, AShaderClassOfThreeStopsTheWalkWithAFailure) {
  // A shader whose own visit fails keeps the class it was stored with.
  XSimpleShader* pShader = Make<XSimpleShader>();
  // The class sits above the lowest bit of the flags, so 6 stores class 3.
  pShader->m_Flags = 6;
  // A quad in the list of texture stages makes the shader's own visit fail, so the stored class is
  // not recomputed before the shape reads it.
  xstest::Append(pShader, &XSimpleShader::m_TextureStages, Make<XFullScreenQuad>());
  XShape* pBroken = ShapeWith(pShader, ColouredSet({255}));
  XShape* pAfter = ShapeWith(Make<XSimpleShader>(), ColouredSet({1}));
  // Must exist before the action runs, so that the expected assertion is recorded and can be
  // checked afterwards.
  QebAssertCapture capture;
  EXPECT_EQ(Action<XUpdateTransparencyAction>()->Apply(GroupOf({pBroken, pAfter})), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("false"));
  EXPECT_EQ(pBroken->m_pShader, pShader);
  // The walk ended at the broken shape.
  EXPECT_EQ(ClassOf(pAfter), 0u);
}

TEST_F(XTransparencyActionsTest, InitAddsTheStatesOfEachClassFromTheSharedInstances) {
  XInitTransparencyAction* pInit = Action<XInitTransparencyAction>();
  XInitTransparencyAction* pOther = Action<XInitTransparencyAction>();
  // Every init action hands out the same shared objects.
  EXPECT_EQ(pInit->m_pAlphaBlend, pOther->m_pAlphaBlend);
  EXPECT_EQ(pInit->m_pNoDepthWrite, pOther->m_pNoDepthWrite);
  EXPECT_EQ(pInit->m_pAlphaTestGreaterEqual, pOther->m_pAlphaTestGreaterEqual);
  // A separate object with the same factors as the shared alpha blend. Sharing it returns the
  // instance already registered, so the manager matches by content and not by address.
  XBlendModeGL* pProbe = Blend(kBlendFactorSrcAlpha, kBlendFactorOneMinusSrcAlpha);
  EXPECT_EQ(XContainerFromUnknown(XResourceManager::GetInstance()->ShareObject(static_cast<IXSerializable*>(pProbe))),
            pInit->m_pAlphaBlend);

  // Class 2 without attributes: an alpha test (>= 0.1) and the opaque blend.
  XSimpleShader* pTested = Make<XSimpleShader>();
  // The class is stored by hand because the init action works from the class it finds; normally an
  // update pass would have set it.
  pTested->m_Flags = XSWithTransparency(0, 2);
  ASSERT_EQ(pInit->Apply(pTested), S_OK);
  auto* pTest = FirstOf<XAlphaTest>(pTested);
  ASSERT_NE(pTest, nullptr);
  EXPECT_EQ(pTest, pInit->m_pAlphaTestGreaterEqual);
  EXPECT_EQ(pTest->m_CompareFunction, kCompareFunctionGreaterEqual);
  EXPECT_FLOAT_EQ(pTest->m_RefValue, 0.1f);
  auto* pOpaqueBlend = FirstOf<XBlendModeGL>(pTested);
  ASSERT_EQ(pOpaqueBlend, pInit->m_pOpaqueBlend);
  EXPECT_EQ(pOpaqueBlend->m_SourceFactor, kBlendFactorOne);
  EXPECT_EQ(pOpaqueBlend->m_DestFactor, kBlendFactorZero);
  EXPECT_NE(pOpaqueBlend->GetObjectFlags() & 0x04, 0);
  EXPECT_EQ(ClassOf(pTested), 2u);

  // Class 2 over an additive blend takes the strict test.
  XSimpleShader* pTestedAdditive = Make<XSimpleShader>();
  pTestedAdditive->m_Flags = XSWithTransparency(0, 2);
  // Source alpha with one is the additive case: the destination is kept in full and the source is
  // added to it.
  xstest::Append(pTestedAdditive, &XSimpleShader::m_Attributes, Blend(kBlendFactorSrcAlpha, kBlendFactorOne));
  ASSERT_EQ(pInit->Apply(pTestedAdditive), S_OK);
  EXPECT_EQ(FirstOf<XAlphaTest>(pTestedAdditive), pInit->m_pAlphaTestGreater);
  // ... and the additive rule then makes it blended without depth writes.
  EXPECT_EQ(ClassOf(pTestedAdditive), 1u);
  EXPECT_EQ(FirstOf<XZBufferWriteEnable>(pTestedAdditive), pInit->m_pNoDepthWrite);

  // Class 1 with its own blend mode gains only the depth-write switch.
  XSimpleShader* pBlended = Make<XSimpleShader>();
  pBlended->m_Flags = XSWithTransparency(0, 1);
  XBlendModeGL* pOwn = Blend(kBlendFactorDestColor, kBlendFactorZero);
  xstest::Append(pBlended, &XSimpleShader::m_Attributes, pOwn);
  ASSERT_EQ(pInit->Apply(pBlended), S_OK);
  const std::vector<XContainer*> attrs = AttributesOf(pBlended);
  // A count of two shows that no alpha blend was added beside the shader's own mode. That mode
  // contains no factor of one, so the additive rule does not apply either.
  ASSERT_EQ(attrs.size(), 2u);
  // The existing attribute keeps its place and the new state is appended after it.
  EXPECT_EQ(attrs[0], pOwn);
  EXPECT_EQ(attrs[1], pInit->m_pNoDepthWrite);
  EXPECT_EQ(pInit->m_pNoDepthWrite->m_Enable, 0);

  // Class 1 without a blend mode gains alpha blending too.
  XSimpleShader* pBare = Make<XSimpleShader>();
  pBare->m_Flags = XSWithTransparency(0, 1);
  ASSERT_EQ(pInit->Apply(pBare), S_OK);
  EXPECT_EQ(FirstOf<XBlendModeGL>(pBare), pInit->m_pAlphaBlend);

  // An opaque shader with an additive mode becomes class 1.
  XSimpleShader* pAdditive = Make<XSimpleShader>();
  xstest::Append(pAdditive, &XSimpleShader::m_Attributes, Blend(kBlendFactorSrcAlpha, kBlendFactorOne));
  ASSERT_EQ(pInit->Apply(pAdditive), S_OK);
  EXPECT_EQ(ClassOf(pAdditive), 1u);
  // The additive mode itself and the depth-write switch; no second blend mode is added, although
  // the shader ends up as class 1.
  EXPECT_EQ(AttributesOf(pAdditive).size(), 2u);
  EXPECT_EQ(FirstOf<XZBufferWriteEnable>(pAdditive), pInit->m_pNoDepthWrite);

  // An opaque shader without a blend mode is left as it is.
  XSimpleShader* pPlain = Make<XSimpleShader>();
  ASSERT_EQ(pInit->Apply(pPlain), S_OK);
  EXPECT_TRUE(AttributesOf(pPlain).empty());
}

// A platform shader keeps the class it was stored with: the update
// classifies the pictures its textures show but writes no class into the
// shader or its shape, and the init gives it the states of that stored
// class without writing a class back.
TEST_F(XTransparencyActionsTest, PlatformShadersGainTheStatesOfTheirStoredClass) {
  XInitTransparencyAction* pInit = Action<XInitTransparencyAction>();
  auto platformShader = [&](uint32_t uClass, XImage* pImage) {
    auto* pFont = Make<XPsTexFont>();
    // 0x10 lies outside the class bits. Comparing the whole flag word later shows that neither the
    // class nor its neighbours were touched.
    pFont->m_Flags = XSWithTransparency(0x10, uClass);
    auto* pMap = Make<XOglTextureMap>();
    Hold(pMap->m_Texture, pImage);
    // The picture hangs two levels below the shader, through a texture reference and its map, so
    // the update has to follow both to classify it.
    auto* pReference = Make<XPsTextureReference>();
    Hold(pReference->m_TextureMap, static_cast<XTextureMap*>(pMap));
    xstest::Append(pFont, &XPsShaderInstance::m_Textures, pReference);
    return pFont;
  };
  // The same listing as AttributesOf, but over the field in which platform shaders keep their
  // attributes.
  auto attributes = [](XPsShaderInstance* pShader) {
    std::vector<XContainer*> out;
    for (uint32_t i = 0; i < XSListCount(pShader->m_ShaderAttributes); ++i)
      out.push_back(XSListEntry(pShader->m_ShaderAttributes, i));
    return out;
  };

  // The update: the picture (stale as alpha-tested) is found blended; the
  // opaque shader and the shape's stored class 2 stay as they were.
  XImage* pBlendedPicture = AlphaImage(0, 128);
  pBlendedPicture->SetAlphaKind(XImage::kAlphaTested);
  XPsTexFont* pOpaque = platformShader(0, pBlendedPicture);
  XShape* pShape = ShapeWith(pOpaque);
  // Three different classes are in play: 0 in the shader, 1 from the picture's alphas and 2 in the
  // shape. Any class copied from one to another would therefore show in the checks below.
  pShape->m_Flags = XSWithTransparency(0, 2);
  ASSERT_EQ(Action<XUpdateTransparencyAction>()->Apply(GroupOf({pShape})), S_OK);
  EXPECT_EQ(pBlendedPicture->GetAlphaKind(), XImage::kAlphaBlended);
  EXPECT_EQ(ClassOf(pShape), 2u);
  EXPECT_EQ(pShape->m_pShader, pOpaque);
  EXPECT_EQ(pOpaque->m_Flags, XSWithTransparency(0x10, 0));

  // The init: class 0 gains nothing, class 1 alpha blending without depth
  // writes, class 2 the alpha test and the opaque blend.
  ASSERT_EQ(pInit->Apply(pOpaque), S_OK);
  // The picture under this shader is blended, yet no state is added: the init goes by the stored
  // class and not by the textures.
  EXPECT_TRUE(attributes(pOpaque).empty());
  // The reverse case, in which a fully opaque picture does not keep a stored class 1 from
  // receiving its blending states.
  XPsTexFont* pBlended = platformShader(1, AlphaImage(255, 255));
  ASSERT_EQ(pInit->Apply(pBlended), S_OK);
  EXPECT_EQ(attributes(pBlended),
            (std::vector<XContainer*>{pInit->m_pAlphaBlend, static_cast<XContainer*>(pInit->m_pNoDepthWrite)}));
  EXPECT_EQ(ClassOf(pBlended), 1u);
  XPsTexFont* pTested = platformShader(2, AlphaImage(255, 255));
  ASSERT_EQ(pInit->Apply(pTested), S_OK);
  EXPECT_EQ(attributes(pTested), (std::vector<XContainer*>{pInit->m_pAlphaTestGreaterEqual,
                                                           static_cast<XContainer*>(pInit->m_pOpaqueBlend)}));

  // An additive mode loses depth writes, but the stored class stays 0.
  XPsTexFont* pAdditive = platformShader(0, AlphaImage(255, 255));
  // The additive rule looks at the attribute list, so it applies even though the stored class is 0
  // and the picture is opaque.
  xstest::Append(pAdditive, &XPsShaderInstance::m_ShaderAttributes, Blend(kBlendFactorSrcAlpha, kBlendFactorOne));
  ASSERT_EQ(pInit->Apply(pAdditive), S_OK);
  ASSERT_EQ(attributes(pAdditive).size(), 2u);
  EXPECT_EQ(attributes(pAdditive)[1], pInit->m_pNoDepthWrite);
  EXPECT_EQ(pAdditive->m_Flags, XSWithTransparency(0x10, 0));
}

TEST_F(XTransparencyActionsTest, SetShaderAttributeReplacesTheSameKindOrAppends) {
  XSimpleShader* pShader = Make<XSimpleShader>();
  XBlendModeGL* pOld = Blend(kBlendFactorOne, kBlendFactorZero);
  auto* pCull = Make<XCullFace>();
  xstest::Append(pShader, &XSimpleShader::m_Attributes, pOld);
  xstest::Append(pShader, &XSimpleShader::m_Attributes, pCull);
  XSetShaderAttributeAction* pSet = Action<XSetShaderAttributeAction>();
  // Without an attribute the walk does not start.
  EXPECT_LT(pSet->Apply(pShader), 0);

  XBlendModeGL* pNew = Blend(kBlendFactorSrcAlpha, kBlendFactorOne);
  pSet->SetAttribute(pNew);
  // Applied to a shape this time, so the walk must descend to the shader. The later call starts at
  // the shader itself.
  ASSERT_EQ(pSet->Apply(ShapeWith(pShader)), S_OK);
  // The new blend mode takes index 0 from the old one, and the cull face keeps its place behind
  // it.
  EXPECT_EQ(AttributesOf(pShader), (std::vector<XContainer*>{pNew, pCull}));
  auto* pDepth = Make<XDepthTest>();
  pSet->SetAttribute(pDepth);
  ASSERT_EQ(pSet->Apply(pShader), S_OK);
  // No depth test was present, so this one goes to the end; the blend mode set by the earlier
  // application stays.
  EXPECT_EQ(AttributesOf(pShader), (std::vector<XContainer*>{pNew, pCull, pDepth}));
}

TEST_F(XTransparencyActionsTest, SharingMakesEqualAttributesOneObject) {
  XSimpleShader* pA = Make<XSimpleShader>();
  XSimpleShader* pB = Make<XSimpleShader>();
  XSimpleShader* pC = Make<XSimpleShader>();
  // The first two shaders get blend modes that are equal but distinct objects. The third differs
  // only in its destination factor and so must stay separate.
  xstest::Append(pA, &XSimpleShader::m_Attributes, Blend(kBlendFactorDestColor, kBlendFactorSrcColor));
  xstest::Append(pB, &XSimpleShader::m_Attributes, Blend(kBlendFactorDestColor, kBlendFactorSrcColor));
  xstest::Append(pC, &XSimpleShader::m_Attributes, Blend(kBlendFactorDestColor, kBlendFactorOneMinusSrcColor));
  XGroup* pRoot = GroupOf({ShapeWith(pA), ShapeWith(pB), ShapeWith(pC)});
  ASSERT_NE(AttributesOf(pA)[0], AttributesOf(pB)[0]);

  // Without sharing nothing changes.
  XOptimizeAttributesAction* pOptimise = Action<XOptimizeAttributesAction>();
  ASSERT_EQ(pOptimise->Apply(pRoot), S_OK);
  ASSERT_NE(AttributesOf(pA)[0], AttributesOf(pB)[0]);
  // Neither helper object exists after a pass with sharing switched off.
  EXPECT_EQ(pOptimise->m_pResourceManager, nullptr);
  EXPECT_EQ(pOptimise->m_pCompareAction, nullptr);

  pOptimise->SetShareAttributes(true);
  ASSERT_EQ(pOptimise->Apply(pRoot), S_OK);
  EXPECT_EQ(AttributesOf(pA)[0], AttributesOf(pB)[0]);
  EXPECT_NE(AttributesOf(pC)[0], AttributesOf(pA)[0]);
  EXPECT_NE(AttributesOf(pA)[0]->GetObjectFlags() & 0x01, 0);
}

TEST_F(XTransparencyActionsTest, RemovedClassesTakeTheirSubclassesAndKeepTheOrderOfTheRest) {
  XSimpleShader* pShader = Make<XSimpleShader>();
  // The two classes to be removed sit at positions 1 and 3, between entries that stay, so a
  // removal that lost its place in the list would drop or keep the wrong ones.
  std::vector<XContainer*> five = {Make<XCullFace>(), Make<XDepthTest>(), Make<XFillMode>(), Make<XAlphaTest>(),
                                   Make<XShadeMode>()};
  for (XContainer* p : five) xstest::Append(pShader, &XSimpleShader::m_Attributes, p);
  XOptimizeAttributesAction* pOptimise = Action<XOptimizeAttributesAction>();
  pOptimise->AddRemoveClass(&XDepthTest::c_class);
  pOptimise->AddRemoveClass(&XAlphaTest::c_class);
  pOptimise->SetShareAttributes(true);
  ASSERT_EQ(pOptimise->Apply(pShader), S_OK);
  const std::vector<XContainer*> rest = AttributesOf(pShader);
  ASSERT_EQ(rest.size(), 3u);
  // Sharing is on as well and may replace an entry with an equal object, so the checks compare
  // classes and not pointers.
  EXPECT_EQ(rest[0]->GetClass(), &XCullFace::c_class);
  EXPECT_EQ(rest[1]->GetClass(), &XFillMode::c_class);
  EXPECT_EQ(rest[2]->GetClass(), &XShadeMode::c_class);

  // The base class of every attribute removes them all.
  pOptimise->AddRemoveClass(&XAttribute::c_class);
  ASSERT_EQ(pOptimise->Apply(pShader), S_OK);
  EXPECT_TRUE(AttributesOf(pShader).empty());
}

TEST_F(XTransparencyActionsTest, ReferenceAttributesRemoveTheirEqualsAndNullIsRefused) {
  XOptimizeAttributesAction* pOptimise = Action<XOptimizeAttributesAction>();
  EXPECT_EQ(pOptimise->AddReferenceAttribute(nullptr), E_INVALIDARG);
  XSimpleShader* pShader = Make<XSimpleShader>();
  // Differs from the reference attribute only in its source factor, which shows that the whole
  // content has to match before an attribute is removed.
  XBlendModeGL* pKept = Blend(kBlendFactorOne, kBlendFactorOne);
  xstest::Append(pShader, &XSimpleShader::m_Attributes, Blend(kBlendFactorZero, kBlendFactorOne));
  xstest::Append(pShader, &XSimpleShader::m_Attributes, pKept);
  // The reference is a new object, equal to the shader's first attribute but not the same one, so
  // removal goes by value.
  ASSERT_EQ(pOptimise->AddReferenceAttribute(Blend(kBlendFactorZero, kBlendFactorOne)), S_OK);
  ASSERT_EQ(pOptimise->Apply(pShader), S_OK);
  // Sharing is off here, so the surviving entry must be the very same object.
  EXPECT_EQ(AttributesOf(pShader), std::vector<XContainer*>{pKept});
}

TEST_F(XTransparencyActionsTest, OptimisingTexturesChangesNothing) {
  XImage* pImage = AlphaImage(0, 128);
  XSimpleShader* pShader = TexturedShader(pImage);
  xstest::Append(pShader, &XSimpleShader::m_Attributes, Blend(kBlendFactorOne, kBlendFactorOne));
  XShape* pShape = ShapeWith(pShader, ColouredSet({1}));
  // The text form is a snapshot of the shape with everything it writes out. The graph has
  // in-between alphas in its picture and vertices and an additive blend, so it is one that the
  // update action would reclassify.
  const std::string before = xstest::XmlText(pShape);
  XOptimizeTexturesAction* pOptimise = Action<XOptimizeTexturesAction>();
  EXPECT_EQ(pOptimise->SetOption13(0), E_NOTIMPL);
  EXPECT_EQ(pOptimise->Apply(pShape), S_OK);
  EXPECT_EQ(xstest::XmlText(pShape), before);
}

}  // namespace
