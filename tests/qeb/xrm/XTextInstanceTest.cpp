// Text measuring (the descriptor) and text instances: glyph lookup with its
// fallbacks, widths with kerning, fitting, the Unicode map, the one-line
// layout with alignment and the drop shadow, colours, gradients, the
// two-colour uniforms of cloned pages, program names, scrolling, placement
// and the pool.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "XrmTestKind.h"
#include "XrmTextTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xrm/XTextInstance.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSpriteSet.h"

namespace {

using namespace xrmtexttest;

TEST(XTextDescriptorMeasureTest, GlyphsWidthsAndFits) {
  QebPtr<XTextDescriptor> pDesc;
  pDesc.Attach(NewTextDescriptor("Font.Test"));
  // The map is sorted by code and keeps each character's index.
  const auto& map = pDesc->GetUnicodeMap();
  ASSERT_EQ(map.size(), 6u);
  EXPECT_EQ(map[0].Unicode, '?');
  EXPECT_EQ(map[0].Index, 4);
  EXPECT_EQ(map[5].Unicode, 0xE9);
  EXPECT_EQ(pDesc->LookupGlyph('Z'), 0x0100);
  // A missing code draws as "?"; with "?" missing too, as glyph 0.
  EXPECT_EQ(pDesc->LookupGlyph('x'), 0x0003);
  EXPECT_FLOAT_EQ(pDesc->GetKerning(0, 1), 0.5f);
  EXPECT_FLOAT_EQ(pDesc->GetKerning(1, 0), 0.0f);

  // A + kerning(A, B) + B + C: the first glyph is kerned against glyph 0
  // (A itself here, no pair).
  EXPECT_FLOAT_EQ(pDesc->MeasureUtf8("ABC", nullptr), 2.0f + 0.5f + 3.0f + 4.0f);
  const char* pszText = "ABZ";
  EXPECT_FLOAT_EQ(pDesc->MeasureUtf8(pszText, pszText + 2), 5.5f);
  EXPECT_FLOAT_EQ(pDesc->MeasureWide(u"\u00E9Z", nullptr), 7.0f);
  EXPECT_FLOAT_EQ(pDesc->MeasureUtf8("x", nullptr), 1.0f);
  const uint16_t glyphs[2] = {0x0100, 0x0002};
  EXPECT_FLOAT_EQ(pDesc->MeasureGlyphs(glyphs, glyphs + 2), 9.0f);

  // Fitting uses glyph widths scaled by height / height of glyph 0 (1).
  EXPECT_EQ(pDesc->FitUtf8("ABC", 6.0f, 1.0f), 2u);   // 2 + 3, then C's 4 overflows
  EXPECT_EQ(pDesc->FitUtf8("ABC", 9.0f, 1.0f), 3u);
  EXPECT_EQ(pDesc->FitUtf8("ABC", 4.0f, 0.5f), 2u);   // half height: 1 + 1.5
  EXPECT_EQ(pDesc->FitUtf8("", 5.0f, 1.0f), 0u);
  EXPECT_EQ(pDesc->FitUtf8Bytes("\xC3\xA9" "C", 2.0f, 1.0f), 2u);
  EXPECT_EQ(pDesc->FitUtf8("\xC3\xA9" "C", 2.0f, 1.0f), 1u);

  {
    QebAssertCapture asserts;  // a glyph past its page is reported
    const uint16_t bad[1] = {0x0050};
    EXPECT_FLOAT_EQ(pDesc->MeasureGlyphs(bad, bad + 1), 0.0f);
    EXPECT_GE(asserts.Count(), 1u);
  }
}

TEST(XTextDescriptorMeasureTest, FitWideGivesNoWidthToPrivateGlyphsAndSwitchesReachEveryPage) {
  QebPtr<XTextDescriptor> pDesc;
  pDesc.Attach(NewTextDescriptor("Font.Private"));
  pDesc->GetUnicodeMap().push_back({0xF8FF, 0xF000, 7});
  // "Z" (5 wide) then the private glyph then "A": the private one is free
  // for the wide fit and, once its page is reported missing, for the UTF-8
  // fit too.
  EXPECT_EQ(pDesc->FitWide(u"Z\uF8FFA", 7.0f, 1.0f), 3u);
  {
    QebAssertCapture asserts;
    EXPECT_EQ(pDesc->FitUtf8("Z\xEF\xA3\xBF" "A", 7.0f, 1.0f), 3u);
  }

  ASSERT_NE(XTextDescriptor::GetSharedStates().GetZWrite(true), nullptr);
  EXPECT_EQ(pDesc->SetZWrite(true), 0);
  EXPECT_EQ(pDesc->SetAdditiveBlend(true), 0);
  EXPECT_EQ(pDesc->SetDepthTest(false), 0);
  EXPECT_TRUE(pDesc->GetZWrite());
  EXPECT_TRUE(pDesc->GetAdditiveBlend());
  EXPECT_FALSE(pDesc->GetDepthTest());
  XPsMultiTexFont* pFont = pDesc->GetFont();
  for (uint32_t uPage = 0; uPage < 2; ++uPage) {
    auto* pPage = static_cast<XPsMultiTexFontPage*>(XSListEntry(pFont->m_FontPages, uPage));
    EXPECT_EQ(XSListCount(pPage->m_ShaderAttributes), 3u) << uPage;
  }
  EXPECT_EQ(pDesc->SetAdditiveBlend(false), 0);
  EXPECT_FALSE(pDesc->GetAdditiveBlend());
}

// A started manager with the text pool of 4 instances and ten layers.
struct TextPools {
  TextPools() {
    xrmbundletest::StartClasses();
    if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XGraphicalResourceManager);
    XTextDescriptor::RegisterPool();
  }
};

