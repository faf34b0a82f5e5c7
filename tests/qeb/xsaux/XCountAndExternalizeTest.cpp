// The count and externalize actions, and the tools unit's class list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "XSAuxTestSupport.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsaux/XCountAction.h"
#include "qeb/xsaux/XExternalizeAction.h"
#include "qeb/xsaux/XSAuxTextureSlot.h"

namespace {

// The set gets a primitive count but no vertices, so a triangle total can come only from
// m_PrimitiveCount. The set's creating reference passes to the shape, which is why it isn't
// released here. The caller owns the returned shape and must release it.
XShape* TriangleShape(uint32_t uPrimitives) {
  auto* pSet = auxtest::New<XTriangleSet>();
  pSet->m_PrimitiveCount = uPrimitives;
  auto* pShape = auxtest::New<XShape>();
  pShape->m_pGeometry = pSet;
  return pShape;
}

// Two shapes of 4 triangles give 8. The second pass must give 8 again, not 16, so the totals have
// to start from zero in Apply. The node count is 1 because the group counts and the two shapes
// don't.
TEST(XCountActionTest, CountsNodesAndTrianglesAfreshOnEveryApply) {
  auto* pGroup = auxtest::New<XGroup>();
  for (int i = 0; i < 2; ++i) {
    XShape* pShape = TriangleShape(4);
    auxtest::AddChild(pGroup, pShape);
    // The group holds its own reference to the child, so the creating one is dropped and releasing
    // the group at the end frees the shapes too.
    pShape->Release();
  }
  auto* pCount = auxtest::NewAction<XCountAction>();
  for (int iPass = 0; iPass < 2; ++iPass) {
    pCount->Apply(pGroup);
    EXPECT_EQ(pCount->GetNodeCount(), 1) << iPass;
    EXPECT_EQ(pCount->GetTriangleCount(), 8) << iPass;
  }
  pCount->Release();
  pGroup->Release();
}

// A strip of n vertices holds n - 2 triangles, so lengths 5, 2 and 3 give 3 + 0 + 1 = 4.
TEST(XCountActionTest, StripsCountTheirTrianglesAndACoredGroupCountsTwice) {
  auto* pStrips = auxtest::New<XTriangleStripSet>();
  auxtest::Write(&pStrips->m_StripLength, std::vector<uint16_t>{5, 2, 3});
  // For strips this is the number of strips, not of triangles, and it matches the three lengths
  // stored above.
  pStrips->m_PrimitiveCount = 3;
  auto* pFans = auxtest::New<XTriangleFanSet>();
  pFans->m_PrimitiveCount = 9;  // fans add nothing
  auto* pGroup = auxtest::New<XGroup>();
  // The core makes this one group add to both m_uGroupCount and m_uCoreCount.
  pGroup->m_pCore = auxtest::New<XCore>();
  // Both casts to XContainer are needed, since a braced list in a range-for must have a single
  // element type.
  for (XContainer* pGeometry : {static_cast<XContainer*>(pStrips), static_cast<XContainer*>(pFans)}) {
    auto* pShape = auxtest::New<XShape>();
    pShape->m_pGeometry = pGeometry;
    auxtest::AddChild(pGroup, pShape);
    pShape->Release();
  }
  auto* pLeaf = auxtest::New<XNode>();
  auxtest::AddChild(pGroup, pLeaf);
  pLeaf->Release();
  auto* pCount = auxtest::NewAction<XCountAction>();
  pCount->Apply(pGroup);
  EXPECT_EQ(pCount->GetTriangleCount(), 4);
  EXPECT_EQ(pCount->m_uGroupCount, 1u);
  EXPECT_EQ(pCount->m_uCoreCount, 1u);
  EXPECT_EQ(pCount->m_uLeafCount, 1u);
  // One group, one core and one leaf make 3. The two shapes are in none of these counts.
  EXPECT_EQ(pCount->GetNodeCount(), 3);
  // A strip count beyond the lengths stored reads no further than they go.
  pStrips->m_PrimitiveCount = 40;
  pCount->Apply(pGroup);
  EXPECT_EQ(pCount->GetTriangleCount(), 4);
  pCount->Release();
  pGroup->Release();
}

// Builds the chain group, shape, shader, texture map, image. The fixture keeps one reference of
// its own to each object, so a test can still look at the image or the map after an action has
// changed the links between them.
struct TexturedGroup {
  TexturedGroup() {
    pImage = XImage::Create();
    pImage->AddRef();
    pImage->m_Name = "Moss";
    pMap = auxtest::New<XTextureMap>();
    pMap->m_Texture = pImage;
    // This second reference belongs to the map, as a raw assignment to m_Texture adds none. The
    // first AddRef is the fixture's own.
    pImage->AddRef();
    pShader = auxtest::New<XSimpleShader>();
    // Texture stages are a list of interface pointers reached by field offset, so the map is
    // passed as its IXSerializable base. The list takes its own reference, and the destructor
    // still releases the fixture's.
    XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pMap)));
    pShape = auxtest::New<XShape>();
    pShape->m_pShader = pShader;
    pShader->AddRef();
    pGroup = auxtest::New<XGroup>();
    auxtest::AddChild(pGroup, pShape);
  }
  ~TexturedGroup() {
    pGroup->Release();
    pShape->Release();
    pShader->Release();
    pMap->Release();
    pImage->Release();
  }
  XImage* pImage;
  XTextureMap* pMap;
  XSimpleShader* pShader;
  XShape* pShape;
  XGroup* pGroup;
};

