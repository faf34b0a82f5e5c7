// Platform geometry, lights, skinning, line primitives, custom shaders, the
// shader library and the exported level data: construction values, what
// is never stored, the version gates of older files and round trips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XCustomShader.h"
#include "qeb/xs/XData.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XLevelData.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XLineSet.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XShaderLibrary.h"
#include "qeb/xs/XSkin.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

using xstest::Format;
using xstest::New;

// The list holds interface pointers, so the entry is converted back to the container it belongs
// to. Neither the index nor the list is checked here: callers assert the element count first. They
// also do not release the result, which stays valid only while the list holds it.
XContainer* XSDataItem(QebArray* pList, uint32_t i) {
  return XContainerFromUnknown(static_cast<QebInterfaceArray*>(pList)->GetItems()[i]);
}

// -- Platform geometry ---------------------------------------------------------------

TEST(XSSceneDataClassesTest, VertexStreamFromVersionOneKeepsItsConstructionValues) {
  // The fields that came after version 1 get values that differ from the construction values. A
  // reader that took them from the file anyway would then show up. m_LittleEndian is 1 when built
  // and 0 when written, so a 1 read back can only come from construction.
  auto* pStream = New<XPsVertexDataSet>();
  EXPECT_EQ(pStream->m_LittleEndian, 1);
  // The four bytes differ from one another, so a wrong byte order or a shifted read changes the
  // number. The cast is needed because the constant is larger than the greatest int32_t.
  pStream->m_ElementCount = static_cast<int32_t>(0xE1E2E3E4u);
  pStream->m_LittleEndian = 0;
  pStream->m_UsageType = 9;
  pStream->m_Dynamic = 1;
  pStream->m_Modifiable = 1;
  pStream->m_InputClassification = kPsVertexStreamInputClassificationEnum_PerInstance;
  pStream->m_InstanceStepRate = 2;
  pStream->m_VbHandle = 6;
  // The file is written in today's form and then cut down. The rewrite takes the class name, the
  // version to claim, the offset of the first byte to drop and the number of bytes to drop. Here
  // the cut starts at 1 + 1 + 3 * 4 = 14 and takes 15 bytes. A new stored field in this class
  // changes these numbers.
  std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, pStream);
  pStream->Release();
  // Name (1 byte), empty data (1), three 32-bit words, then the fields of
  // versions 2 to 6 (1 + 4 + 1 + 1 + 4 + 4 bytes).
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XPsVertexDataSet", 1, 14, 15));
  auto* pBack = xstest::ReadAs<XPsVertexDataSet>(Format::kBinary, file);
  ASSERT_NE(pBack, nullptr);
  // The element count lies before the cut and has to survive. The seven fields checked after it
  // lie behind the cut or were given back their construction values.
  EXPECT_EQ(pBack->m_ElementCount, static_cast<int32_t>(0xE1E2E3E4u));
  EXPECT_EQ(pBack->m_LittleEndian, 1);
  EXPECT_EQ(pBack->m_UsageType, 0);
  EXPECT_EQ(pBack->m_Dynamic, 0);
  EXPECT_EQ(pBack->m_Modifiable, 0);
  EXPECT_EQ(pBack->m_InputClassification, kPsVertexStreamInputClassificationEnum_PerVertex);
  EXPECT_EQ(pBack->m_InstanceStepRate, 0u);
  EXPECT_EQ(pBack->m_VbHandle, 0);
  pBack->Release();
}

