// Bitmap descriptors: the render states all bitmaps share, the frame layout
// derived on copy, the sheet's texture and the stream form.
#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "XrmBundleTestSupport.h"

namespace {

using namespace xrmbundletest;

// Creates an object through its class record, as the loader of streamed objects would need it, and
// not with new. The classes must be started first. The record hands out a general interface, so
// the container behind it is found before the cast to the wanted type.
template <class T>
QebPtr<T> XBitmapDescriptorTestNew() {
  StartClasses();
  IXUnknown* p = T::c_class.CreateInstance();
  return QebPtr<T>(static_cast<T*>(XContainerFromUnknown(p)));
}

// A sprite shader whose first texture holds an OpenGL texture map.
QebPtr<XPsTexFont> XBitmapDescriptorTestShader(QebPtr<XOglTextureMap>& rMap) {
  // The map is handed back through the parameter so that a test can compare it with what GetImage
  // returns.
  QebPtr<XPsTexFont> pShader = XBitmapDescriptorTestNew<XPsTexFont>();
  QebPtr<XPsTextureReference> pTexture = XBitmapDescriptorTestNew<XPsTextureReference>();
  rMap = XBitmapDescriptorTestNew<XOglTextureMap>();
  pTexture->m_TextureMap = rMap.Get();
  rMap->AddRef();  // the reference holds its map
  // The list is addressed by its byte offset from the container base, not from the shader pointer.
  // The cast matters because a base class need not start at the same address as the object that
  // contains it.
  const auto uOffset = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&pShader->m_Textures) -
                                             reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(pShader.Get())));
  XMFImpl::AppendInterface(pShader.Get(), uOffset, static_cast<IXSerializable*>(pTexture.Get()));
  return pShader;
}

// Looks for this very object in the shader's attribute list. An equal attribute that is a
// different object does not count, which is what shows that descriptors use the shared ones.
bool XBitmapDescriptorTestHasAttribute(XPsTexFont* pShader, XAttribute* pAttribute) {
  const QebArray* pList = pShader->m_ShaderAttributes;
  for (uint32_t i = 0; i < pList->GetElementCount(); ++i) {
    IXUnknown* p = reinterpret_cast<IXUnknown* const*>(pList->GetElements())[i];
    // An object can have several interface addresses, so both sides are brought to the container
    // before they are compared. Empty entries are skipped.
    if (p && XContainerFromUnknown(p) == static_cast<XContainer*>(pAttribute)) return true;
  }
  return false;
}

TEST(XBitmapDescriptorTest, TheFirstDescriptorMakesTheSharedRenderStatesAndTheLastReleasesThem) {
  StartClasses();
  // The shared states are static, so this holds only if no descriptor is alive, including any from
  // an earlier test.
  ASSERT_EQ(XBitmapDescriptor::GetSharedZWrite(true), nullptr);
  {
    // The inner block ends the life of both descriptors before the last check of the test.
    QebPtr<XBitmapDescriptor> pFirst = new XBitmapDescriptor();
    XAttribute* pZWrite = XBitmapDescriptor::GetSharedZWrite(true);
    ASSERT_NE(pZWrite, nullptr);
    EXPECT_EQ(static_cast<XZBufferWriteEnable*>(pZWrite)->m_Enable, 1);
    EXPECT_EQ(static_cast<XZBufferWriteEnable*>(XBitmapDescriptor::GetSharedZWrite(false))->m_Enable, 0);
    EXPECT_EQ(static_cast<XDepthTest*>(XBitmapDescriptor::GetSharedDepthTest(false))->m_CompareFunction,
              kCompareFunctionAlways);
    EXPECT_EQ(static_cast<XBlendModeGL*>(XBitmapDescriptor::GetSharedBlend(true))->m_DestFactor, kBlendFactorOne);
    QebPtr<XBitmapDescriptor> pSecond = new XBitmapDescriptor();
    // The second descriptor must reuse the existing object and not replace it.
    EXPECT_EQ(XBitmapDescriptor::GetSharedZWrite(true), pZWrite);
  }
  EXPECT_EQ(XBitmapDescriptor::GetSharedZWrite(true), nullptr);
}

