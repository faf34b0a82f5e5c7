// The skinning tools: dense weights to a bone palette (plain or packed into
// console skinned sets) and the skeleton walk's starting state.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "XSAuxTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsaux/XConvertSkeletonAction.h"
#include "qeb/xsaux/XToPalettedSkinningAction.h"

namespace {

// The values are dense: bone b of vertex v is at v * uPerVertex + b, so their number should be a
// multiple of uPerVertex. The one reference returned is meant to be stored straight into a slot,
// or else released.
XWeightSet* SkinWeights(uint16_t uPerVertex, const std::vector<float>& values) {
  auto* p = auxtest::New<XWeightSet>();
  p->m_WeightCount = uPerVertex;
  auxtest::Write(&p->m_Weight, values);
  return p;
}

XCoord3fSet* SkinCoords(uint32_t n) {
  auto* p = auxtest::New<XCoord3fSet>();
  std::vector<XCoord3f> points;
  // Point i is (1+i, 2+i, 3+i), so vertex 1 is (2, 3, 4). No two components of a point are equal,
  // which makes a swapped axis visible.
  for (uint32_t i = 0; i < n; ++i) points.push_back({1.0f + i, 2.0f + i, 3.0f + i});
  auxtest::Write(&p->m_Coord, points);
  return p;
}

// Compares the whole expression. That matters for the text "0", which as a part of a string would
// be found in many unrelated reports.
bool SkinHasExactExpression(const QebAssertCapture& capture, const std::string& text) {
  for (const QebAssertRecord& r : capture.Records())
    if (r.strExpression == text) return true;
  return false;
}

// The bones and weights expected are listed from the largest weight down, as the action stores
// them. With one vertex their number is also the weight count per vertex.
struct SkinPaletteCase {
  const char* pszName;
  uint16_t uWeightCount;
  std::vector<float> dense;  // one vertex
  uint32_t uMax;
  bool bPad;
  std::vector<uint8_t> bones;
  std::vector<float> weights;
};

TEST(XToPalettedSkinningActionTest, EachVertexKeepsItsLargestWeightsRenormalised) {
  const SkinPaletteCase kCases[] = {
      {"fewer weights than the maximum", 3, {0.2f, 0.5f, 0.3f}, 4, false, {1, 2, 0}, {0.5f, 0.3f, 0.2f}},
      {"padded to the maximum", 3, {0.2f, 0.5f, 0.3f}, 4, true, {1, 2, 0, 0}, {0.5f, 0.3f, 0.2f, 0.0f}},
      {"two of three kept", 3, {0.1f, 0.6f, 0.3f}, 2, false, {1, 2}, {0.6f / 0.9f, 0.3f / 0.9f}},
      {"equal weights keep their order", 4, {0.25f, 0.25f, 0.25f, 0.25f}, 2, false, {0, 1}, {0.5f, 0.5f}},
      {"kept weights of nothing follow the first bone", 3, {0.0f, 0.0f, 0.0f}, 2, false, {0, 1}, {1.0f, 0.0f}},
  };
  for (const SkinPaletteCase& c : kCases) {
    SCOPED_TRACE(c.pszName);
    auto* pSet = auxtest::New<XTriangleSet>();
    // The slot takes over the reference that SkinWeights returns, so the weights are not released
    // separately.
    pSet->m_pWeightSet = SkinWeights(c.uWeightCount, c.dense);
    auto* pAction = auxtest::NewAction<XToPalettedSkinningAction>();
    // Checks the default of four before the case sets its own maximum.
    EXPECT_EQ(pAction->GetMaxWeights(), 4u);
    pAction->SetMaxWeights(c.uMax);
    pAction->SetPadWeights(c.bPad);
    pAction->Apply(pSet);
    // The slot is read again after Apply because the dense set in it has been exchanged for
    // another object.
    ASSERT_NE(pSet->m_pWeightSet, nullptr);
    ASSERT_EQ(pSet->m_pWeightSet->GetClass(), &XPaletteWeightSet::c_class);
    auto* pResult = static_cast<XPaletteWeightSet*>(pSet->m_pWeightSet);
    EXPECT_EQ(pResult->m_WeightCount, c.bones.size());
    EXPECT_EQ(auxtest::Read<uint8_t>(pResult->m_Indices), c.bones);
    const auto weights = auxtest::Read<float>(pResult->m_Weight);
    ASSERT_EQ(weights.size(), c.weights.size());
    // The weights come out of a division, so they are compared with a tolerance, whereas the bone
    // numbers above must match exactly.
    for (size_t k = 0; k < weights.size(); ++k) EXPECT_NEAR(weights[k], c.weights[k], 1e-6f) << k;
    pAction->Release();
    pSet->Release();
  }
}

TEST(XToPalettedSkinningActionTest, OnlyExactDenseSetsConvertSoASecondRunChangesNothing) {
  auto* pSet = auxtest::New<XTriangleSet>();
  // Two vertices of two weights each. Both bones fit under the default maximum of four, so bone 1
  // is listed for the second vertex too, although its weight there is 0.
  pSet->m_pWeightSet = SkinWeights(2, {0.5f, 0.5f, 1.0f, 0.0f});
  auto* pShape = auxtest::New<XSkinShape>();
  pShape->m_pGeometry = pSet;
  auto* pAction = auxtest::NewAction<XToPalettedSkinningAction>();
  pAction->Apply(pShape);
  XContainer* pFirst = pSet->m_pWeightSet;
  ASSERT_EQ(pFirst->GetClass(), &XPaletteWeightSet::c_class);
  EXPECT_EQ(auxtest::Read<uint8_t>(static_cast<XPaletteWeightSet*>(pFirst)->m_Indices),
            std::vector<uint8_t>({0, 1, 0, 1}));
  // The slot now holds an XPaletteWeightSet, which is not a dense set, so this run has nothing to
  // convert. An unchanged pointer shows that it was not even rebuilt.
  pAction->Apply(pShape);
  EXPECT_EQ(pSet->m_pWeightSet, pFirst);
  EXPECT_EQ(pShape->m_pGeometry, pSet);
  pAction->Release();
  pShape->Release();
}

TEST(XToPalettedSkinningActionTest, EveryKindOfGeometrySetHasItsDenseWeightsReplaced) {
  // The base class XGeoSet is in the list along with three derived ones, as the replacement
  // doesn't depend on the kind of primitive.
  const std::pair<const char*, QebClass*> kKinds[] = {{"triangles", &XTriangleSet::c_class},
                                                      {"strips", &XTriangleStripSet::c_class},
                                                      {"indexed triangles", &XIndexedTriangleSet::c_class},
                                                      {"plain", &XGeoSet::c_class}};
  for (const auto& [pszName, pKind] : kKinds) {
    SCOPED_TRACE(pszName);
    IXUnknown* pMade = pKind->CreateInstance();
    ASSERT_NE(pMade, nullptr);
    // The class is known only at run time, so New can't be used, and the reference it would have
    // given is added by hand.
    pMade->AddRef();
    auto* pSet = static_cast<XGeoSet*>(XContainerFromUnknown(pMade));
    pSet->m_pWeightSet = SkinWeights(1, {1.0f, 1.0f, 1.0f});
    auto* pAction = auxtest::NewAction<XToPalettedSkinningAction>();
    pAction->Apply(pSet);
    ASSERT_NE(pSet->m_pWeightSet, nullptr);
    EXPECT_EQ(pSet->m_pWeightSet->GetClass(), &XPaletteWeightSet::c_class);
    pAction->Release();
    pSet->Release();
  }
}

// This set keeps its streams in a list and not in named slots. The new weights have to take the
// place of the old in that list, at index 1, with the coordinates before them untouched.
TEST(XToPalettedSkinningActionTest, AShaderLanguageSetHasItsFirstDenseStreamReplaced) {
  auto* pSet = auxtest::New<XSlGeoSet>();
  XContainer* pCoords = SkinCoords(2);
  XContainer* pDense = SkinWeights(1, {1.0f, 1.0f});
  for (XContainer* p : {pCoords, pDense}) {
    XMFImpl::AppendInterface(pSet, QEB_FIELD_OFFSET(XSlGeoSet, m_VertexData), static_cast<IXSerializable*>(p));
    // Appending to the list adds a reference, unlike storing into a slot, so the local one is
    // given up here. The pointers remain usable through the list.
    p->Release();
  }
  auto* pAction = auxtest::NewAction<XToPalettedSkinningAction>();
  pAction->Apply(pSet);
  ASSERT_EQ(XSListCount(pSet->m_VertexData), 2u);
  EXPECT_EQ(XSListEntry(pSet->m_VertexData, 0), pCoords);
  EXPECT_EQ(XSListEntry(pSet->m_VertexData, 1)->GetClass(), &XPaletteWeightSet::c_class);
  pAction->Release();
  pSet->Release();
}

TEST(XToPalettedSkinningActionTest, AWeightSetBeyondEightBitBonesIsRefused) {
  // The capture has to exist before Apply, so that the report is recorded.
  QebAssertCapture capture;
  auto* pSet = auxtest::New<XTriangleSet>();
  // Bone numbers are stored in 8 bits and reach 255. With 257 weights per vertex the last bone
  // would be 256, one more than fits with 256 bones, so the dense set stays in its slot.
  XWeightSet* pWide = SkinWeights(257, std::vector<float>(257, 0.0f));
  pSet->m_pWeightSet = pWide;
  auto* pAction = auxtest::NewAction<XToPalettedSkinningAction>();
  pAction->Apply(pSet);
  EXPECT_EQ(pSet->m_pWeightSet, pWide);
  EXPECT_TRUE(capture.HasExpression("at most 256 bones"));
  pAction->Release();
  pSet->Release();
}

// Two vertices on bones 3 and 7 of eight, with texture coordinates.
XGeoSet* SkinTwoBoneSource(XGeoSet* pSet) {
  // The source has three vertices, matching the three texture coordinates and the 3 * 8 weights.
  // The slots of pSet must be empty beforehand, since they are overwritten without a release.
  pSet->m_pCoordSet = SkinCoords(3);
  auto* pUV = auxtest::New<XTexCoord2fSet>();
  auxtest::Write(&pUV->m_TexCoord, std::vector<XCoord2f>{{0.5f, 0.25f}, {1.0f, 0.0f}, {0.0f, 1.0f}});
  pSet->m_pTexCoordSet = pUV;
  // The normal and colour sets stay empty: the packed test compares their pointers and not their
  // contents.
  pSet->m_pNormalSet = auxtest::New<XNormal3fSet>();
  pSet->m_pColorSet = auxtest::New<XColor4fSet>();
  std::vector<float> dense(3 * 8, 0.0f);
  // The index is vertex * 8 + bone. Vertex 0 leans mostly on bone 7, and vertices 1 and 2 equally
  // on both, which brings out the order of sorted and of tied weights.
  dense[0 * 8 + 3] = 0.25f;
  dense[0 * 8 + 7] = 0.75f;
  dense[1 * 8 + 3] = 0.5f;
  dense[1 * 8 + 7] = 0.5f;
  dense[2 * 8 + 7] = 0.5f;
  dense[2 * 8 + 3] = 0.5f;
  pSet->m_pWeightSet = SkinWeights(8, dense);
  return pSet;
}

// Copies the bytes of the float, as the packed w is a bit pattern and its value as a number says
// little about the low half.
uint32_t SkinBits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof(u));
  return u;
}

