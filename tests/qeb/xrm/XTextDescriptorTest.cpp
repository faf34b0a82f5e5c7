// Text descriptors: defaults, the stream form (colours packed R, G, B, A
// from the high byte), a corrupt character count, and the template shape
// taken on copy.
#include <gtest/gtest.h>

#include <cstring>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XTextDescriptor.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "XrmBundleTestSupport.h"

namespace {

using namespace xrmbundletest;

template <class T>
QebPtr<T> XTextDescriptorTestNew() {
  StartClasses();
  IXUnknown* p = T::c_class.CreateInstance();
  return QebPtr<T>(static_cast<T*>(XContainerFromUnknown(p)));
}

// Reads a descriptor back from bytes whose root must be an XTextDescriptor, as the cast does not
// check it. The load's result goes to phr and the object is returned with one owner.
QebPtr<XTextDescriptor> XTextDescriptorTestRead(const std::vector<uint8_t>& bytes, HRESULT* phr) {
  IXUnknown* pRoot = nullptr;
  *phr = QebLoadObjectFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), &pRoot);
  // A load that succeeds without a root also gives an empty pointer while phr still holds success,
  // so a caller has to test the pointer as well as the result.
  if (FAILED(*phr) || !pRoot) return QebPtr<XTextDescriptor>();
  QebPtr<XTextDescriptor> pIn =
      static_cast<XTextDescriptor*>(static_cast<IXBaseResourceDescriptor*>(static_cast<IXSerializable*>(pRoot)));
  pRoot->Release();
  return pIn;
}

TEST(XTextDescriptorTest, ColoursAndTheMapRoundTripByteForByte) {
  StartClasses();
  QebPtr<XTextDescriptor> pOut = new XTextDescriptor();
  EXPECT_FLOAT_EQ(pOut->m_ShadowX, 0.1f);
  EXPECT_FLOAT_EQ(pOut->m_ShadowY, -0.1f);
  EXPECT_EQ(XTextDescriptor::PackColour(pOut->m_ForegroundColour), 0xFFFFFFFFu);
  // Alpha is the low byte, so the default background is opaque black: 0, 0, 0, 255 packs to
  // 0x000000FF.
  EXPECT_EQ(XTextDescriptor::PackColour(pOut->m_BackgroundColour), 0x000000FFu);
  const uint8_t kColour[4] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(XTextDescriptor::PackColour(kColour), 0x12345678u);

  pOut->SetResourceId("Text.Big");
  std::memcpy(pOut->m_ForegroundColour, kColour, 4);
  // Only red changes; the other three bytes keep their defaults, which is why the value read back
  // packs to 0x9A0000FF.
  pOut->m_BackgroundColour[0] = 0x9A;
  pOut->m_Flags = 0x211;
  pOut->m_CloneShaders = 1;
  // Each entry is the code, the mapped value and the index, in that order. The second has a
  // different value in each, so fields swapped in the stream would show.
  pOut->GetUnicodeMap() = {{65, 0x0001, 1}, {66, 0x0102, 2}};
  HRESULT hr = E_FAIL;
  QebPtr<XTextDescriptor> pIn = XTextDescriptorTestRead(WriteRoot(pOut.Get()), &hr);
  ASSERT_TRUE(pIn) << hr;
  EXPECT_EQ(std::memcmp(pIn->m_ForegroundColour, kColour, 4), 0);
  EXPECT_EQ(XTextDescriptor::PackColour(pIn->m_BackgroundColour), 0x9A0000FFu);
  EXPECT_EQ(pIn->m_Flags, 0x211);
  EXPECT_EQ(pIn->m_CloneShaders, 1);
  ASSERT_EQ(pIn->GetUnicodeMap().size(), 2u);
  EXPECT_EQ(pIn->GetUnicodeMap()[1].Unicode, 66);
  EXPECT_EQ(pIn->GetUnicodeMap()[1].MappedVal, 0x0102);
  EXPECT_EQ(pIn->GetUnicodeMap()[1].Index, 2);
}