class TextScope : private TextPools {
 public:
  TextScope() : scope(c_Config) { scope.Start(); }
  XTextInstance* Create(XTextDescriptor* pDesc) {
    scope.pGrm->RegisterDescriptor(pDesc);
    XResourceInstance* p = nullptr;
    EXPECT_EQ(scope.pGrm->CreateInstance(pDesc->GetId(), p, "L1", false), 0);
    return static_cast<XTextInstance*>(p);
  }
  static inline const QebConfigEntry c_Config[] = {{"GRM.MaxText", "4"}, {nullptr, nullptr}};
  xrmtest::GrmTestScope scope;
};

template <class T>
const T* Data(QebArray* p) {
  return XArrayData<T>(p);
}

TEST(XTextInstanceTest, ALineIsLaidOutCentredWithItsShadowFirst) {
  TextScope k;
  QebPtr<XTextDescriptor> pDesc;
  pDesc.Attach(NewTextDescriptor("Text.Shadowed", XTextDescriptor::kFlagShadow | XTextDescriptor::kFlagRenderHints));
  XTextInstance* p = k.Create(pDesc);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(XTextDescriptor::GetNumAllocatedInstances(), 1u);
  EXPECT_TRUE(p->HasShadow());
  XMultiPageSpriteSet* pSet = p->GetSpriteSet();
  ASSERT_NE(pSet, nullptr);
  EXPECT_EQ(pSet->m_RenderHints, 1);
  EXPECT_EQ(XArrayCount<uint16_t>(pSet->m_FrameNumber), 0u);  // no text yet
  EXPECT_EQ(k.scope.pScript->GetLayer(1)->GetGroup()->m_Children->GetElementCount(), 1u);

  ASSERT_EQ(p->SetText("AB", false), 0);
  ASSERT_EQ(XArrayCount<uint16_t>(pSet->m_FrameNumber), 4u);
  const uint16_t* pFrames = Data<uint16_t>(pSet->m_FrameNumber);
  EXPECT_EQ(pFrames[0], 0);
  EXPECT_EQ(pFrames[1], 1);
  EXPECT_EQ(pFrames[2], 0);
  EXPECT_EQ(pFrames[3], 1);
  // Advances 2 + 3 (the layout looks pairs up the other way round, so A-B
  // is not kerned): centred, the pen starts at -2.5; bearing (0.1, -0.2);
  // the baseline of centred text is -(0.8 - 0.2) / 2 = -0.3.
  const XCoord3f* pPositions = Data<XCoord3f>(pSet->m_Position);
  EXPECT_FLOAT_EQ(pPositions[2].x, -2.5f + 0.1f);
  EXPECT_FLOAT_EQ(pPositions[2].y, -0.2f - 0.3f);
  EXPECT_FLOAT_EQ(pPositions[3].x, -0.5f + 0.1f);
  EXPECT_FLOAT_EQ(pPositions[0].x, pPositions[2].x + 0.1f);
  EXPECT_FLOAT_EQ(pPositions[0].y, pPositions[2].y - 0.1f);
  const XColor4ub* pColours = Data<XColor4ub>(pSet->m_Color);
  ASSERT_EQ(XArrayCount<XColor4ub>(pSet->m_Color), 4u);
  EXPECT_EQ(pColours[0], (XColor4ub{0, 0, 0, 255}));
  EXPECT_EQ(pColours[3], (XColor4ub{255, 255, 255, 255}));
  EXPECT_EQ(pSet->m_FirstGradientCharacter, 2u);
  XVector2f position;
  XVector2f size;
  ASSERT_EQ(p->GetGlyphRect(1, position, size), 0);
  EXPECT_FLOAT_EQ(position.x, pPositions[3].x);
  EXPECT_FLOAT_EQ(size.x, 3.0f);
  EXPECT_EQ(p->GetGlyphRect(2, position, size), E_FAIL);

  // Left-aligned text starts its pen at 0; right-aligned ends it at 0.
  ASSERT_EQ(p->SetLayoutFlags(XTextInstance::kHorizontal_Left | XTextInstance::kVertical_Top), 0);
  pPositions = Data<XCoord3f>(pSet->m_Position);
  EXPECT_FLOAT_EQ(pPositions[2].x, 0.1f);
  EXPECT_FLOAT_EQ(pPositions[2].y, -0.2f + 0.5f - 0.8f);
  ASSERT_EQ(p->SetLayoutFlags(XTextInstance::kHorizontal_Right), 0);
  pPositions = Data<XCoord3f>(pSet->m_Position);
  EXPECT_FLOAT_EQ(pPositions[3].x, -3.0f + 0.1f);

  // Shadow colours and the gradient keep off the shadow half.
  EXPECT_EQ(p->SetShadowColour(XColor4ub{1, 2, 3, 4}), 0);
  EXPECT_EQ(Data<XColor4ub>(pSet->m_Color)[1], (XColor4ub{1, 2, 3, 4}));
  const XColor4ub top{9, 9, 9, 9};
  EXPECT_EQ(p->SetGradient(&top, nullptr), 0);
  EXPECT_EQ(pSet->m_GradientSettings, kGradientTop);
  EXPECT_EQ(pSet->m_TopColor, top);
  EXPECT_EQ(p->SetShadow(false), 0);
  EXPECT_EQ(XArrayCount<uint16_t>(pSet->m_FrameNumber), 2u);
  EXPECT_EQ(pSet->m_FirstGradientCharacter, 0u);
  EXPECT_EQ(p->SetShadowColour(top), E_FAIL);
  uint32_t uCount = 0;
  EXPECT_EQ(p->GetShadowColours(&uCount), nullptr);
  // Per-glyph colours collapse to one with SetColour.
  XColor4ub* pText = p->GetTextColours(&uCount);
  ASSERT_NE(pText, nullptr);
  EXPECT_EQ(uCount, 2u);
  pText[0] = XColor4ub{5, 5, 5, 5};
  EXPECT_EQ(p->SetColour(XColor4ub{7, 7, 7, 7}), 0);
  ASSERT_EQ(XArrayCount<XColor4ub>(pSet->m_Color), 1u);
  EXPECT_EQ(Data<XColor4ub>(pSet->m_Color)[0], (XColor4ub{7, 7, 7, 7}));

  // An empty text leaves no sprites and nothing enabled.
  EXPECT_EQ(p->SetText("", false), 0);
  EXPECT_EQ(XArrayCount<uint16_t>(pSet->m_FrameNumber), 0u);
  EXPECT_EQ(XArrayCount<uint8_t>(pSet->m_Enable), 0u);

  p->Release();
  k.scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(XTextDescriptor::GetNumAllocatedInstances(), 0u);
  EXPECT_EQ(k.scope.pScript->GetLayer(1)->GetGroup()->m_Children->GetElementCount(), 0u);
}

