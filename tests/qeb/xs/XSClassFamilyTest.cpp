// The life cycle and object-stream behaviour that every class of the scene
// library shares, shown on the vertex data sets, geometry sets and matrix
// cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "XSTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XVertexDataSet.h"
#include "tests/qeb/xbase/TestObjectStream.h"

namespace {

using xstest::New;

// The top-level field names the stream saw, in order.
std::vector<std::string> XSFamilyWrittenFields(XContainer* p) {
  // Writes the object once and filters the stream's log of calls: names the class does not know
  // are dropped, and a name repeated back to back counts once, so a field that makes several calls
  // is listed a single time. Order is kept, so the result can be compared as a list.
  TestObjectStream s;
  EXPECT_EQ(p->SerialiseOut(&s), S_OK);
  std::vector<std::string> names;
  XContainerClass* pClass = p->GetContainerClass();
  for (const auto& c : s.calls)
    if (pClass->FindField(c.name.c_str()) != nullptr && (names.empty() || names.back() != c.name))
      names.push_back(c.name);
  return names;
}

// An unknown name gives 0xFFFFFFFF, which no row of the table expects, so a missing field fails
// the comparison.
uint32_t XSFamilyFieldIndex(XContainerClass* pClass, const char* pszName) {
  XFieldDescriptor* pFD = pClass->FindField(pszName);
  return pFD != nullptr ? pFD->GetIndex() : 0xFFFFFFFFu;
}

TEST(XSClassFamilyTest, CreatedByClassIdWithCountZeroAndChanged) {
  xstest::StartSceneLibrary();
  IXUnknown* pUnk = QebCreateObject(CLSID_XTriangleSet);
  ASSERT_NE(pUnk, nullptr);
  XContainer* p = XContainerFromUnknown(pUnk);
  EXPECT_EQ(p->GetClass(), &XTriangleSet::c_class);
  EXPECT_EQ(p->GetRefCount(), 0u);
  EXPECT_EQ(p->GetObjectFlags() & 0x02, 0x02);
  // Ids are 10 bits and every object carries its class's.
  EXPECT_LT(XTriangleSet::c_class.GetContainerId(), 1024u);
  EXPECT_EQ(p->GetContainerId(), XTriangleSet::c_class.GetContainerId());
  EXPECT_EQ(XContainerClass::GetClassArray()[p->GetContainerId()], &XTriangleSet::c_class);
  // The first AddRef answers 0; Release answers 0 exactly when it destroys.
  const uint32_t uLiveBefore = XTriangleSet::c_class.GetInstanceCount();
  // AddRef answers the count before the call and Release the count after it: 0 and 1 going up,
  // then 1 and 0 coming down. p is gone after the second Release.
  EXPECT_EQ(p->AddRef(), 0u);
  EXPECT_EQ(p->AddRef(), 1u);
  EXPECT_EQ(p->Release(), 1u);
  EXPECT_EQ(p->Release(), 0u);
  EXPECT_EQ(XTriangleSet::c_class.GetInstanceCount(), uLiveBefore - 1);
  EXPECT_EQ(QebCreateObject(GUID{0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}}), nullptr);
}