TEST(XBitmapDescriptorTest, CopyDerivesTheOtherFramePairAndAppliesTheFlags) {
  QebPtr<XOglTextureMap> pMap;
  // Holds both frame pairs, 4 x 2 frames and 10 x 10 pixels. The flags decide which pair is kept
  // and which is computed again on copy.
  QebPtr<XBitmapDescriptor> pSource = new XBitmapDescriptor();
  pSource->m_FramesAcross = 4;
  pSource->m_FramesUp = 2;
  pSource->m_FrameWidth = 10;
  pSource->m_FrameHeight = 10;
  pSource->m_NumFrames = 7;
  struct Case {
    uint16_t uFlags;
    uint16_t uAcross, uUp, uWidth, uHeight;
  };
  // The sheet is 256 x 64. With the counts given, a frame is 256 / 4 = 64 wide and 64 / 2 = 32
  // high. Otherwise the counts follow from the frame size: 256 / 10 = 25 and 64 / 10 = 6, with the
  // remainder dropped.
  const Case kCases[] = {
      {XBitmapDescriptor::kFlagFrameCountsGiven | XBitmapDescriptor::kFlagZWrite, 4, 2, 64, 32},  // size derived
      {XBitmapDescriptor::kFlagAdditive, 25, 6, 10, 10},                                            // counts derived
  };
  for (const Case& c : kCases) {
    QebPtr<XBitmapDescriptor> pCopy = new XBitmapDescriptor();
    pCopy->SetSpriteShader(XBitmapDescriptorTestShader(pMap));
    // The sheet size is set on the copy and never on the source, so the division uses the target's
    // own image. It has to be in place before CopyFrom.
    pCopy->m_ImageWidth = 256;
    pCopy->m_ImageHeight = 64;
    pSource->m_Flags = c.uFlags;
    ASSERT_EQ(pCopy->CopyFrom(pSource), 0);
    EXPECT_TRUE(pCopy->IsLoaded());
    EXPECT_EQ(pCopy->m_NumFrames, 7);
    EXPECT_EQ(pCopy->m_FramesAcross, c.uAcross == 25 ? 25 : 4) << c.uFlags;
    EXPECT_EQ(pCopy->m_FramesUp, c.uAcross == 25 ? 6 : 2);
    EXPECT_EQ(pCopy->m_FrameWidth, c.uAcross == 25 ? 10 : 64);
    EXPECT_EQ(pCopy->m_FrameHeight, c.uAcross == 25 ? 10 : 32);
    EXPECT_EQ(pCopy->m_Flags, c.uFlags);
    XPsTexFont* pShader = pCopy->GetSpriteShader();
    const bool bZWrite = (c.uFlags & XBitmapDescriptor::kFlagZWrite) != 0;
    const bool bAdditive = (c.uFlags & XBitmapDescriptor::kFlagAdditive) != 0;
    EXPECT_TRUE(XBitmapDescriptorTestHasAttribute(pShader, XBitmapDescriptor::GetSharedZWrite(bZWrite)));
    // The opposite state must be absent as well, since a list holding both would pass the check
    // above.
    EXPECT_FALSE(XBitmapDescriptorTestHasAttribute(pShader, XBitmapDescriptor::GetSharedZWrite(!bZWrite)));
    EXPECT_TRUE(XBitmapDescriptorTestHasAttribute(pShader, XBitmapDescriptor::GetSharedBlend(bAdditive)));
    EXPECT_TRUE(XBitmapDescriptorTestHasAttribute(pShader, XBitmapDescriptor::GetSharedDepthTest(false)));
    EXPECT_EQ(pCopy->GetImage(), pMap.Get());
  }
}

