// Stored data of the selecting cores and nodes, external references and
// display lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "XSTestSupport.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xs/XExportAttribute.h"
#include "qeb/xs/XSelector.h"
#include "tests/qeb/xbase/TestObjectStream.h"

namespace {

using xstest::New;

TEST(XSelectorTest, ConstructorValues) {
  XTraversalMask* pMask = New<XTraversalMask>();
  EXPECT_EQ(pMask->m_Mask, 0x7FFFFFFFu);
  pMask->Release();
  XBinSelector* pBins = New<XBinSelector>();
  EXPECT_EQ(pBins->m_OpaqueBin, 1);
  EXPECT_EQ(pBins->m_TransparentBin, 2);
  EXPECT_EQ(pBins->m_Visible, 1);
  pBins->Release();
  XPlatformSelector* pPlatform = New<XPlatformSelector>();
  EXPECT_EQ(pPlatform->m_Platform, 64);
  // 65 names, numbered 0 to 64.
  const char* const* ppNames = XPlatformSelector::c_class.FindField("Platform")->GetValueNames();
  ASSERT_NE(ppNames, nullptr);
  uint32_t n = 0;
  while (ppNames[n] != nullptr) ++n;
  EXPECT_EQ(n, 65u);
  EXPECT_STREQ(ppNames[15], "kPlatformPSP_PS2_Xbox_PC");
  EXPECT_STREQ(ppNames[64], "kPlatformAll");
  pPlatform->Release();
  XDetailSwitch* pDetail = New<XDetailSwitch>();
  EXPECT_EQ(pDetail->m_Detail, 0.0f);
  EXPECT_NE(pDetail->m_Range, nullptr);
  EXPECT_EQ(XDetailSwitch::c_class.FindField("Range")->GetIndex(), 3u);
  pDetail->Release();
  EXPECT_EQ(XBinModifier::c_class.FindField("TransparentModifier")->GetIndex(), 8u);
  EXPECT_EQ(XRenderCopy::c_class.FindField("Image")->GetIndex(), 9u);
}

TEST(XSelectorTest, ExternalReferenceIsStoredWithoutItsTarget) {
  XExternalReference* pRef = New<XExternalReference>();
  XProxy* pTarget = New<XProxy>();
  pRef->m_ResourceName = XString("Textures/Sky");
  pRef->m_pResolvedTarget = pTarget;  // the reference takes the test's reference
  const std::vector<uint8_t> file = xstest::WriteFile(xstest::Format::kBinary, pRef);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(pRef->m_pResolvedTarget, pTarget);
  EXPECT_EQ(pTarget->GetRefCount(), 1u);
  IXSerializable* pRead = xstest::ReadFile(xstest::Format::kBinary, file);
  ASSERT_NE(pRead, nullptr);
  auto* pBack = static_cast<XExternalReference*>(XContainerFromUnknown(pRead));
  EXPECT_STREQ(pBack->m_ResourceName.c_str(), "Textures/Sky");
  EXPECT_EQ(pBack->m_pResolvedTarget, nullptr);
  pRead->Release();
  pRef->Release();
}

}  // namespace

namespace {

TEST(XExportAttributeTest, ConstructorValuesAndWriteOrder) {
  XExportAttributeInt* pInt = New<XExportAttributeInt>();
  EXPECT_EQ(pInt->m_AttributeType, kExportAttributeNone);
  EXPECT_EQ(pInt->m_IntAttribute, 0);
  pInt->Release();
  XExportAttributeString* pString = New<XExportAttributeString>();
  TestObjectStream s;
  ASSERT_EQ(pString->SerialiseOut(&s), S_OK);
  std::vector<std::string> names;
  for (const auto& c : s.calls)
    if (XExportAttributeString::c_class.FindField(c.name.c_str()) != nullptr) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"StringAttribute", "AttributeName", "QebObjectName", "AttributeType"}));
  pString->Release();

  XBlurEffect* pBlur = New<XBlurEffect>();
  uint32_t uBlend = 0;
  std::memcpy(&uBlend, &pBlur->m_BlendColour, 4);
  EXPECT_EQ(uBlend, 0x60FFFFFFu);
  EXPECT_EQ(pBlur->m_BlurSeparation, 1u);
  EXPECT_EQ(pBlur->m_FeedbackColour, (XColor4ub{255, 255, 255, 255}));
  EXPECT_EQ(XBlurEffect::c_class.FindField("FeedbackColour")->GetIndex(), 11u);
  pBlur->Release();

  XPfxEffectBase* pEffect = New<XPfxEffectBase>();
  EXPECT_EQ(pEffect->m_bEnabled, 1);
  EXPECT_EQ(pEffect->m_EffectWsRotation.w, 1.0f);
  EXPECT_EQ(pEffect->IsActive(), 0u);
  pEffect->Release();
}

TEST(XExportAttributeTest, EmitterStoredAtVersionTwoKeepsPassTagZero) {
  XPfxEmitterBase* pEmitter = New<XPfxEmitterBase>();
  pEmitter->m_PassTag = 0x44434241;  // "ABCD"
  pEmitter->m_Name = XString("emitter");
  std::vector<uint8_t> file = xstest::WriteFile(xstest::Format::kBinary, pEmitter);
  pEmitter->Release();
  ASSERT_TRUE(xstest::StoreAsOlderVersion(file, "XPfxEmitterBase", 2, {'A', 'B', 'C', 'D'}, 0, 4));
  HRESULT hr = E_FAIL;
  IXSerializable* pRead = xstest::ReadFile(xstest::Format::kBinary, file, &hr);
  ASSERT_EQ(hr, S_OK);
  auto* pBack = static_cast<XPfxEmitterBase*>(XContainerFromUnknown(pRead));
  EXPECT_EQ(pBack->m_PassTag, 0u);
  EXPECT_EQ(pBack->m_Enabled, 1);
  EXPECT_STREQ(pBack->m_Name.c_str(), "emitter");
  pRead->Release();
}

}  // namespace