TEST(XSClassFamilyTest, FieldNumbersFollowTheClassChain) {
  xstest::StartSceneLibrary();
  struct Case {
    XContainerClass* pClass;
    const char* pszField;
    uint32_t uIndex;
  };
  // Numbers start at the root of the class chain and run down, so inherited fields come before a
  // class's own. One more field in XGeoSet ahead of WeightSet would move WeightSet from 10 to 11
  // and shift the fields of derived classes as well.
  const Case kCases[] = {
      {&XCoord3psSet::c_class, "SlHandle", 0},         {&XCoord3psSet::c_class, "Coord", 2},
      {&XCoord3psSet::c_class, "Origin", 3},           {&XCoord3psSet::c_class, "Scale", 4},
      {&XCoord4fSet::c_class, "Skinned", 3},           {&XConstColorSet::c_class, "Color", 2},
      {&XMultiIndexSet::c_class, "TexCoordIndices", 4}, {&XGeoSet::c_class, "WeightSet", 10},
      {&XIndexedTriangleFanSet::c_class, "FanLength", 12}, {&XInterleavedGeoSet::c_class, "CoordOffset", 25},
      {&XSlGeoSet::c_class, "Type", 8},                 {&XFullPivotTransform::c_class, "ScalePivotTrans", 9},
      {&XJointTransform::c_class, "JointOrientation", 7}, {&XQuatTransform::c_class, "Quat", 2},
      {&XMatrixEntry::c_class, "Matrix", 1},            {&XSceneCamera::c_class, "Aperture", 7},
  };
  for (const Case& c : kCases) {
    // Fields are looked up only once the class is initialised; a class that nothing has used yet
    // is initialised here.
    if (!c.pClass->IsInitialised()) QebClassManager::InitialiseClass(c.pClass);
    EXPECT_EQ(XSFamilyFieldIndex(c.pClass, c.pszField), c.uIndex) << c.pClass->GetName() << " " << c.pszField;
    EXPECT_NE(c.pClass->FindField(c.pszField)->GetFlags() & kFieldDeclared, 0u);
  }
}

TEST(XSClassFamilyTest, ObjectsWriteTheirOwnLevelFirstAndSkipRuntimeFields) {
  XIndexedTriangleStripSet* pStrip = New<XIndexedTriangleStripSet>();
  // Writing goes the other way from numbering: the class's own level first, then each base in
  // turn, so StripLength leads and the bounds from XGeometry close the list.
  EXPECT_EQ(XSFamilyWrittenFields(pStrip),
            (std::vector<std::string>{"StripLength", "IndexSet", "Flags", "PrimitiveCount", "CoordSet", "NormalSet",
                                      "BiNormalSet", "TangentSet", "ColorSet", "TexCoordSet", "WeightSet",
                                      "BoundBox", "BoundMode"}));
  pStrip->Release();

  XFullPivotTransform* pPivot = New<XFullPivotTransform>();
  EXPECT_EQ(XSFamilyWrittenFields(pPivot),
            (std::vector<std::string>{"RotatePivotTrans", "ScalePivotTrans", "RotatePivot", "ScalePivot",
                                      "Translate", "Rotate", "Scale", "RotateOrder", "Matrix", "Flags"}));
  pPivot->Release();

  // Obsolete and run-time fields are never written.
  XMatrixEntry* pEntry = New<XMatrixEntry>();
  EXPECT_EQ(XSFamilyWrittenFields(pEntry), (std::vector<std::string>{"Matrix"}));
  pEntry->Release();
  XCoord4fSet* pCoords = New<XCoord4fSet>();
  // XCoord4fSet also declares Skinned, as number 3, yet only Coord reaches the stream.
  EXPECT_EQ(XSFamilyWrittenFields(pCoords), (std::vector<std::string>{"Coord"}));
  pCoords->Release();
  XIndexSet* pIndices = New<XIndexSet>();
  EXPECT_EQ(XSFamilyWrittenFields(pIndices), (std::vector<std::string>{"Index"}));
  pIndices->Release();

  // The header: "CTNR", the internal flags without the changed flag, then
  // user flags and dynamic-field count 0.
  XTriangleSet* pTri = New<XTriangleSet>();
  // With all eight bits set, 0x0D in the header shows which are stored: 0x01, 0x04 and 0x08. The
  // changed flag 0x02 and the upper four bits are left out.
  pTri->SetObjectFlags(0xFF);
  TestObjectStream s;
  ASSERT_EQ(pTri->SerialiseOut(&s), S_OK);
  // The first class field therefore starts at byte 7, after four letters, one byte of internal
  // flags, one of user flags and one for the count.
  ASSERT_GE(s.bytes.size(), 7u);
  EXPECT_EQ(std::vector<uint8_t>(s.bytes.begin(), s.bytes.begin() + 7),
            (std::vector<uint8_t>{'C', 'T', 'N', 'R', 0x0D, 0, 0}));
  pTri->Release();
}