TEST(XTextInstanceTest, TheSameTextAndSmallMovesAreIgnoredUnlessForced) {
  TextScope k;
  QebPtr<XTextDescriptor> pDesc;
  pDesc.Attach(NewTextDescriptor("Text.Plain"));
  XTextInstance* p = k.Create(pDesc);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->SetText("ABC", false), 0);
  XMultiPageSpriteSet* pSet = p->GetSpriteSet();
  XArrayOwn<XCoord3f>(pSet->m_Position)[0].x = 99.0f;  // a mark the layout would overwrite
  EXPECT_EQ(p->SetText("ABC", false), 0);
  EXPECT_FLOAT_EQ(Data<XCoord3f>(pSet->m_Position)[0].x, 99.0f);
  EXPECT_EQ(p->SetText("ABC", true), 0);
  EXPECT_NE(Data<XCoord3f>(pSet->m_Position)[0].x, 99.0f);
  // Width and measures.
  EXPECT_FLOAT_EQ(p->GetUnscaledWidth(), 9.5f);
  // A range is measured on its own: B is kerned against glyph 0 (A here).
  EXPECT_FLOAT_EQ(p->GetRangeWidth(1, 5), 7.5f);
  EXPECT_FLOAT_EQ(p->GetRangeWidth(3, 1), 0.0f);
  EXPECT_EQ(p->GetText(), "ABC");
  // Non-ASCII text: one glyph per character, and a missing one is "?".
  ASSERT_EQ(p->SetText("\xC3\xA9x\xE2\x82", false), 0);
  ASSERT_EQ(p->GetGlyphs().size(), 3u);
  EXPECT_EQ(p->GetGlyphs()[0], 0x0004);
  EXPECT_EQ(p->GetGlyphs()[1], 0x0003);

  // The first placement applies; later moves under half a unit do not.
  EXPECT_EQ(p->SetPosition(XVector3f{10.0f, 0.0f, 0.0f}, false), 0);
  EXPECT_FLOAT_EQ(p->GetPosition().x, 10.0f);
  EXPECT_EQ(p->SetPosition(XVector3f{10.4f, 0.4f, -0.4f}, false), 0);
  EXPECT_FLOAT_EQ(p->GetPosition().x, 10.0f);
  EXPECT_EQ(p->SetPosition(XVector3f{10.4f, 0.0f, 0.0f}, true), 0);
  EXPECT_FLOAT_EQ(p->GetPosition().x, 10.4f);
  EXPECT_EQ(p->SetPosition(XVector3f{11.0f, 0.0f, 0.0f}, false), 0);
  EXPECT_FLOAT_EQ(p->GetPosition().x, 11.0f);
  p->Release();
}