// The instance count is the last four of the bytes counted here: 4 + 1 + 1 + 4 = 10 come before
// it. It is written as 5 and then cut out, so the 0 read back is the construction value. A version
// 1 reader that still asked for the count would take four bytes that belong to whatever follows.
TEST(XSSceneDataClassesTest, GeoSetFromVersionOneDrawsNoInstances) {
  auto* pGeo = New<XPsGeoSet>();
  pGeo->m_PrimitiveCount = 12;
  pGeo->m_Type = kPsGeoType_Quads;
  pGeo->m_NumInstances = 5;
  std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, pGeo);
  pGeo->Release();
  // Count (4), streams (1), index set (1), type (4), then the instances.
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XPsGeoSet", 1, 10, 4));
  auto* pBack = xstest::ReadAs<XPsGeoSet>(Format::kBinary, file);
  ASSERT_NE(pBack, nullptr);
  EXPECT_EQ(pBack->m_PrimitiveCount, 12u);
  EXPECT_EQ(pBack->m_Type, kPsGeoType_Quads);
  EXPECT_EQ(pBack->m_NumInstances, 0u);
  EXPECT_EQ(pBack->m_BoundMode, 1);  // the XGeometry level stays in step
  pBack->Release();
}

TEST(XSSceneDataClassesTest, ShapesAndSetsNeverStoreTheirRunTimeMembers) {
  auto* pMulti = New<XPsMultiGeoSet>();
  auto* pMember = New<XPsGeoSet>();
  // Append gives the list a reference of its own, so the local one is released right after and the
  // member lives on through pMulti.
  xstest::Append(pMulti, &XPsMultiGeoSet::m_Geosets, pMember);
  pMember->Release();
  *XMFImpl::Resize(&pMulti->m_Visibilities, 1, 1, 0) = 1;
  // The XML form carries field names, so a field that is not written can be proved absent by its
  // name. Finding "<Geosets" first shows that the text was produced at all; an empty text would
  // pass the negative check. The binary form has no such text to search, so the round trip checks
  // that the one visibility entry is gone.
  std::string xml = xstest::XmlText(pMulti);
  EXPECT_NE(xml.find("<Geosets"), std::string::npos);
  EXPECT_EQ(xml.find("Visibilities"), std::string::npos);
  auto* pMultiBack = xstest::RoundTrip<XPsMultiGeoSet>(Format::kBinary, pMulti);
  ASSERT_NE(pMultiBack, nullptr);
  EXPECT_EQ(pMultiBack->m_Geosets->GetElementCount(), 1u);
  EXPECT_EQ(pMultiBack->m_Visibilities->GetElementCount(), 0u);
  pMultiBack->Release();
  pMulti->Release();

  auto* pSkin = New<XPsSkinShape>();
  // All bits set is the starting value, which differs from any small frame number. The member is
  // set to 3 below, so a return to this value shows that it was rebuilt and not loaded.
  EXPECT_EQ(pSkin->m_LastFrameProcessed, 0xFFFFFFFFu);
  pSkin->m_PassTag = 0x53484457u;
  pSkin->m_LastFrameProcessed = 3;
  pSkin->m_GeometryParameterHandlesValid = 1;
  pSkin->m_TextureParameterHandlesValid = 1;
  // Only the element count matters here: two handles of four bytes go in, and the list must come
  // back empty. The handle values themselves are not set.
  XMFImpl::Resize(&pSkin->m_GeometryParameterHandles, 2, sizeof(uint32_t), 0);
  xml = xstest::XmlText(pSkin);
  EXPECT_NE(xml.find("<PassTag>"), std::string::npos);
  // "ParameterHandles" is part of both the geometry and the texture names, and of the two "Valid"
  // flags as well, so one search covers them together.
  for (const char* pszNever : {"ParameterHandles", "LastFrameProcessed"})
    EXPECT_EQ(xml.find(pszNever), std::string::npos) << pszNever;
  for (Format eFormat : {Format::kBinary, Format::kXml}) {
    auto* pBack = xstest::RoundTrip<XPsSkinShape>(eFormat, pSkin);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->m_PassTag, 0x53484457u);
    EXPECT_EQ(pBack->m_LastFrameProcessed, 0xFFFFFFFFu);
    // The flag and the list have to be reset together. A flag that came back as 1 beside an empty
    // list would announce handles that do not exist.
    EXPECT_EQ(pBack->m_GeometryParameterHandlesValid, 0);
    EXPECT_EQ(pBack->m_GeometryParameterHandles->GetElementCount(), 0u);
    pBack->Release();
  }
  pSkin->Release();

  auto* pParticles = New<XPsParticleSet>();
  // The AND of the three handles is 0xFFFFFFFF only if each of them is, so one comparison checks
  // all three. A single handle of 0 would turn the result into 0.
  EXPECT_EQ(pParticles->m_aRunHandles[0] & pParticles->m_aRunHandles[1] & pParticles->m_aRunHandles[2], 0xFFFFFFFFu);
  pParticles->Release();
}

