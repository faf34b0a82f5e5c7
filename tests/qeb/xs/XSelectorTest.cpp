// Stored data of the selecting cores and nodes, external references and
// display lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XSTestSupport.h"
#include "qeb/xctr/XFieldDescriptor.h"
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
