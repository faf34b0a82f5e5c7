// The shader library's data classes: render-state attributes, texture
// stages and placement, shaders and programs, uniforms, fonts, palettes and
// string tables. Construction values, the changed mark that tells the
// renderer to re-apply an object, attribute lists, and object-file round
// trips with their version gates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XFont.h"
#include "qeb/xs/XPalette.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XStringTable.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "tests/qeb/xbase/TestObjectStream.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

// Writes the object in the given format and reads it back as a new one. The result is null if the
// read fails, so callers assert on it before use, and they release it when done. The cast to T is
// unchecked: T has to be the class that was written.
template <class T>
T* XSShaderRead(xstest::Format eFormat, XContainer* pObject) {
  const std::vector<uint8_t> file = xstest::WriteFile(eFormat, pObject);
  IXSerializable* pRead = xstest::ReadFile(eFormat, file);
  return pRead ? static_cast<T*>(XContainerFromUnknown(pRead)) : nullptr;
}

// The elements of a reference list, in order.
std::vector<XContainer*> XSShaderItems(QebArray* pList) {
  // The pointers are borrowed: no caller releases them, so they are good only while the list keeps
  // its elements. Comparing the result with a vector checks count, order and identity at once,
  // since the elements are compared by address.
  std::vector<XContainer*> items;
  const auto* pItems = static_cast<QebInterfaceArray*>(pList)->GetItems();
  for (uint32_t i = 0; i < pList->GetElementCount(); ++i) items.push_back(XContainerFromUnknown(pItems[i]));
  return items;
}

TEST(XSShaderLibraryTest, NewObjectsHoldTheirConstructionValues) {
  auto* pDepth = xstest::New<XDepthTest>();
  EXPECT_TRUE(pDepth->GetEnable());
  EXPECT_EQ(pDepth->GetCompareFunction(), kCompareFunctionLessEqual);
  EXPECT_EQ(pDepth->GetNearZ(), 0.0f);
  EXPECT_EQ(pDepth->GetFarZ(), 1.0f);
  // A new object starts out marked, so its state counts as not yet applied. Tests that want to see
  // a setter raise the mark have to call ClearChanged first.
  EXPECT_TRUE(pDepth->IsChanged());
  pDepth->Release();
  auto* pAlpha = xstest::New<XAlphaTest>();
  EXPECT_FALSE(pAlpha->GetEnable());
  EXPECT_EQ(pAlpha->GetCompareFunction(), kCompareFunctionAlways);
  pAlpha->Release();
  auto* pStencil = xstest::New<XStencilTest>();
  EXPECT_FALSE(pStencil->GetEnable());
  EXPECT_EQ(pStencil->GetCompareFunction(), kCompareFunctionAlways);
  EXPECT_EQ(pStencil->GetTestMask(), 255);
  EXPECT_EQ(pStencil->GetRefValue(), 0);
  pStencil->Release();
  auto* pMaterial = xstest::New<XMaterial>();
  // The parentheses keep the commas of the braced colour from being read as separate arguments of
  // the macro.
  EXPECT_EQ(pMaterial->GetDiffuse(), (XColor4f{0.2f, 0.2f, 0.2f, 1.0f}));
  EXPECT_EQ(pMaterial->GetAmbient(), (XColor4f{0.8f, 0.8f, 0.8f, 1.0f}));
  pMaterial->Release();
  auto* pBlend = xstest::New<XBlendModeGL>();
  EXPECT_EQ(pBlend->GetSourceFactor(), kBlendFactorOne);
  EXPECT_EQ(pBlend->GetDestFactor(), kBlendFactorZero);
  pBlend->Release();
  auto* pZWrite = xstest::New<XZBufferWriteEnable>();
  EXPECT_TRUE(pZWrite->GetEnable());
  pZWrite->Release();

  auto* pStage = xstest::New<XTextureStage>();
  EXPECT_EQ(pStage->m_AddressModeS, kAddressModeRepeat);
  EXPECT_EQ(pStage->m_AddressModeT, kAddressModeRepeat);
  // Magnification and minification are linear, but no filter is used between mip levels until one
  // is chosen.
  EXPECT_EQ(pStage->m_MagFilter, kFilterModeLinear);
  EXPECT_EQ(pStage->m_MinFilter, kFilterModeLinear);
  EXPECT_EQ(pStage->m_MipFilter, kFilterModeNone);
  EXPECT_EQ(pStage->m_MaxAnisotropy, 1.0f);
  EXPECT_EQ(pStage->m_TexCoordIndex, 0);
  EXPECT_EQ(pStage->m_TextureGen, nullptr);
  pStage->Release();

  auto* pShader = xstest::New<XSimpleShader>();
  EXPECT_EQ(pShader->m_Flags, 0u);
  EXPECT_FALSE(pShader->m_IsDeferredShader);
  // The name is set through the member and read through GetName, which shows that the call returns
  // this same string.
  pShader->m_Name = "Grass";
  EXPECT_STREQ(pShader->GetName().c_str(), "Grass");
  pShader->Release();

  auto* pMatrix = xstest::New<XUniformMatrix4f>();
  EXPECT_EQ(pMatrix->m_Value, XMatrix4f::c_Identity);
  pMatrix->Release();
  auto* pVector = xstest::New<XUniformVector4f>();
  EXPECT_EQ(pVector->m_Value, (XVector4f{0.0f, 0.0f, 0.0f, 0.0f}));
  pVector->Release();
  // The marker has no value set here, and it still sends 1.0.
  auto* pMarker = xstest::New<XUniformDRMarker>();
  EXPECT_EQ(pMarker->GetSentValue(), 1.0f);
  pMarker->Release();

  auto* pFont = xstest::New<XMultiTexFont>();
  EXPECT_EQ(pFont->m_FontPages->GetElementCount(), 0u);
  EXPECT_EQ(pFont->m_CharacterMap->GetElementCount(), 0u);
  EXPECT_EQ(pFont->m_DesignScale, (XVector2f{0.0f, 0.0f}));
  pFont->Release();
  auto* pPalette = xstest::New<XPalette>();
  EXPECT_EQ(pPalette->m_Format, kPaletteFormat_R8G8B8A8);
  EXPECT_EQ(pPalette->m_IndexSize, 0);
  EXPECT_EQ(pPalette->m_Data->GetElementCount(), 0u);
  pPalette->Release();
}