// -- Lights ----------------------------------------------------------------------------

TEST(XSSceneDataClassesTest, LightNameHashAndLightDefaults) {
  // The hash starts at 5381, and each byte is combined as hash * 33 ^ byte. For "a" that is 5381 *
  // 33 = 177573, and 177573 ^ 97 = 177604. The empty name is a case of its own: it gives 0, not
  // the starting value 5381, and 0 is also what a new light holds.
  EXPECT_EQ(XPsLight::HashName("a"), 177604u);
  EXPECT_EQ(XPsLight::HashName(""), 0u);
  // As a signed char, 0xE9 would be -23 and would widen to 0xFFFFFFE9, which flips the upper 24
  // bits of the hash. Taken unsigned it only touches the low byte: 177573 ^ 233 = 177484.
  EXPECT_EQ(XPsLight::HashName("\xE9"), (5381u * 33u) ^ 0xE9u);  // bytes taken unsigned
  auto* pPs = New<XPsLight>();
  EXPECT_EQ(pPs->m_LightNameHash, 0u);
  EXPECT_EQ(pPs->m_Cutoff, -1.0f);
  EXPECT_EQ(pPs->m_Radius, -1.0f);
  EXPECT_EQ(pPs->m_isDirectional, 1);
  // These three members get values other than their defaults before the text is made, so a writer
  // that leaves out only default values would still be caught.
  pPs->m_CapturedTransform.m41 = 5.0f;
  pPs->m_InScope = 1;
  pPs->m_LightNameHash = 17;
  const std::string xml = xstest::XmlText(pPs);
  for (const char* pszNever : {"CapturedTransform", "InScope", "LightNameHash"})
    EXPECT_EQ(xml.find(pszNever), std::string::npos) << pszNever;
  pPs->Release();

  auto* pShadow = New<XOglShadowSpotLight>();
  EXPECT_EQ(pShadow->m_ShadowAngle, 20);
  EXPECT_EQ(pShadow->m_FarClip, 10000.0f);
  EXPECT_EQ(pShadow->m_NearClip, 1.0f);
  EXPECT_EQ(pShadow->m_OffsetFactor, 2.0f);
  EXPECT_EQ(pShadow->m_OffsetUnits, 2.0f);
  EXPECT_EQ(pShadow->m_DrawShadows, 1);
  EXPECT_EQ(pShadow->m_Cutoff, 90.0f);
  EXPECT_EQ(pShadow->m_ConstantAttenuation, 1.0f);
  // The extra parentheses are needed: EXPECT_EQ is a macro, and the commas inside the braces would
  // otherwise split the colour into several macro arguments.
  EXPECT_EQ(pShadow->m_DiffuseColor, (XColor3f{1.0f, 1.0f, 1.0f}));
  // The mark is cleared first, because an object that is still marked from its construction would
  // pass the check without the setter doing anything.
  pShadow->ClearChanged();
  pShadow->SetShadowWidth(pShadow->m_ShadowWidth);  // marks also when unchanged
  EXPECT_TRUE(pShadow->IsChanged());
  pShadow->Release();
  auto* pD3d = New<XD3dSpotLight>();
  EXPECT_EQ(pD3d->m_Outer, 90.0f);
  EXPECT_EQ(pD3d->m_Falloff, 1.0f);
  pD3d->Release();
}