TEST(XTextDescriptorTest, ACharacterCountBeyondTheDataIsRefusedWithoutAllocatingIt) {
  StartClasses();
  QebPtr<XTextDescriptor> pOut = new XTextDescriptor();
  pOut->GetUnicodeMap() = {{65, 1, 1}};
  std::vector<uint8_t> bytes = WriteRoot(pOut.Get());
  // "NumChars" (1) is followed by "SceneIndex" (-1): past the cap, then a
  // count that the data cannot hold.
  const uint8_t kOne[4] = {1, 0, 0, 0};
  size_t uAt = 0;
  // The loop does not stop at a match, so the last place in the stream that fits the pattern is
  // the one patched. An offset of 0 stands for no match.
  for (size_t i = 0; i + 9 <= bytes.size(); ++i)
    if (std::memcmp(&bytes[i], kOne, 4) == 0 && bytes[i + 4] == 0xFF) uAt = i;  // NumChars then SceneIndex -1
  ASSERT_NE(uAt, 0u);
  // 0x8000 claims 32768 entries where the stream holds the bytes of one.
  for (uint32_t uCount : {0xFFFFFFFFu, 0x8000u}) {
    // Each pass patches a fresh copy, so the count is the only thing wrong with the data.
    std::vector<uint8_t> bad = bytes;
    std::memcpy(&bad[uAt], &uCount, 4);
    QebAssertCapture asserts;
    // Starts as success, so a failure seen below must have been set by the read.
    HRESULT hr = 0;
    QebPtr<XTextDescriptor> pIn = XTextDescriptorTestRead(bad, &hr);
    EXPECT_TRUE(FAILED(hr)) << uCount;
    EXPECT_FALSE(pIn);
  }
}

TEST(XTextDescriptorTest, CopyTakesTheGroupsOnlyShapeAndItsFont) {
  StartClasses();
  QebPtr<XTextDescriptor> pSource = new XTextDescriptor();
  // Set on the source only, while the group is given to the copy, so the checks below can tell
  // what comes from which.
  pSource->m_Flags = 0x400;
  QebPtr<XGroup> pGroup = XTextDescriptorTestNew<XGroup>();
  QebPtr<XPsShape> pShape = XTextDescriptorTestNew<XPsShape>();
  QebPtr<XPsMultiTexFont> pFont = XTextDescriptorTestNew<XPsMultiTexFont>();
  pShape->m_pShader = pFont.Get();
  pFont->AddRef();  // the shape holds its shader
  QebPtr<XTextDescriptor> pCopy = new XTextDescriptor();
  pCopy->SetGroup(static_cast<IXSerializable*>(pGroup.Get()));
  {
    QebAssertCapture asserts;  // no child yet
    EXPECT_EQ(pCopy->CopyFrom(pSource), E_FAIL);
    EXPECT_EQ(asserts.Count(), 1u);
  }
  // AppendInterface finds the list by its byte offset from the object's XContainer part, so the
  // distance is measured from there and not from the XGroup pointer.
  const auto uOffset = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&pGroup->m_Children) -
                                             reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(pGroup.Get())));
  XMFImpl::AppendInterface(pGroup.Get(), uOffset, static_cast<IXSerializable*>(pShape.Get()));
  // The retry on the same object works now that the group has its one shape.
  EXPECT_EQ(pCopy->CopyFrom(pSource), 0);
  EXPECT_TRUE(pCopy->IsLoaded());
  EXPECT_EQ(pCopy->m_Flags, 0x400);
  EXPECT_EQ(pCopy->GetShape(), pShape.Get());
  // The font is the shape's shader itself, not a copy of it.
  EXPECT_EQ(pCopy->GetFont(), pFont.Get());
  EXPECT_EQ(pCopy->ReleaseData(), 0);
  EXPECT_EQ(pCopy->GetShape(), nullptr);
  // Releasing the data lets go of the group as well as the shape taken from it; pGroup and pShape
  // still hold theirs here.
  EXPECT_EQ(pCopy->GetGroup(), nullptr);
}

}  // namespace