TEST(XExternalizeActionTest, ATextureMapsImageBecomesAReferenceThatNamesAndHoldsIt) {
  TexturedGroup g;
  // The baseline for the ownership checks: the fixture's reference plus the map's.
  const uint32_t uImageRefs = g.pImage->GetRefCount();
  auto* pAction = auxtest::NewAction<XExternalizeAction>();
  pAction->Apply(g.pGroup);
  XContainer* pTexture = XSAuxGetTexture(g.pMap);
  ASSERT_NE(pTexture, nullptr);
  ASSERT_EQ(pTexture->GetClass(), &XExternalReference::c_class);
  auto* pReference = static_cast<XExternalReference*>(pTexture);
  EXPECT_STREQ(pReference->m_ResourceName.c_str(), "Moss");
  EXPECT_EQ(pReference->m_pResolvedTarget, g.pImage);
  // The total is unchanged because the map's hold on the image has been replaced by the external
  // reference's hold.
  EXPECT_EQ(g.pImage->GetRefCount(), uImageRefs);
  // Only the map owns the new object; the action must not keep a reference to it.
  EXPECT_EQ(pReference->GetRefCount(), 1u);
  // Applied again, the reference is left as it is.
  pAction->Apply(g.pGroup);
  EXPECT_EQ(XSAuxGetTexture(g.pMap), pTexture);

  pAction->SetExternalizeOptions(XExternalizeAction::kDropResolvedTargets);
  pAction->Apply(g.pGroup);
  EXPECT_EQ(XSAuxGetTexture(g.pMap), pTexture) << "the map is visited, not changed";
  EXPECT_EQ(pReference->m_pResolvedTarget, nullptr);
  // With the target cleared, the hold the external reference had is given back, and the fixture's
  // remains.
  EXPECT_EQ(g.pImage->GetRefCount(), uImageRefs - 1);
  pAction->Release();
}

TEST(XExternalizeActionTest, AMapWithoutAnImageIsLeftAlone) {
  TexturedGroup g;
  XImage* pImage = g.pMap->m_Texture;
  // The field is cleared before the release so that the map won't release the image a second time
  // when it is destroyed. The fixture's reference keeps the image alive.
  g.pMap->m_Texture = nullptr;
  pImage->Release();
  auto* pAction = auxtest::NewAction<XExternalizeAction>();
  pAction->Apply(g.pGroup);
  EXPECT_EQ(XSAuxGetTexture(g.pMap), nullptr);
  pAction->Release();
}

TEST(XSAuxUnitTest, TheToolsRegisterInTheLibrarysOrder) {
  auxtest::StartTools();
  const char* const kOrder[] = {"XTreeCullAction",  "XToTriangleSetAction", "XReplacePsShaderAction",
                                "XRayTraceAction",  "XPVSGenerator",        "XPruneAction",
                                "XPalettizeImagesAction", "XMeshBuilder",   "XInterleaveGeometryAction",
                                "XGeoquantAction",  "XExternalizeAction",   "XDeindexAction",
                                "XCountAction",     "XConvertToPaperAnimAction", "XCompressImagesAction",
                                "XRtgLoader",       "XConvertSkeletonAction", "XToPalettedSkinningAction"};
  QebClass* const* ppClasses = nullptr;
  const uint32_t uCount = XSAux_GetClassList(&ppClasses);
  // A cursor into kOrder that only moves forward. Classes absent from the registered list are
  // skipped over, but a name that belongs before the cursor drives it to the end and fails the
  // assertion below.
  size_t uAt = 0;
  std::vector<std::string> names;
  for (uint32_t i = 0; i < uCount; ++i) {
    names.push_back(ppClasses[i]->GetName());
    while (uAt < std::size(kOrder) && names.back() != kOrder[uAt]) ++uAt;
    ASSERT_LT(uAt, std::size(kOrder)) << names.back() << " is out of the library's order";
    EXPECT_EQ(ppClasses[i]->GetClassInfo()->pUnit, &g_XSAuxUnit) << names.back();
  }
  // The order check alone would pass with classes missing, so these names are also required to be
  // present.
  for (const char* pszBuilt : {"XToTriangleSetAction", "XMeshBuilder", "XExternalizeAction", "XDeindexAction",
                               "XCountAction", "XRtgLoader", "XCompressImagesAction", "XConvertToPaperAnimAction",
                               "XReplacePsShaderAction", "XTreeCullAction", "XRayTraceAction", "XPVSGenerator",
                               "XPruneAction", "XPalettizeImagesAction"})
    EXPECT_NE(std::find(names.begin(), names.end(), pszBuilt), names.end()) << pszBuilt;
  const GUID kUnitId = {0x4309A7F9, 0xB72C, 0x4BD1, {0xA5, 0x01, 0x00, 0xA6, 0xA9, 0xE2, 0x5C, 0xA1}};
  EXPECT_STREQ(g_XSAuxUnit.m_pszName, "XSAux");
  // A bytewise comparison works here because a GUID's 16 bytes have no padding.
  EXPECT_EQ(std::memcmp(g_XSAuxUnit.m_pUnitId, &kUnitId, sizeof(GUID)), 0);
  EXPECT_EQ(g_XSAuxUnit.m_nPriority, 0);
  EXPECT_EQ(g_XSAuxUnit.m_uChannelSet, 1u) << "the unit opens its own event-log streams";
  EXPECT_NE(g_XSAuxUnit.m_pHook, nullptr) << "the unit's own context";
}

}  // namespace