// A version 1 point light stores its position before "Range": read and
// dropped, the rest stays in step.
TEST(XSSceneDataClassesTest, PointLightFromVersionOneSkipsItsPosition) {
  auto* pLight = New<XPointLight>();
  pLight->m_Range = 3.0f;
  pLight->m_LinearAttenuation = 0.5f;
  pLight->m_Intensity = 2.0f;
  std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, pLight);
  pLight->Release();
  // The rewrite drops nothing here (length 0) and inserts these twelve bytes at offset 0, ahead of
  // "Range". A reader that did not consume them would take the range from the first four and read
  // each later field twelve bytes too early, so the three values checked below would not match.
  const std::vector<uint8_t> position = {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40};
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XPointLight", 1, 0, 0, position));
  auto* pBack = xstest::ReadAs<XPointLight>(Format::kBinary, file);
  ASSERT_NE(pBack, nullptr);
  EXPECT_EQ(pBack->m_Range, 3.0f);
  EXPECT_EQ(pBack->m_LinearAttenuation, 0.5f);
  EXPECT_EQ(pBack->m_Intensity, 2.0f);
  pBack->Release();
}

// -- Skinning ---------------------------------------------------------------------------

TEST(XSSceneDataClassesTest, SkinningDataDefaultsAndOlderFiles) {
  auto* pBone = New<XBone>();
  // Both matrices are compared with a default-built XMatrix4f, so this check follows whatever that
  // type's default constructor yields.
  EXPECT_EQ(pBone->m_PoseMatrix, XMatrix4f());
  EXPECT_EQ(pBone->m_Transform, XMatrix4f());
  EXPECT_EQ(pBone->m_Affine, 0);
  pBone->Release();

  auto* pWeights = New<XPaletteWeightSet>();
  // Here an unset handle is -1 and not 0. The handles 4 and 5 set below must therefore come back
  // as -1, while the weight count and the indices are real data and must survive.
  EXPECT_EQ(pWeights->m_SlIndexHandle, -1);
  pWeights->m_SlIndexHandle = 4;
  pWeights->m_SlWeightHandle = 5;
  pWeights->m_WeightCount = 2;
  *XMFImpl::Resize(&pWeights->m_Indices, 1, 1, 0) = 7;
  for (Format eFormat : {Format::kBinary, Format::kXml}) {
    auto* pBack = xstest::RoundTrip<XPaletteWeightSet>(eFormat, pWeights);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->m_SlIndexHandle, -1);
    EXPECT_EQ(pBack->m_SlWeightHandle, -1);
    EXPECT_EQ(pBack->m_WeightCount, 2);
    // An ASSERT, because the next line reads element 0, which an empty list does not have.
    ASSERT_EQ(pBack->m_Indices->GetElementCount(), 1u);
    EXPECT_EQ(pBack->m_Indices->GetElements()[0], 7);
    pBack->Release();
  }
  pWeights->Release();

  auto* pSkin = New<XSkin>();
  EXPECT_EQ(pSkin->m_Visible, 1);
  EXPECT_EQ(pSkin->m_LastFrameProcessed, 0xFFFFFFFFu);
  // The flag is written as 0 and then cut out of the file (offset 1, one byte). The 1 read back is
  // therefore the construction value, and a skin from a version 1 file is visible. The name
  // checked at the end shows that the data around the cut is still read correctly.
  pSkin->m_Visible = 0;
  pSkin->m_Name = "Skin";
  std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, pSkin);
  pSkin->Release();
  // The skeleton reference (1 byte), then "Visible".
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XSkin", 1, 1, 1));
  auto* pBack = xstest::ReadAs<XSkin>(Format::kBinary, file);
  ASSERT_NE(pBack, nullptr);
  EXPECT_EQ(pBack->m_Visible, 1);
  EXPECT_STREQ(pBack->GetName().c_str(), "Skin");
  pBack->Release();
}

// -- Lines and custom shading objects -------------------------------------------------