// Every attribute setter marks the attribute changed, also when the value
// does not change; so does a set through the field's descriptor.
TEST(XSShaderLibraryTest, AttributeSettersMarkTheAttributeChangedEvenForTheSameValue) {
  // Each case pairs a setter with a maker at the same index in the array below. The lambdas cast
  // without a check, so the two arrays must keep the same order: a setter at the wrong index would
  // write into an object of another class. The values repeat what a new object holds where that is
  // known from the test above, such as true for the depth test and 255 for the stencil mask.
  struct Case {
    const char* pszName;
    std::function<void(XAttribute*)> set;
  };
  const Case cases[] = {
      {"XDepthTest Enable", [](XAttribute* p) { static_cast<XDepthTest*>(p)->SetEnable(true); }},
      {"XCullFace CullMode", [](XAttribute* p) { static_cast<XCullFace*>(p)->SetCullMode(kCullModeBack); }},
      {"XStencilTest TestMask", [](XAttribute* p) { static_cast<XStencilTest*>(p)->SetTestMask(255); }},
      {"XMaterial Power", [](XAttribute* p) { static_cast<XMaterial*>(p)->SetPower(0.0f); }},
      {"XPolygonOffset ZSlopeScale", [](XAttribute* p) { static_cast<XPolygonOffset*>(p)->SetZSlopeScale(0.0f); }},
      {"XLightingEnable AmbientColor",
       [](XAttribute* p) { static_cast<XLightingEnable*>(p)->SetAmbientColor({0.0f, 0.0f, 0.0f, 1.0f}); }},
  };
  // These are functions and not finished objects, so each case gets a fresh attribute with its
  // construction values.
  const std::function<XAttribute*()> makers[] = {
      [] { return xstest::New<XDepthTest>(); },     [] { return xstest::New<XCullFace>(); },
      [] { return xstest::New<XStencilTest>(); },   [] { return xstest::New<XMaterial>(); },
      [] { return xstest::New<XPolygonOffset>(); }, [] { return xstest::New<XLightingEnable>(); },
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].pszName);
    XAttribute* p = makers[i]();
    // Without this the check below would pass for a setter that does nothing, because new
    // attributes are already marked.
    p->ClearChanged();
    cases[i].set(p);
    EXPECT_TRUE(p->IsChanged());
    p->Release();
  }

  auto* pFill = xstest::New<XFillMode>();
  pFill->ClearChanged();
  const XFieldDescriptor* pField = pFill->GetContainerClass()->FindField("FillMode");
  ASSERT_NE(pField, nullptr);
  // The descriptor takes an address and a byte count. The enum value is copied into an int32_t
  // first, so that the size passed is known to be four bytes.
  const int32_t eWire = kFillModeWireFrame;
  // This is the path of a caller that knows a field only by name. It has to raise the mark just as
  // SetFillMode would, or a change made through the descriptor would not be noticed.
  static_cast<const XSFDescriptor*>(pField)->Set(pFill, &eWire, sizeof(eWire));
  EXPECT_EQ(pFill->GetFillMode(), kFillModeWireFrame);
  EXPECT_TRUE(pFill->IsChanged());
  pFill->Release();
}