TEST(XBitmapDescriptorTest, AZeroDivisorIsReportedAndTheCopiedValuesStay) {
  QebPtr<XBitmapDescriptor> pSource = new XBitmapDescriptor();
  QebPtr<XOglTextureMap> pMap;
  // The source has neither counts nor a frame size, so either setting of the flag leads to a
  // division by zero. The explicit types give the list one element type.
  for (uint16_t uFlags : {uint16_t{0}, uint16_t{XBitmapDescriptor::kFlagFrameCountsGiven}}) {
    QebPtr<XBitmapDescriptor> pCopy = new XBitmapDescriptor();
    pCopy->SetSpriteShader(XBitmapDescriptorTestShader(pMap));
    pCopy->m_ImageWidth = 256;
    pSource->m_Flags = uFlags;
    // Made anew for each round, so the count below covers this copy alone. One report is expected
    // although there are two directions to divide.
    QebAssertCapture asserts;
    // The copy still succeeds; the zeros of the source remain in place of derived values.
    EXPECT_EQ(pCopy->CopyFrom(pSource), 0);
    EXPECT_EQ(asserts.Count(), 1u) << uFlags;
    EXPECT_EQ(pCopy->m_FramesAcross, 0);
    EXPECT_EQ(pCopy->m_FrameWidth, 0);
  }
}

TEST(XBitmapDescriptorTest, TheImageIsThereOnlyWhileLoadedAndTheStreamFormReadsBack) {
  QebPtr<XOglTextureMap> pMap;
  QebPtr<XBitmapDescriptor> pOut = new XBitmapDescriptor();
  pOut->SetResourceId("Bitmap.Logo");
  pOut->SetSpriteShader(XBitmapDescriptorTestShader(pMap));
  // The shader already has its map, but the image is handed out only after Load.
  EXPECT_EQ(pOut->GetImage(), nullptr);  // not loaded
  ASSERT_EQ(pOut->Load(), 0);
  EXPECT_EQ(pOut->GetImage(), pMap.Get());
  {
    QebAssertCapture asserts;
    EXPECT_EQ(pOut->Load(), E_FAIL);  // already loaded
    EXPECT_EQ(asserts.Count(), 1u);
  }
  pOut->m_ImageWidth = 128;
  pOut->m_ImageHeight = 64;
  pOut->m_Flags = 0x23;
  pOut->m_FramesAcross = 2;
  pOut->m_FramesUp = 1;
  pOut->m_NumFrames = 2;
  // Writes the descriptor and what it refers to into memory, so the reading below starts from
  // bytes alone.
  const std::vector<uint8_t> bytes = WriteRoot(pOut.Get());
  IXUnknown* pRoot = nullptr;
  ASSERT_GE(QebLoadObjectFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), &pRoot), 0);
  ASSERT_NE(pRoot, nullptr);
  QebPtr<XBitmapDescriptor> pIn =
      static_cast<XBitmapDescriptor*>(static_cast<IXBaseResourceDescriptor*>(static_cast<IXSerializable*>(pRoot)));
  // The smart pointer has taken its own reference by now, so the one returned by the loader can be
  // given back.
  pRoot->Release();
  EXPECT_STREQ(pIn->GetId(), "Bitmap.Logo");
  EXPECT_EQ(pIn->m_ImageWidth, 128);
  EXPECT_EQ(pIn->m_Flags, 0x23);
  EXPECT_EQ(pIn->m_FramesAcross, 2);
  EXPECT_EQ(pIn->m_NumFrames, 2);
  ASSERT_NE(pIn->GetSpriteShader(), nullptr);
  // Load fails on a loaded descriptor, so its success shows that the loaded state is not carried
  // by the stream.
  ASSERT_EQ(pIn->Load(), 0);
  ASSERT_NE(pIn->GetImage(), nullptr);
  // Releasing the data drops the shader too, and with it the way to the image.
  EXPECT_EQ(pIn->ReleaseData(), 0);
  EXPECT_EQ(pIn->GetSpriteShader(), nullptr);
  EXPECT_EQ(pIn->GetImage(), nullptr);
}

}  // namespace