TEST(XSClassFamilyTest, NewSetsHoldTheirConstructorValues) {
  XCoord3fSet* pCoords = New<XCoord3fSet>();
  EXPECT_EQ(pCoords->m_SlHandle, -1);
  EXPECT_EQ(pCoords->m_VbHandle, 0);
  ASSERT_NE(pCoords->m_Coord, nullptr);  // the shared empty array, never null
  // Starts at 1 so that a GetElements that left the count alone would fail the check for 0.
  uint32_t uCount = 1;
  static_cast<XMFDescriptor*>(XCoord3fSet::c_class.FindField("Coord"))->GetElements(pCoords, &uCount);
  EXPECT_EQ(uCount, 0u);
  pCoords->Release();

  XConstColorSet* pConst = New<XConstColorSet>();
  EXPECT_EQ(pConst->m_Color, (XColor4f{1.0f, 1.0f, 1.0f, 1.0f}));
  pConst->Release();

  XIndexArray* pIndex = New<XIndexSet8>();
  EXPECT_EQ(pIndex->m_IndexAPIHandle, 0u);
  for (uint32_t w : pIndex->m_aRuntime) EXPECT_EQ(w, 0u);
  pIndex->Release();

  XTriangleSet* pTri = New<XTriangleSet>();
  EXPECT_EQ(pTri->GetTransparencyMode(), 0u);
  // A new box is inverted, with its minimum above its maximum, so it encloses no point.
  EXPECT_GT(pTri->m_BoundBox.min_x, pTri->m_BoundBox.max_x);
  EXPECT_EQ(pTri->m_BoundMode, 1);
  EXPECT_EQ(pTri->m_BackEnd.uUploadPending, 1);
  EXPECT_EQ(pTri->m_BackEnd.iApiHandle, -1);
  EXPECT_EQ(pTri->m_BackEnd.aArea[159], 0);
  EXPECT_EQ(pTri->m_pCoordSet, nullptr);
  pTri->Release();

  XTransform* pTransform = New<XTransform>();
  // memcmp asks for the same bits, so a -0 in place of 0 would fail here although the two compare
  // equal.
  EXPECT_EQ(std::memcmp(&pTransform->m_Matrix, &XMatrix43f::c_Identity, sizeof(XMatrix43f)), 0);
  EXPECT_EQ(pTransform->m_Scale, (XVector3f{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(pTransform->m_RotateOrder, 0);
  EXPECT_TRUE(pTransform->IsChanged());
  pTransform->Release();

  XQuatTransform* pQuat = New<XQuatTransform>();
  // The component that starts at 1 is z, not w, so a new XQuatTransform does not hold the identity
  // quaternion (0, 0, 0, 1).
  EXPECT_EQ(pQuat->m_Quat.x, 0.0f);
  EXPECT_EQ(pQuat->m_Quat.y, 0.0f);
  EXPECT_EQ(pQuat->m_Quat.z, 1.0f);
  EXPECT_EQ(pQuat->m_Quat.w, 0.0f);
  EXPECT_EQ(pQuat->m_bQuatChanged, 1);
  pQuat->Release();
}

TEST(XSClassFamilyTest, TransparencyModeComesFromGeoSetFlagsOnly) {
  XTriangleSet* pTri = New<XTriangleSet>();
  // The mode leaves out bit 0 and takes bits above it: 6 is binary 110 and gives 3, while 1 gives
  // 0.
  pTri->m_Flags = 6;
  EXPECT_EQ(pTri->GetTransparencyMode(), 3u);
  pTri->m_Flags = 1;
  EXPECT_EQ(pTri->GetTransparencyMode(), 0u);
  pTri->Release();
  XSlGeoSet* pSl = New<XSlGeoSet>();
  pSl->m_Flags = 6;
  // m_Flags of an XSlGeoSet does not feed the mode, so the same 6 gives 0.
  EXPECT_EQ(static_cast<XGeometry*>(pSl)->GetTransparencyMode(), 0u);
  pSl->Release();
}

TEST(XSClassFamilyTest, TransformSettersMarkChangedButMatrixDoesNot) {
  XFullPivotTransform* p = New<XFullPivotTransform>();
  const int32_t iSame = p->m_RotateOrder;
  const XCoord3f zero{};
  for (const char* pszField : {"Translate", "Rotate", "Scale", "RotateOrder", "RotatePivot", "ScalePivot",
                               "RotatePivotTrans", "ScalePivotTrans"}) {
    // Cleared on each pass, or the mark left by one field would hide a setter that raises none.
    p->ClearChanged();
    auto* pFD = static_cast<XSFDescriptor*>(XFullPivotTransform::c_class.FindField(pszField));
    ASSERT_NE(pFD, nullptr) << pszField;
    // The value it already holds still marks the transform changed.
    alignas(16) uint8_t aValue[16] = {};
    // Reads the current value and writes it straight back, so nothing but the act of setting can
    // raise the flag. The buffer takes fields of up to 16 bytes.
    pFD->Get(p, aValue, pFD->GetType()->GetSize());
    pFD->Set(p, aValue, pFD->GetType()->GetSize());
    EXPECT_TRUE(p->IsChanged()) << pszField;
  }
  p->ClearChanged();
  p->SetRotateOrder(iSame);
  EXPECT_TRUE(p->IsChanged());
  p->ClearChanged();
  p->SetRotatePivot(zero);
  EXPECT_TRUE(p->IsChanged());
  // The matrix itself is the refresh's output: setting it marks nothing.
  p->ClearChanged();
  auto* pMatrix = static_cast<XSFDescriptor*>(XFullPivotTransform::c_class.FindField("Matrix"));
  XMatrix43f m = XMatrix43f::c_Identity;
  // Were the flag raised here, the next refresh would rebuild the matrix from the other fields and
  // overwrite the value just set.
  pMatrix->Set(p, &m, sizeof(m));
  EXPECT_FALSE(p->IsChanged());
  // A null value is reported and changes nothing.
  {
    QebAssertCapture capture;
    p->m_Translate = XVector3f{1.0f, 2.0f, 3.0f};
    static_cast<XSFDescriptor*>(XFullPivotTransform::c_class.FindField("Translate"))->Set(p, nullptr, 12);
    EXPECT_EQ(p->m_Translate, (XVector3f{1.0f, 2.0f, 3.0f}));
    EXPECT_GE(capture.Count(), 1u);
  }
  p->Release();

  XQuatTransform* pQuat = New<XQuatTransform>();
  pQuat->ClearChanged();
  pQuat->m_bQuatChanged = 0;
  // The quaternion has a flag of its own, and its setter raises that one alone. Both flags are
  // cleared first so that each check sees only this call.
  pQuat->SetQuat(XQuat{0.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_EQ(pQuat->m_bQuatChanged, 1);
  EXPECT_FALSE(pQuat->IsChanged());
  pQuat->Release();
}

TEST(XSClassFamilyTest, ReplacingAReferenceWithItselfKeepsItAlive) {
  XGeoSet* pGeo = New<XTriangleSet>();
  XCoord3fSet* pCoords = New<XCoord3fSet>();
  auto* pFD = static_cast<XSFPrimitiveDescriptor*>(XGeoSet::c_class.FindField("CoordSet"));
  pFD->SetReference(pGeo, pCoords);
  pCoords->Release();  // the geometry holds the only reference now
  // The geometry holds the single reference at this point. SetReference has to take the new
  // reference before it drops the old one, so the count goes 1, 2, 1. The other order would reach
  // 0 and destroy the object it is about to store.
  pFD->SetReference(pGeo, pCoords);
  ASSERT_EQ(pGeo->m_pCoordSet, pCoords);
  EXPECT_EQ(pCoords->GetRefCount(), 1u);
  pGeo->Release();
}

// The record of an XTriangleSet stored by a program whose XGeoSet was at
// version 1: no binormal or tangent set in the file.
TEST(XSClassFamilyTest, GeoSetStoredAtVersionOneLeavesBinormalsAndTangentsNull) {
  XTriangleSet* pTri = New<XTriangleSet>();
  // Stored low byte first as 44 33 22 11, a run that marks where the XGeoSet fields begin in the
  // file. From there 4 + 4 + 1 + 1 = 10 bytes lead to the two null references that are cut out.
  pTri->m_Flags = 0x11223344;
  // ColorSet directly follows the removed pair. A reader that still expected the pair would take
  // the start of this reference for it and lose its place.
  XColor4ubSet* pColors = New<XColor4ubSet>();
  pTri->m_pColorSet = pColors;  // the geometry takes the reference
  std::vector<uint8_t> file = xstest::WriteFile(xstest::Format::kBinary, pTri);
  pTri->Release();
  ASSERT_FALSE(file.empty());
  // XGeoSet at version 1, without the two null references that follow the
  // coordinate and normal sets ("Flags" and "PrimitiveCount" are 4 bytes
  // each, a null reference one byte).
  ASSERT_TRUE(xstest::StoreAsOlderVersion(file, "XGeoSet", 1, {0x44, 0x33, 0x22, 0x11}, 8 + 2, 2));

  HRESULT hr = E_FAIL;
  IXSerializable* pRead = xstest::ReadFile(xstest::Format::kBinary, file, &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_NE(pRead, nullptr);
  auto* pBack = static_cast<XTriangleSet*>(XContainerFromUnknown(pRead));
  EXPECT_EQ(pBack->m_pBiNormalSet, nullptr);
  EXPECT_EQ(pBack->m_pTangentSet, nullptr);
  ASSERT_NE(pBack->m_pColorSet, nullptr);  // the fields after them stay in step
  EXPECT_EQ(pBack->m_pColorSet->GetClass(), &XColor4ubSet::c_class);
  EXPECT_EQ(pBack->m_BoundMode, 1);
  // The changed flag is not stored, so the loaded object must not simply take over the flags in
  // the file.
  EXPECT_TRUE(pBack->IsChanged());
  pRead->Release();
}

}  // namespace

namespace {

// A file that puts a group where a geometry set expects a coordinate set
// (and where a multi-texture set expects texture-coordinate sets): the
// foreign objects are reported and left out; the rest of the object loads.
TEST(XSClassFamilyTest, AReferenceOfAnUnrelatedClassIsLeftNull) {
  XTriangleSet* pTri = New<XTriangleSet>();
  XGroup* pGroup = New<XGroup>();
  XColor4ubSet* pColors = New<XColor4ubSet>();
  auto* pCoordFD = static_cast<XSFPrimitiveDescriptor*>(XGeoSet::c_class.FindField("CoordSet"));
  auto* pColorFD = static_cast<XSFPrimitiveDescriptor*>(XGeoSet::c_class.FindField("ColorSet"));
  // SetReference takes the group although its class does not fit, which is how the test gets such
  // a file; the mismatch is reported when the reference is read.
  pCoordFD->SetReference(pTri, pGroup);
  pColorFD->SetReference(pTri, pColors);
  pGroup->Release();
  pColors->Release();
  const std::vector<uint8_t> file = xstest::WriteFile(xstest::Format::kBinary, pTri);
  pTri->Release();
  ASSERT_FALSE(file.empty());
  // Starts after the file is written, so the count below covers reading alone.
  QebAssertCapture capture;
  HRESULT hr = E_FAIL;
  IXSerializable* pRead = xstest::ReadFile(xstest::Format::kBinary, file, &hr);
  ASSERT_NE(pRead, nullptr);
  auto* pBack = static_cast<XTriangleSet*>(XContainerFromUnknown(pRead));
  EXPECT_EQ(pBack->m_pCoordSet, nullptr);
  ASSERT_NE(pBack->m_pColorSet, nullptr);
  EXPECT_EQ(pBack->m_pColorSet->GetClass(), &XColor4ubSet::c_class);
  EXPECT_GE(capture.Count(), 1u);
  pRead->Release();

  XMultiTexCoordSet* pMulti = New<XMultiTexCoordSet>();
  XNode* pNode = New<XNode>();
  XTexCoord2fSet* pLayer = New<XTexCoord2fSet>();
  const uint32_t uOffset = XMultiTexCoordSet::c_class.FindField("TexCoordSets")->GetOffset();
  XMFImpl::AppendInterface(pMulti, uOffset, static_cast<IXSerializable*>(pNode));
  XMFImpl::AppendInterface(pMulti, uOffset, static_cast<IXSerializable*>(pLayer));
  pNode->Release();
  pLayer->Release();
  const std::vector<uint8_t> file2 = xstest::WriteFile(xstest::Format::kBinary, pMulti);
  pMulti->Release();
  pRead = xstest::ReadFile(xstest::Format::kBinary, file2, &hr);
  ASSERT_NE(pRead, nullptr);
  uint32_t uCount = 0;
  const uint8_t* pElems = static_cast<XMFDescriptor*>(XMultiTexCoordSet::c_class.FindField("TexCoordSets"))
                              ->GetElements(XContainerFromUnknown(pRead), &uCount);
  // A rejected element leaves a null in its place and the count stays 2, so pLayer keeps index 1.
  ASSERT_EQ(uCount, 2u);
  XContainer* aRefs[2] = {};
  // The elements come as a byte pointer; copying them into typed pointers avoids any assumption
  // about their alignment.
  std::memcpy(aRefs, pElems, sizeof(aRefs));
  EXPECT_EQ(aRefs[0], nullptr);
  ASSERT_NE(aRefs[1], nullptr);
  EXPECT_EQ(aRefs[1]->GetClass(), &XTexCoord2fSet::c_class);
  pRead->Release();
}

}  // namespace

namespace {

TEST(XSClassFamilyTest, AStructureSetterHandedNullReportsAndKeepsTheValue) {
  XGeoSet* pGeo = New<XTriangleSet>();
  pGeo->m_BoundBox.min_x = 1.0f;
  QebAssertCapture capture;
  // The size must not be 0: the reported condition accepts null buffers when nBytes is 0, and
  // nothing would be captured.
  static_cast<XSFDescriptor*>(XGeometry::c_class.FindField("BoundBox"))->Set(pGeo, nullptr, sizeof(XBoundBox));
  EXPECT_TRUE(capture.HasExpression("((pDest && pSrc) || nBytes==0) && \"QebMemcpy does not handle NULL buffers\""));
  EXPECT_EQ(pGeo->m_BoundBox.min_x, 1.0f);
  pGeo->Release();
}

}  // namespace

namespace {

// A file of version 0 still holds the obsolete 16-bit mask before the
// matrix: it is read and dropped, and the matrix after it stays in step.
TEST(XSClassFamilyTest, ObsoleteFieldIsConsumedFromOlderFilesOnly) {
  XMatrixEntry* pEntry = New<XMatrixEntry>();
  pEntry->m_Matrix.m41 = 5.0f;
  TestObjectStream s;
  ASSERT_EQ(pEntry->SerialiseOut(&s), S_OK);
  std::vector<uint8_t> current = s.bytes;

  for (uint8_t uVersion : {uint8_t{0}, uint8_t{1}}) {
    TestObjectStream in;
    in.bytes = current;
    // Byte 7 is the end of the header, and the mask is the first field after it. EF BE is 0xBEEF
    // low byte first; the value is not checked, only that its two bytes are consumed.
    if (uVersion == 0) in.bytes.insert(in.bytes.begin() + 7, {0xEF, 0xBE});
    // Tells the reader which version the object was stored with: at 0 it must take the two extra
    // bytes, at 1 it must not.
    in.uClassVersion = uVersion;
    in.Rewind();
    XMatrixEntry* pBack = New<XMatrixEntry>();
    ASSERT_EQ(pBack->SerialiseIn(&in), S_OK) << int(uVersion);
    EXPECT_EQ(pBack->m_Matrix.m41, 5.0f) << int(uVersion);
    pBack->Release();
  }
  pEntry->Release();
}

}  // namespace