struct SkinPackedCase {
  const char* pszName;
  bool bStrip;
  const QebClass* pExpected;
};

TEST(XToPalettedSkinningActionTest, PackedModeRebuildsTheGeometryWithPaletteRegisters) {
  const SkinPackedCase kCases[] = {
      {"triangle set", false, &XPS2SkinnedTriSet::c_class},
      {"strip set", true, &XPS2SkinnedTriStripSet::c_class},
  };
  for (const SkinPackedCase& c : kCases) {
    SCOPED_TRACE(c.pszName);
    XGeoSet* pSource = nullptr;
    if (c.bStrip) {
      auto* pStrips = auxtest::New<XTriangleStripSet>();
      // There are two strip lengths but m_PrimitiveCount is set to 1 below, so just the first may
      // be carried over; the 5 must not appear in the result.
      auxtest::Write(&pStrips->m_StripLength, std::vector<uint16_t>{3, 5});
      pSource = pStrips;
    } else {
      pSource = auxtest::New<XTriangleSet>();
    }
    SkinTwoBoneSource(pSource);
    pSource->m_PrimitiveCount = 1;
    auto* pShape = auxtest::New<XSkinShape>();
    pShape->m_pGeometry = pSource;
    // Apply replaces the shape's geometry and so gives up the shape's reference to the source.
    // This extra one keeps the source readable for the comparisons and is released at the end of
    // the pass.
    pSource->AddRef();  // kept to compare
    auto* pAction = auxtest::NewAction<XToPalettedSkinningAction>();
    // Packing needs exactly two weights per vertex, so the default maximum of four has to be
    // lowered first.
    pAction->SetMaxWeights(2);
    pAction->SetPackedMode(true);
    pAction->Apply(pShape);

    ASSERT_EQ(pShape->m_pGeometry->GetClass(), c.pExpected);
    auto* pPacked = static_cast<XGeoSet*>(pShape->m_pGeometry);
    EXPECT_EQ(pPacked->m_PrimitiveCount, 1u);
    // The normal and colour sets are shared with the source and not copied, hence the comparison
    // of pointers.
    EXPECT_EQ(pPacked->m_pNormalSet, pSource->m_pNormalSet);
    EXPECT_EQ(pPacked->m_pColorSet, pSource->m_pColorSet);
    // The weight slot is empty because bones and weights have moved into the spare components of
    // the positions and texture coordinates.
    EXPECT_EQ(pPacked->m_pWeightSet, nullptr);
    QebArray* pBones = c.bStrip ? static_cast<XPS2SkinnedTriStripSet*>(pPacked)->m_BoneIndices
                                : static_cast<XPS2SkinnedTriSet*>(pPacked)->m_BoneIndices;
    // The palette lists just the bones in use, in ascending order: 3 is entry 0 and 7 is entry 1.
    // The registers checked below are 29 + 4 * entry, so 29 and 33.
    EXPECT_EQ(auxtest::Read<uint16_t>(pBones), std::vector<uint16_t>({3, 7}));
    if (c.bStrip) {
      EXPECT_EQ(auxtest::Read<uint16_t>(static_cast<XPS2SkinnedTriStripSet*>(pPacked)->m_StripLength),
                std::vector<uint16_t>({3}));
    }

    ASSERT_EQ(pPacked->m_pCoordSet->GetClass(), &XCoord4fSet::c_class);
    const auto xyzw = auxtest::Read<XCoord4f>(static_cast<XCoord4fSet*>(pPacked->m_pCoordSet)->m_Coord);
    ASSERT_EQ(xyzw.size(), 3u);
    EXPECT_EQ(xyzw[1].x, 2.0f);
    EXPECT_EQ(xyzw[1].y, 3.0f);
    EXPECT_EQ(xyzw[1].z, 4.0f);
    // Vertex 0 leans on bone 7 (palette 1, register 33), then bone 3
    // (register 29): w is 29.0f with 33 in its low 16 bits.
    EXPECT_EQ(SkinBits(xyzw[0].w) & 0xFFFFu, 33u);
    // The bits of 29.0f are 0x41E80000, with an empty low half, so the other register fits there:
    // w of vertex 0 is 0x41E80021.
    EXPECT_EQ(SkinBits(xyzw[0].w) >> 16, SkinBits(29.0f) >> 16);
    // Vertex 1's equal weights keep bone 3 first.
    EXPECT_EQ(SkinBits(xyzw[1].w) & 0xFFFFu, 29u);
    // For vertex 1 the roles change: 33.0f is 0x42040000, and with 29 in the low half w is
    // 0x4204001D.
    EXPECT_EQ(SkinBits(xyzw[1].w) >> 16, SkinBits(33.0f) >> 16);

    ASSERT_EQ(pPacked->m_pTexCoordSet->GetClass(), &XTexCoord4sSet::c_class);
    using Short4 = std::array<int16_t, 4>;
    const auto uvww = auxtest::Read<Short4>(static_cast<XTexCoord4sSet*>(pPacked->m_pTexCoordSet)->m_TexCoord);
    ASSERT_EQ(uvww.size(), 3u);
    // (u, v, second weight, first weight) in 4.12.
    EXPECT_EQ(uvww[0], (Short4{2048, 1024, 1024, 3072}));
    // In 4.12 a value is multiplied by 4096. Vertex 0 above has u 0.5 as 2048, v 0.25 as 1024, and
    // weights 0.25 and 0.75 as 1024 and 3072. Here u 1.0 is 4096 and both weights of 0.5 are 2048.
    EXPECT_EQ(uvww[1], (Short4{4096, 0, 2048, 2048}));
    pAction->Release();
    pShape->Release();
    pSource->Release();
  }
}