TEST(XSSceneDataClassesTest, LineAttributesAndCustomObjectsHoldTheirConstructionValues) {
  auto* pStipple = New<XLineStipple>();
  EXPECT_EQ(pStipple->m_RepeatFactor, 1);
  EXPECT_EQ(pStipple->m_Pattern, 0xFFFF);
  pStipple->Release();
  auto* pWidthA = New<XLineWidth>();
  auto* pWidthB = New<XLineWidth>();
  pWidthA->m_LineWidth = 2.0f;
  pWidthB->m_LineWidth = 2.0f;
  // Two separate objects are equal when their values are: IsEqual does not compare addresses.
  EXPECT_TRUE(pWidthA->IsEqual(pWidthB));
  pWidthB->m_LineWidth = 3.0f;
  EXPECT_FALSE(pWidthA->IsEqual(pWidthB));
  pWidthA->Release();
  pWidthB->Release();

  auto* pFog = New<XFog>();
  EXPECT_EQ(pFog->m_Enable, 0);
  EXPECT_EQ(pFog->m_Mode, kFogModeLinear);
  EXPECT_EQ(pFog->m_Start, 0.0f);
  EXPECT_EQ(pFog->m_End, 1.0f);
  EXPECT_EQ(pFog->m_Density, 1.0f);
  auto* pOtherFog = New<XFog>();
  pOtherFog->m_Density = 4.0f;
  EXPECT_FALSE(pFog->IsEqual(pOtherFog));  // without flag bit 0 every field counts
  // The flag is added with an OR so that the other bits stay as they are. With bit 0 set on both
  // fogs the comparison changes its rule: the densities 1 and 4 no longer count while both fogs
  // are disabled. Enabling one of them below makes the pair differ again.
  pFog->SetObjectFlags(static_cast<uint8_t>(pFog->GetObjectFlags() | 1u));
  pOtherFog->SetObjectFlags(static_cast<uint8_t>(pOtherFog->GetObjectFlags() | 1u));
  EXPECT_TRUE(pFog->IsEqual(pOtherFog));  // two disabled fogs
  pOtherFog->m_Enable = 1;
  EXPECT_FALSE(pFog->IsEqual(pOtherFog));
  pFog->Release();
  pOtherFog->Release();

  auto* pEnv = New<XEnvironmentMapShader>();
  EXPECT_EQ(pEnv->m_BlendType, kOglBlendAdd);
  pEnv->Release();

  auto* pCube = New<XCubeTextureMap>();
  EXPECT_EQ(pCube->m_Blend, kOglBlendModulate);
  auto* pFront = New<XImage>();
  pFront->m_Name = "front";
  // A plain pointer assignment adds no reference, so the cube map takes over the one from New.
  // That is why pFront is not released in this test.
  pCube->m_Front = pFront;
  for (Format eFormat : {Format::kBinary, Format::kXml}) {
    auto* pBack = xstest::RoundTrip<XCubeTextureMap>(eFormat, pCube);
    ASSERT_NE(pBack, nullptr);
    // The five faces that were not set must come back as null and not as empty images. This also
    // shows that the front image returns to its own member and does not slip into a neighbouring
    // one.
    for (XImage* pFace : {pBack->m_Right, pBack->m_Left, pBack->m_Top, pBack->m_Bottom, pBack->m_Back})
      EXPECT_EQ(pFace, nullptr);
    ASSERT_NE(pBack->m_Front, nullptr);
    EXPECT_STREQ(pBack->m_Front->m_Name.c_str(), "front");
    pBack->Release();
  }
  pCube->Release();

  // The strip lengths are two-byte elements in an array that only knows its element size. The size
  // passed to Resize and the type in the cast have to agree, both here and when the value is read
  // back.
  auto* pBuffer = New<XIndexedLineStripSet>();
  *reinterpret_cast<uint16_t*>(XMFImpl::Resize(&pBuffer->m_StripLength, 1, 2, 0)) = 9;
  auto* pStripBack = xstest::RoundTrip<XIndexedLineStripSet>(Format::kBinary, pBuffer);
  ASSERT_NE(pStripBack, nullptr);
  ASSERT_EQ(pStripBack->m_StripLength->GetElementCount(), 1u);
  EXPECT_EQ(*reinterpret_cast<uint16_t*>(pStripBack->m_StripLength->GetElements()), 9);
  pStripBack->Release();
  pBuffer->Release();
}

