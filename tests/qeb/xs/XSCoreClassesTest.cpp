// The scene graph's core classes: construction values, the fields a load
// leaves alone (run-time handles and buffers), and the version gates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "qeb/xctr/QebArray.h"
#include "qeb/xs/XData.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XRenderCanvas.h"
#include "tests/qeb/xbase/TestObjectStream.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

// Stores pObject in the given format and loads those bytes back as a new object. A null from the
// reader is passed on as null. Otherwise XContainerFromUnknown turns the interface pointer into
// the container before the downcast; that static_cast is unchecked, so T must be the class that
// was stored. The caller releases the result.
template <class T>
T* XSCoreRead(xstest::Format eFormat, XContainer* pObject) {
  const std::vector<uint8_t> file = xstest::WriteFile(eFormat, pObject);
  IXSerializable* pRead = xstest::ReadFile(eFormat, file);
  return pRead ? static_cast<T*>(XContainerFromUnknown(pRead)) : nullptr;
}

TEST(XSCoreClassesTest, NewObjectsHoldTheirConstructionValues) {
  XNode* pNode = xstest::New<XNode>();
  EXPECT_EQ(pNode->m_Bounds.Radius, -1.0f);
  // An empty box is inverted: with min at the largest float and max at its negative, taking min
  // and max with a first point at 2 gives 2 on both sides.
  EXPECT_EQ(pNode->m_BoundBox.min_x, 3.4028235e38f);
  EXPECT_EQ(pNode->m_BoundBox.max_z, -3.4028235e38f);
  EXPECT_EQ(pNode->m_BoundMode, kUpdateModeDynamic);
  pNode->Release();
  XGroup* pGroup = xstest::New<XSkeletonRoot>();
  EXPECT_EQ(pGroup->m_Visible, 1);
  EXPECT_EQ(pGroup->m_pCore, nullptr);
  pGroup->m_Name = "bones";
  EXPECT_STREQ(pGroup->GetName().c_str(), "bones");
  pGroup->Release();
  XShape* pShape = xstest::New<XShape>();
  EXPECT_EQ(pShape->m_SortKey, 0u);
  EXPECT_EQ(pShape->m_Parameters->GetElementCount(), 0u);
  pShape->Release();
  XNamedAttribute* pAttribute = xstest::New<XNamedAttribute>();
  EXPECT_EQ(pAttribute->m_uApiHandle, 0xFFFFFFFFu);
  EXPECT_EQ(pAttribute->m_pData, nullptr);
  pAttribute->Release();
  XDataMatrix4f* pMatrix = xstest::New<XDataMatrix4f>();
  // One diagonal and one off-diagonal element tell an identity matrix from a zeroed one.
  EXPECT_EQ(pMatrix->m_Value.m11, 1.0f);
  EXPECT_EQ(pMatrix->m_Value.m12, 0.0f);
  pMatrix->Release();
  XRenderCanvas* pCanvas = xstest::New<XRenderCanvas>();
  EXPECT_EQ(pCanvas->m_ResolveColour, 1);
  EXPECT_EQ(pCanvas->m_ResolveDepth, 1);
  EXPECT_EQ(pCanvas->m_IsDefferedCanvas, 0);
  pCanvas->Release();
}

TEST(XSCoreClassesTest, LoadsLeaveRunTimeHandlesAndBuffersOut) {
  for (xstest::Format eFormat : {xstest::Format::kBinary, xstest::Format::kXml}) {
    XRenderCanvas* pCanvas = xstest::New<XRenderCanvas>();
    pCanvas->m_Name = "shadow";
    // A canvas answers an empty name even with m_Name set, so the stored name is checked below
    // through the field itself.
    EXPECT_STREQ(pCanvas->GetName().c_str(), "");
    pCanvas->m_pColorBuffer = XImage::Create();  // any container stands in for the run's texture
    // These values differ from the construction values, which shows what the load did: 9 comes
    // back as 0, so the frame buffer was not stored, while m_ResolveDepth comes back as 0 and not
    // the constructor's 1, so it was.
    pCanvas->m_FrameBuffer = 9;
    pCanvas->m_ResolveDepth = 0;
    pCanvas->m_IsDefferedCanvas = 1;
    XRenderCanvas* pBack = XSCoreRead<XRenderCanvas>(eFormat, pCanvas);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->m_pColorBuffer, nullptr);
    EXPECT_EQ(pBack->m_FrameBuffer, 0u);
    EXPECT_EQ(pBack->m_ResolveColour, 1);
    EXPECT_EQ(pBack->m_ResolveDepth, 0);
    EXPECT_EQ(pBack->m_IsDefferedCanvas, 1);
    EXPECT_STREQ(pBack->m_Name.c_str(), "shadow");
    pBack->Release();
    pCanvas->Release();

    XNamedAttribute* pAttribute = xstest::New<XNamedAttribute>();
    pAttribute->m_uApiHandle = 3;
    pAttribute->m_Name = "Tint";
    auto* pValue = xstest::New<XDataVector4f>();
    pValue->m_Value = XVector4f{1.0f, 0.5f, 0.25f, 1.0f};
    // The attribute takes over the creation reference, so pValue is not released separately.
    pAttribute->m_pData = pValue;
    pAttribute->m_DataModified = 1;
    XNamedAttribute* pAttributeBack = XSCoreRead<XNamedAttribute>(eFormat, pAttribute);
    ASSERT_NE(pAttributeBack, nullptr);
    // The 3 set above is gone: a loaded attribute has the constructor's all-ones handle, not 0.
    EXPECT_EQ(pAttributeBack->m_uApiHandle, 0xFFFFFFFFu);
    EXPECT_STREQ(pAttributeBack->GetName().c_str(), "Tint");
    EXPECT_EQ(pAttributeBack->m_DataModified, 1);
    ASSERT_NE(pAttributeBack->m_pData, nullptr);
    EXPECT_EQ(static_cast<XDataVector4f*>(pAttributeBack->m_pData)->m_Value.y, 0.5f);
    pAttributeBack->Release();
    pAttribute->Release();
  }
}

TEST(XSCoreClassesTest, ANodeStoredBeforeVersionThreeHasAnEmptyBox) {
  XNode* pNode = xstest::New<XNode>();
  // Six different values make a 24-byte pattern that the search below can find without knowing the
  // field's offset.
  pNode->m_BoundBox = XBoundBox{1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f};
  pNode->m_BoundMode = kUpdateModeStatic;
  TestObjectStream out;
  ASSERT_EQ(pNode->SerialiseOut(&out), S_OK);
  pNode->Release();
  // The version 2 form: the same bytes without the box.
  uint8_t box[24];
  const float values[6] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f};
  std::memcpy(box, values, sizeof(box));
  auto it = std::search(out.bytes.begin(), out.bytes.end(), box, box + 24);
  // Without a match, erasing 24 bytes from end() would be undefined, so the test stops here.
  ASSERT_NE(it, out.bytes.end());
  out.bytes.erase(it, it + 24);
  TestObjectStream in;
  in.bytes = out.bytes;
  in.uClassVersion = 2;
  in.Rewind();
  XNode* pBack = xstest::New<XNode>();
  ASSERT_EQ(pBack->SerialiseIn(&in), S_OK);
  // Nothing in the stream supplies the box, so the construction value stays. Had the reader still
  // taken 24 bytes for it, the bound mode would have come from the wrong place.
  EXPECT_EQ(pBack->m_BoundBox.min_x, 3.4028235e38f);
  EXPECT_EQ(pBack->m_BoundMode, kUpdateModeStatic);  // the fields after it stay in step
  pBack->Release();
}

}  // namespace
