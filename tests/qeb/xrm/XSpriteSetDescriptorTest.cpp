// Sprite set descriptors: the template shape taken on copy with the flags'
// render states and repeat addressing, and the stream form.
#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XSpriteSetDescriptor.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "XrmBundleTestSupport.h"

namespace {

using namespace xrmbundletest;

// Makes an object through its class's own factory, so the test gets it the way a loader would, by
// way of IXUnknown. The classes are started first, so this may be the first call in a test. The
// cast to T is unchecked; it holds because the object comes from T's own c_class.
template <class T>
QebPtr<T> XSpriteSetDescriptorTestNew() {
  StartClasses();
  IXUnknown* p = T::c_class.CreateInstance();
  return QebPtr<T>(static_cast<T*>(XContainerFromUnknown(p)));
}

// Gives the byte offset of a list member as XMFImpl::AppendInterface takes it, counted from the
// XContainer part of the object and not from the T pointer, since the two addresses need not
// agree. Where the object is of a class derived from the one that declares the member, the caller
// has to spell out T: deduction would find two different types and not compile.
template <class T>
uint32_t XSpriteSetDescriptorTestOffset(T* pObject, QebArray* T::*pMember) {
  return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&(pObject->*pMember)) -
                               reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(pObject)));
}

// Tells whether this very attribute object is in the shader's list. An equal but separate
// attribute does not count, which is what lets the tests prove that shared states are used.
bool XSpriteSetDescriptorTestHas(XPsShaderInstance* pShader, XAttribute* pAttribute) {
  const QebArray* pList = pShader->m_ShaderAttributes;
  for (uint32_t i = 0; i < pList->GetElementCount(); ++i) {
    IXUnknown* p = reinterpret_cast<IXUnknown* const*>(pList->GetElements())[i];
    // Entries are interface pointers, whose address may differ from that of the object's
    // XContainer part, so both sides are brought to XContainer before they are compared. Null
    // entries are passed over.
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
  // Both directions start as clamp, so the repeat mode found after the copy can only have come
  // from kFlagRepeat.
  pMap->m_AddressModeS = kAddressModeClamp;
  pMap->m_AddressModeT = kAddressModeClamp;
  pTexture->m_TextureMap = pMap.Get();
  // The texture's member is a raw pointer that owns a reference. pMap keeps its own, so the member
  // needs one more, or the map would be released once too often. The shader given to the shape
  // below follows the same rule.
  pMap->AddRef();
  XMFImpl::AppendInterface(pShader.Get(), XSpriteSetDescriptorTestOffset<XPsShaderInstance>(pShader.Get(),
                                                                                           &XPsShaderInstance::m_Textures),
                           static_cast<IXSerializable*>(pTexture.Get()));
  pShape->m_pShader = pShader.Get();
  pShader->AddRef();

  QebPtr<XSpriteSetDescriptor> pSource = new XSpriteSetDescriptor();
  pSource->m_FrameWidth = 16;
  pSource->m_FramesAcross = 9;
  // The flags are set on the source and the group on the copy: CopyFrom has to join the source's
  // values to the shape in the copy's own group.
  pSource->m_Flags = XSpriteSetDescriptor::kFlagAdditive | XSpriteSetDescriptor::kFlagRepeat;
  QebPtr<XSpriteSetDescriptor> pCopy = new XSpriteSetDescriptor();
  pCopy->SetGroup(static_cast<IXSerializable*>(pGroup.Get()));
  {
    QebAssertCapture asserts;  // the group has no child yet
    // An empty group has no shape to take, so the copy fails with exactly one assert. The same
    // pCopy is used again below, so a failed copy must leave it fit for another try.
    EXPECT_EQ(pCopy->CopyFrom(pSource), E_FAIL);
    EXPECT_EQ(asserts.Count(), 1u);
  }
  XMFImpl::AppendInterface(pGroup.Get(), XSpriteSetDescriptorTestOffset<XInteriorNode>(pGroup.Get(),
                                                                                      &XInteriorNode::m_Children),
                           static_cast<IXSerializable*>(pShape.Get()));
  // The same call succeeds once the group has a child; nothing else has changed in between.
  ASSERT_EQ(pCopy->CopyFrom(pSource), 0);
  EXPECT_EQ(pCopy->GetShape(), pShape.Get());
  EXPECT_EQ(pCopy->m_FrameWidth, 16);
  EXPECT_EQ(pCopy->m_FramesAcross, 0);  // not copied, not derived
  EXPECT_TRUE(pCopy->GetAdditiveBlend());
  // Neither of the two flags set above turns depth writing on, so it reads as off. The off states
  // are still put on the shader, as the checks on its list below show.
  EXPECT_FALSE(pCopy->GetZWrite());
  const XSharedRenderStates& states = XSpriteSetDescriptor::GetSharedStates();
  // The lookup is by identity, so the shader must hold the instances that GetSharedStates hands
  // out, not copies of them.
  EXPECT_TRUE(XSpriteSetDescriptorTestHas(pShader, states.GetBlend(true)));
  EXPECT_TRUE(XSpriteSetDescriptorTestHas(pShader, states.GetZWrite(false)));
  EXPECT_TRUE(XSpriteSetDescriptorTestHas(pShader, states.GetDepthTest(false)));
  // The address modes belong to the texture map, so the copy has changed the template's own map,
  // reached through shape, shader and texture.
  EXPECT_EQ(pMap->m_AddressModeS, kAddressModeRepeat);
  EXPECT_EQ(pMap->m_AddressModeT, kAddressModeRepeat);

  EXPECT_EQ(pCopy->SetZWrite(true), 0);
  EXPECT_TRUE(pCopy->GetZWrite());
  EXPECT_TRUE(XSpriteSetDescriptorTestHas(pShader, states.GetZWrite(true)));
  // Switching replaces the state: the write-off instance must leave the list when the write-on one
  // enters, or the shader would carry two opposing states.
  EXPECT_FALSE(XSpriteSetDescriptorTestHas(pShader, states.GetZWrite(false)));
  EXPECT_EQ(pCopy->ReleaseData(), 0);
  EXPECT_EQ(pCopy->GetShape(), nullptr);
  // Declared only here, so that it captures just the assert of the call below and none from the
  // steps above.
  QebAssertCapture asserts;
  EXPECT_EQ(pCopy->SetZWrite(false), E_FAIL);  // no shape
  // Matches the text of the asserted expression, so renaming m_pShape or rewording that assert
  // also means changing this line.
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
  // The casts go down one base at a time because each step may adjust the address; a direct
  // reinterpretation of the IXUnknown pointer could miss the object's start.
  QebPtr<XSpriteSetDescriptor> pIn = static_cast<XSpriteSetDescriptor*>(
      static_cast<IXBaseResourceDescriptor*>(static_cast<IXSerializable*>(pRoot)));
  // pIn has taken a reference of its own, so the one the load returned is given back here and pIn
  // alone keeps the object alive.
  pRoot->Release();
  EXPECT_STREQ(pIn->GetId(), "Sprites.Icons");
  EXPECT_EQ(pIn->m_Flags, 0x13);
  EXPECT_EQ(pIn->m_FramesUp, 3);
  EXPECT_EQ(pIn->m_NumFrames, 5);
  EXPECT_NE(pIn->GetGroup(), nullptr);
  // The group was written without children, so the descriptor reads back with a group but no
  // shape.
  EXPECT_EQ(pIn->GetShape(), nullptr);
  EXPECT_EQ(pIn->GetType(), kRDT_SpriteSet);
  EXPECT_STREQ(pIn->GetTypeName(), "SpriteSet");
}

// Reading a sprite set prepares its template group's transparency: the
// update classifies what the shapes show and the init gives each shader the
// render states of its class, from the shared instances.
TEST(XSpriteSetDescriptorTest, ReadingPreparesTheTemplateGroupsTransparency) {
  QebPtr<XGroup> pGroup = XSpriteSetDescriptorTestNew<XGroup>();
  // A simple-shader shape showing a picture with a half-clear texel.
  QebPtr<XImage> pPicture = XSpriteSetDescriptorTestNew<XImage>();
  pPicture->m_Width = 2;
  pPicture->m_Height = 1;
  pPicture->m_Format = XImage::kImageFormat_A8R8G8B8;
  ASSERT_TRUE(pPicture->AllocateLevels(true));
  uint8_t* pTexels = pPicture->GetWritableData();
  // Two texels of four bytes each make 8 bytes, all set to opaque white first.
  for (uint32_t i = 0; i < 8; ++i) pTexels[i] = 255;
  // A8R8G8B8 keeps alpha in the last byte of each texel in memory, so byte 7 is the second texel's
  // alpha. The first stays at 255; one texel of 128 is enough to make the picture blended.
  pTexels[7] = 128;
  QebPtr<XTextureMap> pMap = XSpriteSetDescriptorTestNew<XTextureMap>();
  pMap->m_Texture = pPicture.Get();
  pPicture->AddRef();
  QebPtr<XSimpleShader> pSimple = XSpriteSetDescriptorTestNew<XSimpleShader>();
  XMFImpl::AppendInterface(pSimple.Get(), XSpriteSetDescriptorTestOffset<XSimpleShader>(pSimple.Get(),
                                                                                       &XSimpleShader::m_TextureStages),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pMap.Get())));
  QebPtr<XShape> pSimpleShape = XSpriteSetDescriptorTestNew<XShape>();
  pSimpleShape->m_pShader = pSimple.Get();
  pSimple->AddRef();
  // A sprite shape whose texture-font shader is stored as blended.
  QebPtr<XPsTexFont> pFont = XSpriteSetDescriptorTestNew<XPsTexFont>();
  // The class sits in bits 1 and 2: (2 >> 1) & 3 is 1, the value checked for the blended shape
  // below.
  pFont->m_Flags = 2;
  QebPtr<XShape> pSpriteShape = XSpriteSetDescriptorTestNew<XShape>();
  pSpriteShape->m_pShader = pFont.Get();
  pFont->AddRef();
  // The order matters: the checks after reading take child 0 as the simple shape and child 1 as
  // the sprite.
  for (XShape* pShape : {pSimpleShape.Get(), pSpriteShape.Get()})
    XMFImpl::AppendInterface(pGroup.Get(), XSpriteSetDescriptorTestOffset<XInteriorNode>(pGroup.Get(),
                                                                                        &XInteriorNode::m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
  QebPtr<XSpriteSetDescriptor> pOut = new XSpriteSetDescriptor();
  pOut->SetResourceId("Sprites.Glass");
  pOut->SetGroup(static_cast<IXSerializable*>(pGroup.Get()));
  const std::vector<uint8_t> bytes = WriteRoot(pOut.Get());

  IXUnknown* pRoot = nullptr;
  ASSERT_GE(QebLoadObjectFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), &pRoot), 0);
  QebPtr<XSpriteSetDescriptor> pIn = static_cast<XSpriteSetDescriptor*>(
      static_cast<IXBaseResourceDescriptor*>(static_cast<IXSerializable*>(pRoot)));
  pRoot->Release();
  auto* pReadGroup = static_cast<XGroup*>(XContainerFromUnknown(pIn->GetGroup()));
  ASSERT_EQ(pReadGroup->m_Children->GetElementCount(), 2u);
  // Returns a borrowed pointer. What it points at lives only as long as pIn holds the group.
  auto child = [&](uint32_t i) {
    return static_cast<XShape*>(
        XContainerFromUnknown(reinterpret_cast<IXUnknown* const*>(pReadGroup->m_Children->GetElements())[i]));
  };
  // Blended: its shader (a blended copy) blends and writes no depth.
  XShape* pReadSimple = child(0);
  EXPECT_EQ((pReadSimple->m_Flags >> 1) & 3u, 1u);
  auto* pReadShader = static_cast<XSimpleShader*>(pReadSimple->m_pShader);
  EXPECT_EQ((pReadShader->m_Flags >> 1) & 3u, 1u);
  // An assert and not an expectation, since the entries are then read by index: the blend first,
  // the depth write second.
  ASSERT_EQ(pReadShader->m_Attributes->GetElementCount(), 2u);
  auto attribute = [](QebArray* pList, uint32_t i) {
    return static_cast<XAttribute*>(XContainerFromUnknown(reinterpret_cast<IXUnknown* const*>(pList->GetElements())[i]));
  };
  auto* pBlend = static_cast<XBlendModeGL*>(attribute(pReadShader->m_Attributes, 0));
  // The cast above checks nothing, so the class is confirmed before any field of the blend mode is
  // read.
  ASSERT_TRUE(pBlend->GetClass()->IsKindOf(&XBlendModeGL::c_class));
  EXPECT_EQ(pBlend->m_SourceFactor, kBlendFactorSrcAlpha);
  EXPECT_EQ(pBlend->m_DestFactor, kBlendFactorOneMinusSrcAlpha);
  auto* pNoDepth = static_cast<XZBufferWriteEnable*>(attribute(pReadShader->m_Attributes, 1));
  ASSERT_TRUE(pNoDepth->GetClass()->IsKindOf(&XZBufferWriteEnable::c_class));
  EXPECT_EQ(pNoDepth->m_Enable, 0);
  // The sprite's stored class brings it the same two shared states.
  auto* pReadFont = static_cast<XPsTexFont*>(child(1)->m_pShader);
  ASSERT_EQ(pReadFont->m_ShaderAttributes->GetElementCount(), 2u);
  // Compared by address with the states found on the simple shader: two shaders of different kinds
  // must hold the same objects.
  EXPECT_EQ(attribute(pReadFont->m_ShaderAttributes, 0), pBlend);
  EXPECT_EQ(attribute(pReadFont->m_ShaderAttributes, 1), pNoDepth);
}

}  // namespace