// -- Shader library ---------------------------------------------------------------------

TEST(XSSceneDataClassesTest, ShaderLibraryKeepsItsTreeAndLeavesTakeTheirInstancesNames) {
  auto* pRoot = New<XShaderLibraryFolder>();
  pRoot->m_Name = "Root";
  pRoot->m_Version = 1.5f;
  auto* pSub = New<XShaderLibraryFolder>();
  pSub->m_Name = "Water";
  auto* pLeaf = New<XPsShaderLibraryShader>();
  auto* pInstance = New<XPsShaderInstance>();
  pInstance->m_Name = "Water.Calm";
  // The leaf takes over the first reference to the instance. The redirect needs one of its own,
  // hence the AddRef before its assignment below. Without it, the second owner would release an
  // object that the first had already given up.
  pLeaf->m_ShaderInstance = pInstance;
  auto* pRedirect = New<XPsShaderLibraryRedirect>();
  pRedirect->m_Name = "Water.Old";
  pInstance->AddRef();
  pRedirect->m_RedirectToPsShader = pInstance;
  // The list adds its own reference to each node, so the local ones stay valid and are released at
  // the end of the test. The order of these calls fixes the indices checked after reading: 0 is
  // the folder, 1 the leaf, 2 the redirect.
  xstest::Append(pRoot, &XShaderLibraryFolder::m_Nodes, pSub);
  xstest::Append(pRoot, &XShaderLibraryFolder::m_Nodes, pLeaf);
  xstest::Append(pRoot, &XShaderLibraryFolder::m_Nodes, pRedirect);

  // The leaf's own name is not set anywhere in this test. GetShaderName reads through to the
  // instance, so there is no copy that could go stale.
  EXPECT_STREQ(pLeaf->GetShaderName()->c_str(), "Water.Calm");
  pInstance->m_Name = "Water.Still";  // renaming the instance renames the leaf
  EXPECT_STREQ(pLeaf->GetShaderName()->c_str(), "Water.Still");
  auto* pEmpty = New<XShaderLibraryShader>();
  ASSERT_NE(pEmpty->GetShaderName(), nullptr);  // no instance: the empty name
  EXPECT_STREQ(pEmpty->GetShaderName()->c_str(), "");
  pEmpty->Release();

  for (Format eFormat : {Format::kBinary, Format::kXml}) {
    auto* pBack = xstest::RoundTrip<XShaderLibraryFolder>(eFormat, pRoot);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->m_Version, 1.5f);
    ASSERT_EQ(pBack->m_Nodes->GetElementCount(), 3u);
    EXPECT_EQ(XSDataItem(pBack->m_Nodes, 0)->GetClass(), &XShaderLibraryFolder::c_class);
    EXPECT_STREQ(static_cast<XShaderLibraryFolder*>(XSDataItem(pBack->m_Nodes, 0))->m_Name.c_str(), "Water");
    auto* pLeafBack = static_cast<XPsShaderLibraryShader*>(XSDataItem(pBack->m_Nodes, 1));
    // The cast above is unchecked, so the class is asserted before a member of the leaf is used.
    ASSERT_EQ(pLeafBack->GetClass(), &XPsShaderLibraryShader::c_class);
    EXPECT_STREQ(pLeafBack->GetShaderName()->c_str(), "Water.Still");
    auto* pRedirectBack = static_cast<XPsShaderLibraryRedirect*>(XSDataItem(pBack->m_Nodes, 2));
    ASSERT_EQ(pRedirectBack->GetClass(), &XPsShaderLibraryRedirect::c_class);
    // Addresses are compared, not names. The instance is reached by two paths, and the reader must
    // resolve both to the same object; two equal copies would fail here.
    EXPECT_EQ(pRedirectBack->m_RedirectToPsShader, pLeafBack->m_ShaderInstance);  // one instance, shared
    pBack->Release();
  }

  // A library stored at version 1 has no version number.
  auto* pOld = New<XShaderLibraryFolder>();
  // The version is written as 2.0 and its four bytes at offset 2 are then cut out. The 0.0 read
  // back is thus the construction value.
  pOld->m_Version = 2.0f;
  std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, pOld);
  pOld->Release();
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XShaderLibraryFolder", 1, 2, 4));
  auto* pOldBack = xstest::ReadAs<XShaderLibraryFolder>(Format::kBinary, file);
  ASSERT_NE(pOldBack, nullptr);
  EXPECT_EQ(pOldBack->m_Version, 0.0f);
  pOldBack->Release();
  // pInstance is missing from these releases on purpose: its two references belong to the leaf and
  // the redirect and go with them.
  pSub->Release();
  pLeaf->Release();
  pRedirect->Release();
  pRoot->Release();
}