TEST(XSShaderLibraryTest, SetAttributeReplacesTheFirstElementOfTheClassOrAppends) {
  auto* pInstance = xstest::New<XSlShaderInstance>();
  auto* pDepth = xstest::New<XDepthTest>();
  auto* pCull = xstest::New<XCullFace>();
  auto* pOtherCull = xstest::New<XCullFace>();
  // The list member is addressed by its byte offset in the class, which lets XMFImpl::Member find
  // it and its change counter without knowing the type.
  const uint32_t uOffset = QEB_FIELD_OFFSET(XSlShaderInstance, m_ShaderAttributes);

  // Empty list: appended.
  EXPECT_FALSE(XShader::SetAttribute(pInstance, pDepth));
  // The list now holds a depth test, which is not a cull face, so this is again an append. The
  // return value tells the cases apart: true for a replacement, false when the element was added.
  EXPECT_FALSE(XShader::SetAttribute(pInstance, pCull));
  EXPECT_EQ(XSShaderItems(pInstance->m_ShaderAttributes), (std::vector<XContainer*>{pDepth, pCull}));

  // [XDepthTest, XCullFace]: the cull face is replaced in place.
  EXPECT_TRUE(XShader::SetAttribute(pInstance, pOtherCull));
  EXPECT_EQ(XSShaderItems(pInstance->m_ShaderAttributes), (std::vector<XContainer*>{pDepth, pOtherCull}));

  // The attribute already in the list: same elements, the change counter
  // still rises.
  const uint16_t uBefore = XMFImpl::Member(pInstance, uOffset)->GetChangeCounter();
  // Replacing an element with itself still counts as a replacement, so the result is true.
  EXPECT_TRUE(XShader::SetAttribute(pInstance, pOtherCull));
  EXPECT_EQ(XSShaderItems(pInstance->m_ShaderAttributes), (std::vector<XContainer*>{pDepth, pOtherCull}));
  // The counter has only 16 bits and can wrap to a smaller number, so the check asks for a
  // different value and not for a greater one.
  EXPECT_NE(XMFImpl::Member(pInstance, uOffset)->GetChangeCounter(), uBefore);

  // A plain XAttribute matches any kind: the first element goes.
  auto* pPlain = xstest::New<XAttribute>();
  // An element matches when it is of the new attribute's class or derived from it. Both elements
  // are XAttributes, so the search stops at index 0 and the depth test goes. The cull face stays,
  // because only one element is replaced per call.
  EXPECT_TRUE(XShader::SetAttribute(pInstance, pPlain));
  EXPECT_EQ(XSShaderItems(pInstance->m_ShaderAttributes), (std::vector<XContainer*>{pPlain, pOtherCull}));

  {
    // The capture takes the assertion that the null instance raises, so the test can look at its
    // text. The block ends its life before the next calls, so it takes in only what is reported
    // here. The false result is the same as for an append.
    QebAssertCapture capture;
    EXPECT_FALSE(XShader::SetAttribute(nullptr, pDepth));
    EXPECT_TRUE(capture.HasExpression("pShaderInstance != 0"));
  }

  // A simple shader edits its Attributes list the same way.
  auto* pSimple = xstest::New<XSimpleShader>();
  EXPECT_FALSE(XSimpleShader::SetAttribute(pSimple, pCull));
  EXPECT_TRUE(XSimpleShader::SetAttribute(pSimple, pOtherCull));
  EXPECT_EQ(XSShaderItems(pSimple->m_Attributes), (std::vector<XContainer*>{pOtherCull}));

  // The lists hold references of their own, so these calls only give up the local ones, and an
  // attribute may be released before the shader that still lists it.
  pSimple->Release();
  pPlain->Release();
  pInstance->Release();
  pOtherCull->Release();
  pCull->Release();
  pDepth->Release();
}