TEST(XTextInstanceTest, ScrollingMovesAndClipsGlyphsInsideTheBox) {
  TextScope k;
  QebPtr<XTextDescriptor> pDesc;
  pDesc.Attach(NewTextDescriptor("Text.Scroll"));
  XTextInstance* p = k.Create(pDesc);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->SetText("ZZZZZZ", false), 0);  // 6 x 5 = 30 wide, extent 25 + 5 + 5
  XMultiPageSpriteSet* pSet = p->GetSpriteSet();
  const std::vector<XVector2f> laidOut = p->GetGlyphPositions();
  // A box as wide as the text: nothing to scroll, the sprites stay.
  EXPECT_FLOAT_EQ(p->UpdateScroll(0.0f, 40.0f), -1.0f);
  EXPECT_EQ(XArrayCount<uint8_t>(pSet->m_Enable), 0u);
  // A long text in a small box scrolls steadily after a pause of 5.
  float fOffset = p->UpdateScroll(0.0f, 10.0f);
  EXPECT_FLOAT_EQ(fOffset, 0.05f);
  ASSERT_EQ(XArrayCount<uint8_t>(pSet->m_Enable), 6u);
  const uint8_t* pEnable = Data<uint8_t>(pSet->m_Enable);
  const XCoord3f* pPositions = Data<XCoord3f>(pSet->m_Position);
  const XVector2f* pSizes = Data<XVector2f>(pSet->m_Size);
  uint32_t uShown = 0;
  for (uint32_t k2 = 0; k2 < 6; ++k2) {
    if (!pEnable[k2]) continue;
    ++uShown;
    EXPECT_GE(pPositions[k2].x - pSizes[k2].x, -5.0f - 1e-4f) << k2;
    EXPECT_LE(pPositions[k2].x + pSizes[k2].x, 5.0f + 1e-4f) << k2;
  }
  EXPECT_GT(uShown, 0u);
  EXPECT_LT(uShown, 6u);
  // Past the pause of 5 the text moves left by the offset beyond it: the
  // period is 2 + 35, the shift (37 - 10) / 2 - 1. Glyph 2 (laid out at
  // -4.9, half width 5) is cut at the right edge, glyph 0 (-14.9) at the
  // left; glyph 5 (10.1) has left the box on the right, and one period back
  // it is still wholly outside: not drawn.
  EXPECT_FLOAT_EQ(p->UpdateScroll(6.0f, 10.0f), 6.05f);
  pPositions = Data<XCoord3f>(pSet->m_Position);
  pSizes = Data<XVector2f>(pSet->m_Size);
  EXPECT_NEAR(pPositions[2].x, 3.8f, 1e-4f);
  EXPECT_NEAR(pSizes[2].x, 1.2f, 1e-4f);
  EXPECT_NEAR(pPositions[0].x, -1.2f, 1e-4f);
  EXPECT_NEAR(pSizes[0].x, 3.8f, 1e-4f);
  EXPECT_NEAR(pPositions[5].x, 10.1f + 12.5f - 37.0f, 1e-4f);
  EXPECT_EQ(Data<uint8_t>(pSet->m_Enable)[5], 0);
  EXPECT_EQ(p->GetGlyphPositions()[0].x, laidOut[0].x);  // the layout itself is kept
  p->Release();
}