// -- Exported level data ----------------------------------------------------------------

TEST(XSSceneDataClassesTest, LevelDataFieldsFollowTheirBaseClasses) {
  // An index of 4 means that four fields stand ahead of this one, with the fields of the base
  // classes counted in. Adding a field to a base class therefore shifts these numbers.
  EXPECT_EQ(XCollisionGeometry::c_class.FindField("Restitution")->GetIndex(), 4u);
  EXPECT_EQ(XBoundBoxGroup::c_class.FindField("Dimensions")->GetIndex(), 7u);
  const XFieldAttribute* pDescription = XBox2DCircle::c_class.FindField("Radius")->GetAttributes();
  ASSERT_NE(pDescription, nullptr);
  EXPECT_STREQ(pDescription[0].pszName, "Description");
  EXPECT_STREQ(pDescription[0].pParams[0].pszValue, "Radius of circle.");
  auto* pBox = New<XTriggerBox>();
  EXPECT_EQ(pBox->m_eFlags, PositionHigh);
  EXPECT_EQ(pBox->m_vUpper, (XVector3f{0.0f, 0.0f, 0.0f}));
  pBox->Release();
}

TEST(XSSceneDataClassesTest, SceneryEffectFromVersionOneConsumesItsRotationSpeed) {
  auto* pEffect = New<XSceneryEffectData>();
  pEffect->m_ScriptName = "Smoke";
  pEffect->m_Position = XVector3f{1.0f, 2.0f, 3.0f};
  pEffect->m_Orientation = XVector3f{4.0f, 5.0f, 6.0f};
  pEffect->m_MinActiveTime = 0.25f;
  pEffect->m_WindFactor = 0.75f;
  pEffect->m_TimerActivated = 1;
  for (Format eFormat : {Format::kBinary, Format::kXml}) {
    auto* pBack = xstest::RoundTrip<XSceneryEffectData>(eFormat, pEffect);
    ASSERT_NE(pBack, nullptr);
    // An empty list of differing fields compares the two effects as a whole, so the fields set
    // above need no checks of their own.
    EXPECT_TRUE(xstest::DifferingFields(pEffect, pBack).empty());
    pBack->Release();
  }
  EXPECT_EQ(xstest::XmlText(pEffect).find("RotationSpeed"), std::string::npos);
  std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, pEffect);
  // Script name (1 byte), emitter names (1), emitter rotations (1): gone in
  // version 1; after position and orientation (24) comes the old speed.
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XSceneryEffectData", 1, 27, 0, std::vector<uint8_t>(12, 0x41)));
  // The two edits run from back to front. The twelve bytes go in at offset 27 = 1 + 1 + 1 + 24
  // while the layout is still the current one; only then is the byte at offset 2 removed. The
  // other way round, the insertion point would have moved to 26.
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XSceneryEffectData", 1, 2, 1));
  auto* pBack = xstest::ReadAs<XSceneryEffectData>(Format::kBinary, file);
  ASSERT_NE(pBack, nullptr);
  EXPECT_EQ(pBack->m_EmitterRotation->GetElementCount(), 0u);
  // The emitter rotations were cut out of the file, yet no field differs, because pEffect never
  // had any: the list is empty on both sides. Filler bytes taken for a field would show up here.
  EXPECT_TRUE(xstest::DifferingFields(pEffect, pBack).empty());
  pBack->Release();
  pEffect->Release();
}