// Each case breaks one condition of packing and meets the others. The source must then come
// through whole: it is not even given the plain palette weights of the unpacked mode.
TEST(XToPalettedSkinningActionTest, PackedModeLeavesWhatItCannotPackUnchanged) {
  struct Case {
    const char* pszName;
    bool bQuads;
    uint32_t uMax;
    uint16_t uWeightCount;  // 8: the two-bone source's own weights
    const char* pszReport;
  };
  const Case kCases[] = {
      {"three kept weights", false, 3, 8, "Packed skinning keeps exactly two weights per vertex"},
      {"a quad set", true, 2, 8, "Packed skinning needs a triangle set or a triangle strip set"},
      {"more than 256 weights per vertex", false, 2, 257, "Packed skinning needs 1 to 256 weights per vertex"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    QebAssertCapture capture;
    XGeoSet* pSource = c.bQuads ? static_cast<XGeoSet*>(auxtest::New<XQuadSet>()) : auxtest::New<XTriangleSet>();
    SkinTwoBoneSource(pSource);
    pSource->m_PrimitiveCount = 1;
    if (c.uWeightCount != 8) {
      // The old set is released by hand before the slot is overwritten, as a plain assignment
      // doesn't do it.
      pSource->m_pWeightSet->Release();
      pSource->m_pWeightSet = SkinWeights(c.uWeightCount, std::vector<float>(3u * c.uWeightCount, 0.25f));
    }
    XContainer* pWeights = pSource->m_pWeightSet;
    auto* pShape = auxtest::New<XSkinShape>();
    pShape->m_pGeometry = pSource;
    auto* pAction = auxtest::NewAction<XToPalettedSkinningAction>();
    pAction->SetMaxWeights(c.uMax);
    pAction->SetPackedMode(true);
    pAction->Apply(pShape);
    // Neither the geometry nor its weights were exchanged, so the shape can still be drawn with
    // the dense weights.
    EXPECT_EQ(pShape->m_pGeometry, pSource);
    EXPECT_EQ(pSource->m_pWeightSet, pWeights);
    EXPECT_TRUE(capture.HasExpression(c.pszReport));
    pAction->Release();
    pShape->Release();
  }
}

TEST(XToPalettedSkinningActionTest, ShortPositionsAreReportedAndPackedAsZero) {
  QebAssertCapture capture;
  auto* pSource = auxtest::New<XTriangleSet>();
  SkinTwoBoneSource(pSource);
  pSource->m_PrimitiveCount = 1;
  auto* pShort = auxtest::New<XCoord3sSet>();
  // Nine shorts are three vertices of three components, matching the weights and texture
  // coordinates of the source.
  auxtest::Write(&pShort->m_Coord, std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9});
  pSource->m_pCoordSet->Release();
  pSource->m_pCoordSet = pShort;
  auto* pShape = auxtest::New<XSkinShape>();
  pShape->m_pGeometry = pSource;
  auto* pAction = auxtest::NewAction<XToPalettedSkinningAction>();
  pAction->SetMaxWeights(2);
  pAction->SetPackedMode(true);
  // Applied directly to the short positions, the action answers E_NOTIMPL and reports the
  // expression "0".
  EXPECT_EQ(pAction->Apply(pShort), E_NOTIMPL);
  EXPECT_TRUE(SkinHasExactExpression(capture, "0"));
  // Without this the record of the direct call would satisfy the next check, even if the walk
  // through the shape reported nothing.
  capture.Clear();
  pAction->Apply(pShape);
  EXPECT_TRUE(SkinHasExactExpression(capture, "0"));
  // Unreadable positions don't stop the conversion: the geometry is still rebuilt, with x, y and z
  // at 0 and the registers in w.
  ASSERT_EQ(pShape->m_pGeometry->GetClass(), &XPS2SkinnedTriSet::c_class);
  auto* pPacked = static_cast<XGeoSet*>(pShape->m_pGeometry);
  const auto xyzw = auxtest::Read<XCoord4f>(static_cast<XCoord4fSet*>(pPacked->m_pCoordSet)->m_Coord);
  ASSERT_EQ(xyzw.size(), 3u);
  for (const XCoord4f& c : xyzw) EXPECT_EQ(std::vector<float>({c.x, c.y, c.z}), std::vector<float>({0, 0, 0}));
  // The weights are still packed.
  EXPECT_EQ(SkinBits(xyzw[0].w) & 0xFFFFu, 33u);
  pAction->Release();
  pShape->Release();
}