TEST(XSShaderLibraryTest, AttributeAndPageListsAreIndexedAndStoredByClass) {
  // A simple shader: [XAlphaTest, XBlendModeGL].
  auto* pSimple = xstest::New<XSimpleShader>();
  auto* pAlpha = xstest::New<XAlphaTest>();
  auto* pBlend = xstest::New<XBlendModeGL>();
  auto* pOtherBlend = xstest::New<XBlendModeGL>();
  // An empty list gives -1, the same answer as a list without a match.
  EXPECT_EQ(XSimpleShader::IndexOfClass(pSimple, &XBlendModeGL::c_class), -1);
  EXPECT_FALSE(XSimpleShader::SetAttribute(pSimple, pAlpha));
  EXPECT_FALSE(XSimpleShader::SetAttribute(pSimple, pBlend));
  EXPECT_EQ(XSimpleShader::IndexOfClass(pSimple, &XBlendModeGL::c_class), 1);
  EXPECT_EQ(XSimpleShader::IndexOfClass(pSimple, &XAttribute::c_class), 0);  // a base class finds the first
  EXPECT_EQ(XSimpleShader::IndexOfClass(pSimple, &XDepthTest::c_class), -1);
  EXPECT_TRUE(XSimpleShader::SetAttribute(pSimple, pOtherBlend));
  EXPECT_EQ(XSShaderItems(pSimple->m_Attributes), (std::vector<XContainer*>{pAlpha, pOtherBlend}));
  // SetAt goes by position and ignores the class. The alpha test at index 0 gives way to a blend
  // mode, and the list then holds two of them, which SetAttribute would not have produced from
  // this list.
  XSimpleShader::SetAt(pSimple, pBlend, 0);
  EXPECT_EQ(XSShaderItems(pSimple->m_Attributes), (std::vector<XContainer*>{pBlend, pOtherBlend}));
  {
    QebAssertCapture capture;
    // The list has two elements, so 2 is the first index that is out of range.
    XSimpleShader::SetAt(pSimple, pAlpha, 2);  // past the end: reported, nothing stored
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(XSShaderItems(pSimple->m_Attributes), (std::vector<XContainer*>{pBlend, pOtherBlend}));
  }

  // A multi-page font: pages by class, an attribute set on every page, and
  // every page's uniform handles reset.
  auto* pFont = xstest::New<XPsMultiTexFont>();
  auto* pPage0 = xstest::New<XPsMultiTexFontPage>();
  auto* pPage1 = xstest::New<XPsMultiTexFontPage>();
  auto* pPage2 = xstest::New<XPsMultiTexFontPage>();
  EXPECT_EQ(pFont->IndexOfClass(&XPsMultiTexFontPage::c_class), -1);
  // With no page in the font, SetByClass appends and returns false, as SetAttribute does. Append
  // below does not search by class, and that is how a second page of the same class gets in.
  EXPECT_FALSE(pFont->SetByClass(pPage0));
  pFont->Append(pPage1);
  EXPECT_EQ(XSShaderItems(pFont->GetList()), (std::vector<XContainer*>{pPage0, pPage1}));
  // A page is also found by its base class, so searching for XPsShaderInstance gives the first
  // page.
  EXPECT_EQ(pFont->IndexOfClass(&XPsShaderInstance::c_class), 0);
  // The list goes from [pPage0, pPage1] to [pPage2, pPage1], and SetAt then makes it [pPage2,
  // pPage0]. pPage1 is no longer in the font, so the steps below leave it alone.
  EXPECT_TRUE(pFont->SetByClass(pPage2));  // replaces the first page
  pFont->SetAt(pPage0, 1);
  EXPECT_EQ(XSShaderItems(pFont->GetList()), (std::vector<XContainer*>{pPage2, pPage0}));
  // Only pPage0 gets an alpha test. The two pages now have lists of different length, which shows
  // below that each page is searched on its own.
  XShader::SetAttribute(pPage0, pAlpha);
  // No page holds a blend mode yet: appended everywhere, nothing replaced.
  EXPECT_FALSE(pFont->SetAttributeOnPages(pOtherBlend));
  EXPECT_EQ(XSShaderItems(pPage0->m_ShaderAttributes), (std::vector<XContainer*>{pAlpha, pOtherBlend}));
  EXPECT_EQ(XSShaderItems(pPage2->m_ShaderAttributes), (std::vector<XContainer*>{pOtherBlend}));
  // Both pages now hold a blend mode, at index 1 in pPage0 and at index 0 in pPage2. It is
  // replaced where it stands, and the alpha test keeps its place.
  EXPECT_TRUE(pFont->SetAttributeOnPages(pBlend));
  EXPECT_EQ(XSShaderItems(pPage0->m_ShaderAttributes), (std::vector<XContainer*>{pAlpha, pBlend}));
  EXPECT_EQ(XSShaderItems(pPage2->m_ShaderAttributes), (std::vector<XContainer*>{pBlend}));
  auto* pUniform = xstest::New<XUniformFloat>();
  for (XPsMultiTexFontPage* pPage : {pPage0, pPage2}) {
    auto* pInstance = xstest::New<XUniformInstance>();
    // The one uniform is shared by two instances. The assignment below adds no reference, so each
    // instance is given one here, and the local one is released after the loop.
    pUniform->AddRef();
    pInstance->m_Contents = pUniform;
    // Any value but 0 would do: the reset has to be what turns it into 0.
    pInstance->m_uParameterHandle = 5;
    xstest::Append(pPage, &XPsShaderInstance::m_Uniforms, pInstance);
    pInstance->Release();
  }
  pFont->ResetPageUniforms();
  EXPECT_EQ(pPage0->GetUniformInstance(0)->m_uParameterHandle, 0u);
  EXPECT_EQ(pPage2->GetUniformInstance(0)->m_uParameterHandle, 0u);

  pUniform->Release();
  // The element type is written out because the pointers are of different classes and no common
  // type could be deduced. The order is free, since the font, the pages and the shader hold their
  // own references to what they list.
  for (XContainer* p : std::initializer_list<XContainer*>{pPage0, pPage1, pPage2, pFont, pSimple, pAlpha, pBlend,
                                                          pOtherBlend})
    p->Release();
}