TEST(XSSceneDataClassesTest, LevelRecordFromVersionTwoHasBonusTypesAndNoSceneryEffects) {
  auto* pLevel = New<XRampoExportedData>();
  pLevel->m_WaterHeight = 12.5f;
  *XMFImpl::Resize(&pLevel->m_BPBonusType, 1, 1, 0) = 3;
  std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, pLevel);
  pLevel->Release();
  // Eight settings (28 bytes), eighteen lists before the effects, one of
  // them holding a byte.
  std::vector<uint8_t> older = file;
  // An empty list takes one byte and the list with one element takes two. The effects list
  // therefore starts at 28 + 18 + 1 = 47, and being empty it is one byte long. Filling another
  // list or adding a setting above changes the sum.
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(older, "XRampoExportedData", 2, 28 + 18 + 1, 1));
  auto* pBack = xstest::ReadAs<XRampoExportedData>(Format::kBinary, older);
  ASSERT_NE(pBack, nullptr);
  EXPECT_EQ(pBack->m_WaterHeight, 12.5f);
  ASSERT_EQ(pBack->m_BPBonusType->GetElementCount(), 1u);
  EXPECT_EQ(pBack->m_BPBonusType->GetElements()[0], 3);
  EXPECT_EQ(pBack->m_SceneryEffects->GetElementCount(), 0u);
  pBack->Release();
  // Version 1: neither list.
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(older, "XRampoExportedData", 1, 28 + 7, 2));
  // This cut starts from the version 2 bytes. The bonus types follow the settings and seven empty
  // lists, at 28 + 7 = 35, and take two bytes: the count and the one element. The earlier cut lay
  // behind this point, so it did not move the offset.
  pBack = xstest::ReadAs<XRampoExportedData>(Format::kBinary, older);
  ASSERT_NE(pBack, nullptr);
  EXPECT_EQ(pBack->m_BPBonusType->GetElementCount(), 0u);
  pBack->Release();
}

// The old "ApiHandle" of a named attribute has no member: it is never
// written, and an old file's value is dropped rather than stored over the
// object's first word (which a file from another process would corrupt).
TEST(XSSceneDataClassesTest, NamedAttributeNeverStoresOrLoadsItsOldHandleIntoTheObject) {
  auto* pAttribute = New<XNamedAttribute>();
  pAttribute->m_Name = "Tint";
  EXPECT_EQ(xstest::XmlText(pAttribute).find("ApiHandle"), std::string::npos);
  std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, pAttribute);
  pAttribute->Release();
  // Version 1: the old handle first, no "DataModified" (name 1 byte, data 1).
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XNamedAttribute", 1, 2, 1));
  // The byte at offset 2 had to go first. Once these four bytes stand at the front, the same byte
  // would be at offset 6.
  ASSERT_TRUE(xstest::RewriteAsOlderVersion(file, "XNamedAttribute", 1, 0, 0, {0xEF, 0xBE, 0xAD, 0xDE}));
  auto* pBack = xstest::ReadAs<XNamedAttribute>(Format::kBinary, file);
  ASSERT_NE(pBack, nullptr);
  EXPECT_STREQ(pBack->GetName().c_str(), "Tint");  // a virtual call: the object is whole
  // The member must hold its construction value and none of the four inserted bytes, so the old
  // handle was consumed without being kept.
  EXPECT_EQ(pBack->m_uApiHandle, 0xFFFFFFFFu);
  pBack->Release();
}

}  // namespace