TEST(XTextInstanceTest, ClonedShadersGiveEachInstancePagesWithSharedTwoColourUniforms) {
  TextScope k;
  QebPtr<XTextDescriptor> pDesc;
  pDesc.Attach(NewTextDescriptor("Text.TwoColour", 0, true));
  XTextInstance* a = k.Create(pDesc);
  XTextInstance* b = k.Create(pDesc);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->HasTwoColourUniforms());
  EXPECT_NE(a->GetFont(), pDesc->GetFont());
  EXPECT_NE(a->GetFont(), b->GetFont());
  EXPECT_EQ(a->GetShape()->m_pShader, a->GetFont());
  EXPECT_EQ(a->SetTwoColours(XColor4ub{255, 0, 0, 255}, XColor4ub{0, 0, 255, 0}), 0);
  auto uniform = [](XPsMultiTexFont* pFont, uint32_t uPage, const char* pszName) {
    auto* pPage = static_cast<XPsMultiTexFontPage*>(XSListEntry(pFont->m_FontPages, uPage));
    return static_cast<XUniformVector4f*>(QebFindShaderUniform(pPage, pszName));
  };
  ASSERT_NE(uniform(a->GetFont(), 0, "colour0"), nullptr);
  // Both pages of the instance share one uniform; the other instance and
  // the descriptor keep their own.
  EXPECT_EQ(uniform(a->GetFont(), 0, "colour1"), uniform(a->GetFont(), 1, "colour1"));
  EXPECT_FLOAT_EQ(uniform(a->GetFont(), 1, "colour0")->m_Value.x, 1.0f);
  EXPECT_FLOAT_EQ(uniform(a->GetFont(), 0, "colour1")->m_Value.z, 1.0f);
  EXPECT_FLOAT_EQ(uniform(b->GetFont(), 0, "colour0")->m_Value.x, 0.0f);
  EXPECT_FLOAT_EQ(uniform(pDesc->GetFont(), 0, "colour0")->m_Value.x, 0.0f);

  // A plain descriptor's instances share its font and have no such uniforms.
  QebPtr<XTextDescriptor> pPlain;
  pPlain.Attach(NewTextDescriptor("Text.Shared"));
  XTextInstance* c = k.Create(pPlain);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetFont(), pPlain->GetFont());
  {
    QebAssertCapture asserts;
    EXPECT_EQ(c->SetTwoColours(XColor4ub{}, XColor4ub{}), E_FAIL);
    EXPECT_EQ(asserts.Count(), 1u);
  }
  // A private copy for a depth-test change leaves the shared font alone.
  EXPECT_EQ(c->SetDepthTestOnCopy(false), 0);
  EXPECT_NE(c->GetFont(), pPlain->GetFont());
  EXPECT_EQ(c->GetShape()->m_pShader, c->GetFont());
  for (XTextInstance* p : {a, b, c}) p->Release();
  k.scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(XTextDescriptor::GetNumAllocatedInstances(), 0u);
}

