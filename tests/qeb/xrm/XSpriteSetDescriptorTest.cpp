// Sprite set descriptors: the template shape taken on copy with the flags'
// render states and repeat addressing, and the stream form.
#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XSpriteSetDescriptor.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "XrmBundleTestSupport.h"

namespace {

using namespace xrmbundletest;

template <class T>
QebPtr<T> XSpriteSetDescriptorTestNew() {
  StartClasses();
  IXUnknown* p = T::c_class.CreateInstance();
  return QebPtr<T>(static_cast<T*>(XContainerFromUnknown(p)));
}

template <class T>
uint32_t XSpriteSetDescriptorTestOffset(T* pObject, QebArray* T::*pMember) {
  return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&(pObject->*pMember)) -
                               reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(pObject)));
}

bool XSpriteSetDescriptorTestHas(XPsShaderInstance* pShader, XAttribute* pAttribute) {
  const QebArray* pList = pShader->m_ShaderAttributes;
  for (uint32_t i = 0; i < pList->GetElementCount(); ++i) {
    IXUnknown* p = reinterpret_cast<IXUnknown* const*>(pList->GetElements())[i];
    if (p && XContainerFromUnknown(p) == static_cast<XContainer*>(pAttribute)) return true;
  }
  return false;
}

TEST(XSpriteSetDescriptorTest, CopyTakesTheTemplateShapeAndAppliesTheFlags) {
  QebPtr<XGroup> pGroup = XSpriteSetDescriptorTestNew<XGroup>();
  QebPtr<XShape> pShape = XSpriteSetDescriptorTestNew<XShape>();
  QebPtr<XPsTexFont> pShader = XSpriteSetDescriptorTestNew<XPsTexFont>();
  QebPtr<XPsTextureReference> pTexture = XSpriteSetDescriptorTestNew<XPsTextureReference>();
  QebPtr<XOglTextureMap> pMap = XSpriteSetDescriptorTestNew<XOglTextureMap>();
  pMap->m_AddressModeS = kAddressModeClamp;
  pMap->m_AddressModeT = kAddressModeClamp;
  pTexture->m_TextureMap = pMap.Get();
  pMap->AddRef();
  XMFImpl::AppendInterface(pShader.Get(), XSpriteSetDescriptorTestOffset<XPsShaderInstance>(pShader.Get(),
                                                                                           &XPsShaderInstance::m_Textures),
                           static_cast<IXSerializable*>(pTexture.Get()));
  pShape->m_pShader = pShader.Get();
  pShader->AddRef();

  QebPtr<XSpriteSetDescriptor> pSource = new XSpriteSetDescriptor();
  pSource->m_FrameWidth = 16;
  pSource->m_FramesAcross = 9;
  pSource->m_Flags = XSpriteSetDescriptor::kFlagAdditive | XSpriteSetDescriptor::kFlagRepeat;
  QebPtr<XSpriteSetDescriptor> pCopy = new XSpriteSetDescriptor();
  pCopy->SetGroup(static_cast<IXSerializable*>(pGroup.Get()));
  {
    QebAssertCapture asserts;  // the group has no child yet
    EXPECT_EQ(pCopy->CopyFrom(pSource), E_FAIL);
    EXPECT_EQ(asserts.Count(), 1u);
  }
  XMFImpl::AppendInterface(pGroup.Get(), XSpriteSetDescriptorTestOffset<XInteriorNode>(pGroup.Get(),
                                                                                      &XInteriorNode::m_Children),
                           static_cast<IXSerializable*>(pShape.Get()));
  ASSERT_EQ(pCopy->CopyFrom(pSource), 0);
  EXPECT_EQ(pCopy->GetShape(), pShape.Get());
  EXPECT_EQ(pCopy->m_FrameWidth, 16);
  EXPECT_EQ(pCopy->m_FramesAcross, 0);  // not copied, not derived
  EXPECT_TRUE(pCopy->GetAdditiveBlend());
  EXPECT_FALSE(pCopy->GetZWrite());
  const XSharedRenderStates& states = XSpriteSetDescriptor::GetSharedStates();
  EXPECT_TRUE(XSpriteSetDescriptorTestHas(pShader, states.GetBlend(true)));
  EXPECT_TRUE(XSpriteSetDescriptorTestHas(pShader, states.GetZWrite(false)));
  EXPECT_TRUE(XSpriteSetDescriptorTestHas(pShader, states.GetDepthTest(false)));
  EXPECT_EQ(pMap->m_AddressModeS, kAddressModeRepeat);
  EXPECT_EQ(pMap->m_AddressModeT, kAddressModeRepeat);

  EXPECT_EQ(pCopy->SetZWrite(true), 0);
  EXPECT_TRUE(pCopy->GetZWrite());
  EXPECT_TRUE(XSpriteSetDescriptorTestHas(pShader, states.GetZWrite(true)));
  EXPECT_FALSE(XSpriteSetDescriptorTestHas(pShader, states.GetZWrite(false)));
  EXPECT_EQ(pCopy->ReleaseData(), 0);
  EXPECT_EQ(pCopy->GetShape(), nullptr);
  QebAssertCapture asserts;
  EXPECT_EQ(pCopy->SetZWrite(false), E_FAIL);  // no shape
  EXPECT_TRUE(asserts.HasExpression("m_pShape != 0"));
}

TEST(XSpriteSetDescriptorTest, TheStreamFormReadsBack) {
  QebPtr<XSpriteSetDescriptor> pOut = new XSpriteSetDescriptor();
  pOut->SetResourceId("Sprites.Icons");
  QebPtr<XGroup> pGroup = XSpriteSetDescriptorTestNew<XGroup>();
  pOut->SetGroup(static_cast<IXSerializable*>(pGroup.Get()));
  pOut->m_Flags = 0x13;
  pOut->m_FramesUp = 3;
  pOut->m_NumFrames = 5;
  const std::vector<uint8_t> bytes = WriteRoot(pOut.Get());
  IXUnknown* pRoot = nullptr;
  ASSERT_GE(QebLoadObjectFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), &pRoot), 0);
  ASSERT_NE(pRoot, nullptr);
  QebPtr<XSpriteSetDescriptor> pIn = static_cast<XSpriteSetDescriptor*>(
      static_cast<IXBaseResourceDescriptor*>(static_cast<IXSerializable*>(pRoot)));
  pRoot->Release();
  EXPECT_STREQ(pIn->GetId(), "Sprites.Icons");
  EXPECT_EQ(pIn->m_Flags, 0x13);
  EXPECT_EQ(pIn->m_FramesUp, 3);
  EXPECT_EQ(pIn->m_NumFrames, 5);
  EXPECT_NE(pIn->GetGroup(), nullptr);
  EXPECT_EQ(pIn->GetShape(), nullptr);
  EXPECT_EQ(pIn->GetType(), kRDT_SpriteSet);
  EXPECT_STREQ(pIn->GetTypeName(), "SpriteSet");
}

}  // namespace