TEST(XSShaderLibraryTest, AttributesAreEqualWhenTheyAreOfOneClassAndSetTheSameState) {
  auto* pA = xstest::New<XStencilTest>();
  auto* pB = xstest::New<XStencilTest>();
  auto* pDepth = xstest::New<XDepthTest>();
  EXPECT_TRUE(pA->IsEqual(pB));
  pB->SetRefValue(3);
  EXPECT_FALSE(pA->IsEqual(pB));
  // Both tests hold a reference value of 3 again. Equality depends on the current state and not on
  // how it was reached.
  pA->SetRefValue(3);
  EXPECT_TRUE(pA->IsEqual(pB));
  // A different class is unequal before any values matter, and null is a permitted argument that
  // gives false.
  EXPECT_FALSE(pA->IsEqual(pDepth));
  EXPECT_FALSE(pA->IsEqual(nullptr));
  pDepth->Release();
  pB->Release();
  pA->Release();
}

// (u, v) taken through the texture matrix as a row vector.
XVector2f XSShaderPlace(const XMatrix4f& m, float u, float v) {
  // The third coordinate is 0, so only the two texture coordinates and the matrix's translation
  // play a part in the result.
  const XVector3f p = m.TransformPoint(XVector3f{u, v, 0.0f});
  return {p.x, p.y};
}