TEST(XTextInstanceTest, ProgramNamesFollowEachProgramsKindOnEveryPage) {
  TextScope k;
  QebPtr<XTextDescriptor> pDesc;
  pDesc.Attach(NewTextDescriptor("Text.Programs"));
  XPsMultiTexFont* pFont = pDesc->GetFont();
  ASSERT_EQ(XSListCount(pFont->m_FontPages), 2u);
  // Kinds 0 to 4 and one outside the kinds, each resolved to a program.
  for (uint32_t uPage = 0; uPage < 2; ++uPage) {
    auto* pPage = static_cast<XPsMultiTexFontPage*>(XSListEntry(pFont->m_FontPages, uPage));
    auto* pPrototype = XSNewContainer<XPsShaderPrototype>();
    for (int32_t iType : {0, 1, 2, 3, 4, 7}) {
      auto* pReference = XSNewContainer<XPsProgReference>();
      pReference->m_Name = "Old";
      pReference->m_Type = iType;
      pReference->m_Prog = XSNewContainer<XPsVertProg>();
      XMFImpl::AppendInterface(pPrototype, QEB_FIELD_OFFSET(XPsShaderPrototype, m_Programs),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pReference)));
      pReference->Release();
    }
    pPage->m_Prototype = pPrototype;  // the creation reference
  }
  XTextInstance* p = k.Create(pDesc);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->SetProgramNames("Hud"), 0);
  const std::vector<std::string> wanted = {"Hud.Frag", "Hud.Vert", "Hud.Vert", "Hud.Geo", "Hud.Export", "Old"};
  for (uint32_t uPage = 0; uPage < 2; ++uPage) {
    auto* pPage = static_cast<XPsMultiTexFontPage*>(XSListEntry(p->GetFont()->m_FontPages, uPage));
    QebArray* pPrograms = pPage->m_Prototype->m_Programs;
    ASSERT_EQ(XSListCount(pPrograms), wanted.size());
    for (uint32_t i = 0; i < wanted.size(); ++i) {
      auto* pReference = static_cast<XPsProgReference*>(XSListEntry(pPrograms, i));
      EXPECT_EQ(pReference->m_Name.c_str(), wanted[i]) << "page " << uPage << ", program " << i;
      // A renamed reference is resolved again by its new name.
      EXPECT_EQ(pReference->m_Prog == nullptr, i < 5) << "page " << uPage << ", program " << i;
    }
  }
  // A name holding "%" is taken as it stands.
  EXPECT_EQ(p->SetProgramNames("%s%n"), 0);
  auto* pPage = static_cast<XPsMultiTexFontPage*>(XSListEntry(p->GetFont()->m_FontPages, 0));
  EXPECT_STREQ(static_cast<XPsProgReference*>(XSListEntry(pPage->m_Prototype->m_Programs, 0))->m_Name.c_str(),
               "%s%n.Frag");
  p->Release();
  k.scope.pGrm->FlushPendingFrees();
}

TEST(XTextInstanceTest, NameGroupsSplitAtSemicolonsAndCommas) {
  const std::vector<std::string> table = {"Red", "Green", "Blue"};
  QebAssertCapture asserts;
  const XTextInstance::NameGroups groups = XTextInstance::ParseNameGroups("Red,Blue;Pink;", table);
  ASSERT_EQ(groups.size(), 2u);
  ASSERT_EQ(groups[0].size(), 2u);
  EXPECT_EQ(groups[0][1], (std::pair<std::string, int32_t>{"Blue", 2}));
  EXPECT_EQ(groups[1][0].second, -1);
  EXPECT_EQ(asserts.Count(), 1u);
}

}  // namespace