TEST(XConvertSkeletonActionTest, AWalkStartsAtOneRootRecordAndChangesNothing) {
  auto* pGroup = auxtest::New<XGroup>();
  auto* pSet = auxtest::New<XTriangleSet>();
  XContainer* pWeights = SkinWeights(1, {1.0f});
  pSet->m_pWeightSet = pWeights;
  auto* pShape = auxtest::New<XSkinShape>();
  pShape->m_pGeometry = pSet;
  // AddChild lets the group take a reference of its own, so the local one is released next and
  // pShape stays usable as long as pGroup lives.
  auxtest::AddChild(pGroup, pShape);
  pShape->Release();
  auto* pAction = auxtest::NewAction<XConvertSkeletonAction>();
  pAction->SetAttachedObject(static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
  EXPECT_EQ(pAction->Apply(pGroup), S_OK);
  // The walk passed through a skin shape, yet afterwards the action is outside any skin again.
  EXPECT_FALSE(pAction->GetInSkin());
  ASSERT_EQ(pAction->GetBoneRecords().size(), 1u);
  const XConvertSkeletonAction::BoneRecord& root = pAction->GetBoneRecords()[0];
  // The root record stands for no joint and names itself, index 0, as its parent. The stack holds
  // that same index, so a first joint would have a parent to refer to.
  EXPECT_EQ(root.pJoint, nullptr);
  EXPECT_EQ(root.uParent, 0u);
  EXPECT_EQ(pAction->GetParentStack(), std::vector<uint8_t>({0}));
  // Geometry and weights are still the same objects, dense weights included, so the walk has
  // converted nothing.
  EXPECT_EQ(pShape->m_pGeometry, pSet);
  EXPECT_EQ(pSet->m_pWeightSet, pWeights);
  // A second walk starts afresh.
  pAction->Start(pGroup);
  // If the state were kept between walks, there would now be two records and two stack entries.
  EXPECT_EQ(pAction->GetBoneRecords().size(), 1u);
  EXPECT_EQ(pAction->GetParentStack().size(), 1u);
  pAction->Release();
  pGroup->Release();
}

}  // namespace