TEST(XSShaderLibraryTest, PlacementMatrixScalesMovesAndTurnsAboutTheCentre) {
  auto* pPlacement = xstest::New<XTexturePlacement2D>();
  EXPECT_EQ(pPlacement->m_Matrix, XMatrix4f::c_Identity);
  struct Case {
    const char* pszName;
    XVector2f offset, repeat;
    float fRotate;
    float u, v, fExpectU, fExpectV;
  };
  // A quarter turn is half of pi, given in radians.
  const float kQuarter = 1.5707963f;
  // Worked for the point (0.3, 0.7). The repeat scales about the origin: 0.3 * 2 = 0.6 and 0.7 * 2
  // = 1.4. The turn goes about (0.5, 0.5): the point lies at (-0.2, 0.2) from there, a quarter
  // turn takes that to (-0.2, -0.2), and adding the centre gives (0.3, 0.3). The offset is added:
  // 0.3 + 0.25 = 0.55. Each case changes one setting, so the order in which they combine is not
  // fixed here.
  const Case cases[] = {
      {"repeat (2, 2)", {0.0f, 0.0f}, {2.0f, 2.0f}, 0.0f, 0.3f, 0.7f, 0.6f, 1.4f},
      {"a quarter turn", {0.0f, 0.0f}, {1.0f, 1.0f}, kQuarter, 0.3f, 0.7f, 1.0f - 0.7f, 0.3f},
      {"offset (0.25, 0)", {0.25f, 0.0f}, {1.0f, 1.0f}, 0.0f, 0.3f, 0.7f, 0.55f, 0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    // One placement serves all the cases, so all three values are set each time. Otherwise the
    // repeat or the turn of an earlier case would carry over.
    pPlacement->SetOffset(c.offset);
    pPlacement->SetRepeatUV(c.repeat);
    pPlacement->SetRotateUV(c.fRotate);
    EXPECT_TRUE(pPlacement->IsChanged());
    // The refresh returns 0 when it has rebuilt the matrix and 1 when it has left it alone. It
    // goes by the changed mark and clears it after a rebuild, as the last check of the loop shows.
    EXPECT_EQ(QebTextureMatrixRefresh(pPlacement), 0);
    const XVector2f out = XSShaderPlace(pPlacement->m_Matrix, c.u, c.v);
    // The third texture coordinate is dropped.
    EXPECT_EQ(pPlacement->m_Matrix.m33, 0.0f);
    EXPECT_EQ(pPlacement->m_Matrix.m44, 1.0f);
    // The comparison allows a small error, because the sine and cosine of a rounded angle are not
    // exact.
    EXPECT_NEAR(out.x, c.fExpectU, 1e-5f);
    EXPECT_NEAR(out.y, c.fExpectV, 1e-5f);
    EXPECT_FALSE(pPlacement->IsChanged());
  }
  // The same value again still marks it, and the matrix is rebuilt: a
  // matrix changed behind the placement's back is replaced.
  pPlacement->m_Matrix = XMatrix4f{};
  // Writing to the matrix member directly does not raise the mark. The refresh below therefore
  // sees nothing to do and keeps the 9.0.
  pPlacement->m_Matrix.m41 = 9.0f;
  EXPECT_EQ(QebTextureMatrixRefresh(pPlacement), 1);  // unchanged placement: kept
  EXPECT_EQ(pPlacement->m_Matrix.m41, 9.0f);
  // This offset is the one the last case left behind. Repeat and turn are also unchanged, so the
  // rebuilt matrix gives 0.55 again.
  pPlacement->SetOffset(XVector2f{0.25f, 0.0f});
  EXPECT_EQ(QebTextureMatrixRefresh(pPlacement), 0);
  EXPECT_NEAR(XSShaderPlace(pPlacement->m_Matrix, 0.3f, 0.7f).x, 0.55f, 1e-5f);
  pPlacement->Release();

  auto* pChunk = xstest::New<XTexturePlacement2DParameters>();
  pChunk->ClearChanged();
  pChunk->SetRepeatUV(XVector2f{1.0f, 1.0f});
  EXPECT_TRUE(pChunk->IsChanged());
  pChunk->Release();
}

TEST(XSShaderLibraryTest, UniformValueSettersMarkChangedAndRefuseANullSource) {
  auto* pVector = xstest::New<XUniformVector4f>();
  pVector->ClearChanged();
  // A new vector already holds zeros, so the first call changes no value and must raise the mark
  // all the same.
  const float zeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  pVector->SetValue(zeros);
  EXPECT_TRUE(pVector->IsChanged());
  const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
  pVector->SetValue(values);
  EXPECT_EQ(pVector->m_Value, (XVector4f{1.0f, 2.0f, 3.0f, 4.0f}));
  {
    QebAssertCapture capture;
    pVector->ClearChanged();
    // The null check has to come before anything is touched: one report, the four old values kept
    // and the mark still clear.
    pVector->SetValue(nullptr);
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(pVector->m_Value, (XVector4f{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_FALSE(pVector->IsChanged());
  }
  pVector->Release();

  auto* pFloat = xstest::New<XUniformFloat>();
  pFloat->ClearChanged();
  pFloat->SetValue(0.0f);
  EXPECT_TRUE(pFloat->IsChanged());
  pFloat->Release();

  auto* pSize = xstest::New<XUniformTextureSize>();
  pSize->ClearChanged();
  pSize->SetRenderCanvasBufferName(XString("Depth"));
  EXPECT_TRUE(pSize->IsChanged());
  pSize->Release();
}

TEST(XSShaderLibraryTest, ObjectFilesKeepStoredFieldsAndDropRunTimeHandles) {
  // Everything is built anew for each format, so nothing left by the binary pass can help the XML
  // pass.
  for (xstest::Format eFormat : {xstest::Format::kBinary, xstest::Format::kXml}) {
    SCOPED_TRACE(eFormat == xstest::Format::kBinary ? "binary" : "xml");
    // A shading-language shader instance with its state, programs,
    // textures and a bound uniform.
    auto* pInstance = xstest::New<XSlShaderInstance>();
    pInstance->m_Name = "Water";
    pInstance->m_LibraryName = "Lib/Water";
    auto* pStencil = xstest::New<XStencilTest>();
    pStencil->SetEnable(true);
    pStencil->SetDepthFailOp(kStencilOpInvert);
    XShader::SetAttribute(pInstance, pStencil);
    auto* pShader = xstest::New<XSlShader>();
    auto* pProg = xstest::New<XSlSkinnedVertProg>();
    pProg->SetShaderProg(XString("void main() {}"));
    pProg->m_BoneCount = 40;
    // The handle and the compiled flag get values other than 0, or the zeros found after reading
    // would prove nothing. The bone count beside them is stored data and must survive.
    pProg->m_uApiHandle = 7;
    pProg->m_Compiled = 1;
    // The list takes interface pointers, so the program is passed as its IXSerializable base. The
    // list itself is named by its byte offset in XSlShader.
    XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSlShader, m_SlPrograms), static_cast<IXSerializable*>(pProg));
    pInstance->m_SlShader = pShader;  // the instance takes the first reference
    auto* pMap = xstest::New<XSlTextureMap>();
    pMap->m_SlName = "Diffuse";
    // The two handles get different numbers. Neither is stored, and both must be 0 after reading.
    pMap->m_SlApiHandle = 12;
    pMap->m_ApiHandle = 13;
    pMap->m_AddressModeS = kAddressModeClamp;
    auto* pGen = xstest::New<XTexturePlacement2D>();
    pGen->SetRotateUV(0.5f);
    pMap->m_TextureGen = pGen;
    XMFImpl::AppendInterface(pInstance, QEB_FIELD_OFFSET(XSlShaderInstance, m_TextureStages),
                             static_cast<IXSerializable*>(pMap));

    auto* pBack = XSShaderRead<XSlShaderInstance>(eFormat, pInstance);
    ASSERT_NE(pBack, nullptr);
    EXPECT_STREQ(pBack->GetName().c_str(), "Water");
    EXPECT_STREQ(pBack->m_LibraryName.c_str(), "Lib/Water");
    const std::vector<XContainer*> attributes = XSShaderItems(pBack->m_ShaderAttributes);
    ASSERT_EQ(attributes.size(), 1u);
    // The class is asserted first, because the cast on the next line is unchecked. IsEqual then
    // covers the whole stencil state, including the depth-fail operation.
    ASSERT_EQ(attributes[0]->GetClass(), &XStencilTest::c_class);
    EXPECT_TRUE(static_cast<XStencilTest*>(attributes[0])->IsEqual(pStencil));
    ASSERT_NE(pBack->m_SlShader, nullptr);
    const std::vector<XContainer*> progs = XSShaderItems(pBack->m_SlShader->m_SlPrograms);
    ASSERT_EQ(progs.size(), 1u);
    auto* pProgBack = static_cast<XSlSkinnedVertProg*>(progs[0]);
    EXPECT_STREQ(pProgBack->m_ShaderProg.c_str(), "void main() {}");
    EXPECT_EQ(pProgBack->m_BoneCount, 40);
    // The handle and the compiled flag fall back together, so a loaded program does not pass for
    // one that is already compiled.
    EXPECT_EQ(pProgBack->m_uApiHandle, 0u);
    EXPECT_EQ(pProgBack->m_Compiled, 0);
    const std::vector<XContainer*> maps = XSShaderItems(pBack->m_TextureStages);
    ASSERT_EQ(maps.size(), 1u);
    auto* pMapBack = static_cast<XSlTextureMap*>(maps[0]);
    EXPECT_STREQ(pMapBack->m_SlName.c_str(), "Diffuse");
    EXPECT_EQ(pMapBack->m_SlApiHandle, 0u);
    EXPECT_EQ(pMapBack->m_ApiHandle, 0u);
    EXPECT_EQ(pMapBack->m_AddressModeS, kAddressModeClamp);
    ASSERT_NE(pMapBack->m_TextureGen, nullptr);
    // The generator is held through a base pointer and has to come back as its own class for its
    // rotation to be there.
    EXPECT_NEAR(static_cast<XTexturePlacement2D*>(pMapBack->m_TextureGen)->m_RotateUV, 0.5f, 1e-6f);
    pBack->Release();

    // Uniforms and their binding.
    auto* pBinding = xstest::New<XUniformInstance>();
    auto* pLight = xstest::New<XUniformLightData>();
    pLight->m_Name = "Sun";
    pLight->m_LightName = "KeyLight";
    pLight->m_LightIndex = 2;
    // The number is made up and is not the hash of the light's name. Since it is not stored, it
    // must be 0 after reading, like the flag below it.
    pLight->m_LightNameHash = 99;
    pLight->m_bLightDataHandlesValid = 1;
    // The binding takes over the reference from New, so pLight is not released on its own.
    pBinding->m_Contents = pLight;
    pBinding->m_uParameterHandle = 5;
    pBinding->m_eUniformChangeControl = kUniformChangeControl_Frame;
    auto* pBindingBack = XSShaderRead<XUniformInstance>(eFormat, pBinding);
    ASSERT_NE(pBindingBack, nullptr);
    EXPECT_EQ(pBindingBack->m_uParameterHandle, 0u);
    // The two members differ in kind: the change control is a setting and is stored, while the
    // parameter handle belongs to the running program and is dropped.
    EXPECT_EQ(pBindingBack->m_eUniformChangeControl, kUniformChangeControl_Frame);
    ASSERT_NE(pBindingBack->m_Contents, nullptr);
    auto* pLightBack = static_cast<XUniformLightData*>(pBindingBack->m_Contents);
    EXPECT_STREQ(pLightBack->GetName().c_str(), "Sun");
    EXPECT_STREQ(pLightBack->m_LightName.c_str(), "KeyLight");
    EXPECT_EQ(pLightBack->m_LightIndex, 2u);
    EXPECT_EQ(pLightBack->m_LightNameHash, 0u);
    EXPECT_EQ(pLightBack->m_bLightDataHandlesValid, 0);
    pBindingBack->Release();
    pBinding->Release();
    pInstance->Release();
  }
}

TEST(XSShaderLibraryTest, AShaderStoredBeforeVersionTwoIsNotDeferred) {
  auto* pShader = xstest::New<XShader>();
  pShader->m_Flags = 0x04;
  pShader->m_Name = "Old";
  // The flag is set so that its byte is 1, which the check below can recognise at the end of the
  // stream.
  pShader->m_IsDeferredShader = 1;
  // This stream holds the bytes of the object alone. The version is therefore not read from a file
  // but given to the input stream by hand further down.
  TestObjectStream out;
  ASSERT_EQ(pShader->SerialiseOut(&out), S_OK);
  pShader->Release();
  // The flag byte is the shader's last field; the version 1 form lacks it.
  ASSERT_EQ(out.bytes.back(), 1);
  // The check above makes sure that the byte removed is the flag. If a field is ever stored after
  // it, that check is the place to look first.
  out.bytes.pop_back();
  TestObjectStream in;
  in.bytes = out.bytes;
  // The version has to be set before reading. A reader that believed the flag was present would
  // ask for a byte beyond the end of the stream.
  in.uClassVersion = 1;
  in.Rewind();
  auto* pBack = xstest::New<XShader>();
  ASSERT_EQ(pBack->SerialiseIn(&in), S_OK);
  EXPECT_EQ(pBack->m_Flags, 0x04u);
  EXPECT_STREQ(pBack->GetName().c_str(), "Old");
  // The flag was 1 when written, so 0 is the value of a newly built shader.
  EXPECT_EQ(pBack->m_IsDeferredShader, 0);
  pBack->Release();
}

TEST(XSShaderLibraryTest, StringTableGivesEachStringFromItsOffsetAndLength) {
  auto* pTable = xstest::New<XStringTable>();
  // The strings are packed without terminators. Offset 5 with length 3 covers the characters 5 to
  // 7, "Zap". The last character belongs to no string, which shows that a string ends by its
  // length and not where the data ends.
  const char16_t chars[9] = {u'H', u'e', u'l', u'l', u'o', u'Z', u'a', u'p', u'!'};
  // Resize returns raw storage for nine elements of two bytes. The three arrays have different
  // element sizes, 2, 4 and 2 bytes, and each has to match the type copied into it.
  std::memcpy(XMFImpl::Resize(&pTable->m_StringData, 9, 2, XMFImpl::kDiscard), chars, sizeof(chars));
  const uint32_t offsets[2] = {0, 5};
  std::memcpy(XMFImpl::Resize(&pTable->m_StringOffset, 2, 4, XMFImpl::kDiscard), offsets, sizeof(offsets));
  const uint16_t lengths[2] = {5, 3};
  std::memcpy(XMFImpl::Resize(&pTable->m_StringLength, 2, 2, XMFImpl::kDiscard), lengths, sizeof(lengths));
  ASSERT_EQ(pTable->GetStringCount(), 2u);
  std::u16string s;
  ASSERT_TRUE(pTable->GetString(0, s));
  EXPECT_EQ(s, u"Hello");
  ASSERT_TRUE(pTable->GetString(1, s));
  EXPECT_EQ(s, u"Zap");
  // The index equals the count, so it is just out of range. The string still held "Zap" from the
  // call before, and a refused call must clear it.
  EXPECT_FALSE(pTable->GetString(2, s));
  EXPECT_TRUE(s.empty());
  // A string that runs past the characters is refused.
  uint16_t* pLengths = reinterpret_cast<uint16_t*>(XMFImpl::Resize(&pTable->m_StringLength, 2, 2, 0));
  // The resize above passes 0 instead of kDiscard, since only one entry is overwritten. The second
  // string would now end at 5 + 5 = 10, one past the nine characters.
  pLengths[1] = 5;
  EXPECT_FALSE(pTable->GetString(1, s));
  pTable->Release();
}

}  // namespace
