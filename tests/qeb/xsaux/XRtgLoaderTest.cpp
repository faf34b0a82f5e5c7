// The RTG reader: hierarchy, transforms, materials and their blending,
// objects turned into shapes, and the errors (with their line numbers) that
// bad or hostile text gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "XSAuxTestSupport.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsaux/XCountAction.h"
#include "qeb/xsaux/XRtgLoader.h"
#include "qeb/xsaux/XSAuxTextureSlot.h"

namespace {

// The graph root of a loaded text (one reference), or null with the
// exception's text in *pError.
XInteriorNode* Load(const std::string& strText, std::string* pError = nullptr, XGraphSet** ppSet = nullptr) {
  // The tools must be started before CreateInstance below, so this comes first. StartTools may be
  // called by each helper, since it starts the units once.
  auxtest::StartTools();
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(strText.data(), static_cast<uint32_t>(strText.size())));
  // CreateInstance gives an object with no reference for its caller, which is why NewAction adds
  // one by hand; here the QebPtr takes the reference and drops it when Load returns.
  QebPtr<XRtgLoader> pLoader = static_cast<XRtgLoader*>(static_cast<IXRtgLoader*>(XRtgLoader::c_class.CreateInstance()));
  IXGraphSet* pSet = nullptr;
  try {
    // A parse fault leaves the loader as an RTGException and not as a failing HRESULT. The
    // exception passes out through the EXPECT_EQ to the catch below.
    EXPECT_EQ(pLoader->Load(pStream, nullptr, &pSet), S_OK);
  } catch (const XRtgLoader::RTGException& e) {
    // On this path pSet is still null and *ppSet is not written, so a caller that passes ppSet
    // must set its own pointer to null beforehand.
    if (pError != nullptr) *pError = e.m_szText;
    return nullptr;
  }
  IXUnknown* pRoot = nullptr;
  // Index 0 asks for the first graph of the geometry kind. The root comes back with a reference of
  // its own, so it outlives the set released below and the caller has to release it.
  pSet->GetGraphOfType(&GUID_RtgGeometry, 0, &pRoot);
  // The set's reference goes to the caller when one asks for it, who then releases it, and is
  // dropped here otherwise.
  if (ppSet != nullptr)
    *ppSet = static_cast<XGraphSet*>(pSet);
  else
    pSet->Release();
  // The cast to an interior node is unchecked. It holds because the root is either the single top
  // node's group or the group made above several top nodes.
  return pRoot != nullptr ? static_cast<XInteriorNode*>(XContainerFromUnknown(pRoot)) : nullptr;
}

// Gives the message of a failed load, or an empty string when the text loads. A bad text that is
// accepted by mistake therefore shows up as a mismatch with the expected message.
std::string Error(const std::string& strText) {
  std::string strError;
  XInteriorNode* pRoot = Load(strText, &strError);
  if (pRoot != nullptr) pRoot->Release();
  return strError;
}

// pNode must be an interior node, as the cast is unchecked. The callers treat the entry as
// borrowed: they don't release it, and use it while the parent is alive.
XContainer* Child(XContainer* pNode, uint32_t i) {
  return XSListEntry(static_cast<XInteriorNode*>(pNode)->m_Children, i);
}
uint32_t ChildCount(XContainer* pNode) { return XSListCount(static_cast<XInteriorNode*>(pNode)->m_Children); }

// One top-level node whose values are all neutral, so it gets no transform core. It ends at
// "rPiv:", as a block must without OUTPUT_DECOMP. Its five lines are counted in the line numbers
// that the error cases expect.
const char* const kNodeA = "0 t A\ntran: 0 0 0\nrot: 0 0 0\nscal: 1 1 1\nrPiv: 0 0 0\n";

// One object of a single triangle, to be put after the material and hierarchy lists, because
// pszNode and iMaterial must name entries already read. The counts v3 and p1 in the header match
// the lines that follow.
std::string Triangle(const char* pszNode, int iMaterial, int iAlpha = 255) {
  std::string s = std::string("OBJECT_START ") + pszNode + " v3 n0 t0 p1\nUSES_MATERIAL " + std::to_string(iMaterial) +
                  "\nVERTEX\n0 0 0 0\n1 1 0 0\n2 0 1 0\nCOLOR\n";
  // One colour for each corner of the polygon. Green is 128 so that a colour that was kept can be
  // told from the white that stands for a dropped one.
  for (int i = 0; i < 3; ++i) s += std::to_string(i) + " 255 128 0 " + std::to_string(iAlpha) + "\n";
  return s + "POLYGON\n0 v 0 1 2\nOBJECT_END\n";
}

TEST(XRtgLoaderTest, OneNodeIsTheRootAndMoreGoUnderARootGroup) {
  XGraphSet* pSet = nullptr;
  // Asking for the set keeps it alive to be inspected; the root has a separate reference, hence
  // the two releases further down.
  XInteriorNode* pOne = Load(std::string("HIERARCHY_LIST H 1\n") + kNodeA + "END_HIERARCHY_LIST\n", nullptr, &pSet);
  ASSERT_NE(pOne, nullptr);
  EXPECT_STREQ(pOne->m_Name.c_str(), "A");
  ASSERT_EQ(pSet->GetGraphCount(), 1u);
  GUID kind;
  XString name;
  IXUnknown* pGraph = nullptr;
  // GetGraph hands out another reference to the same root, released below without being used
  // otherwise.
  pSet->GetGraph(0, &kind, &pGraph, &name);
  EXPECT_EQ(std::memcmp(&kind, &GUID_RtgGeometry, sizeof(GUID)), 0);
  EXPECT_STREQ(name.c_str(), "geometry");
  if (pGraph != nullptr) pGraph->Release();
  pSet->Release();
  pOne->Release();

  // The leading number of a node is its depth: A and C are at 0, and B at 1 goes under the A
  // before it. Two nodes at depth 0 need a common parent, which is the group named "root". The
  // count after H covers all three nodes.
  XInteriorNode* pTwo = Load(std::string("HIERARCHY_LIST H 3\n") + kNodeA +
                             "1 t B\nrPiv: 0 0 0\n0 t C\nrPiv: 0 0 0\nEND_HIERARCHY_LIST\n");
  ASSERT_NE(pTwo, nullptr);
  EXPECT_STREQ(pTwo->m_Name.c_str(), "root");
  ASSERT_EQ(ChildCount(pTwo), 2u);
  EXPECT_STREQ(static_cast<XNode*>(Child(pTwo, 0))->m_Name.c_str(), "A");
  EXPECT_STREQ(static_cast<XNode*>(Child(pTwo, 1))->m_Name.c_str(), "C");
  ASSERT_EQ(ChildCount(Child(pTwo, 0)), 1u);
  EXPECT_STREQ(static_cast<XNode*>(Child(Child(pTwo, 0), 0))->m_Name.c_str(), "B");
  pTwo->Release();
}

TEST(XRtgLoaderTest, TheDecompositionOptionChoosesTheLineThatEndsANodeBlock) {
  // Off: the block ends at "rPiv:", so the "ltm" lines after it are not
  // part of it and the next line must be a node or the list's end.
  const std::string strBlock =
      "0 t A\ntran: 1 2 3\nrPiv: 1 2 3\nltm0: 1 0 0 0\nltm1: 0 1 0 0\nltm2: 0 0 1 0\nltm3: 1 2 3 1\n"
      "END_HIERARCHY_LIST\n";
  EXPECT_EQ(Error("HIERARCHY_LIST H 1\n" + strBlock), "RTG File(5) : Exception: Parse error\n");
  // With the option on, the same block runs through "ltm3:". The translation and the pivot are
  // equal, so the core is a plain XTransform, and the fourth matrix row holds the 1 2 3 of
  // "ltm3:".
  XInteriorNode* pRoot = Load("OUTPUT_DECOMP on\nHIERARCHY_LIST H 1\n" + strBlock);
  ASSERT_NE(pRoot, nullptr);
  auto* pCore = static_cast<XGroup*>(pRoot)->m_pCore;
  ASSERT_NE(pCore, nullptr);
  ASSERT_EQ(pCore->GetClass(), &XTransform::c_class);
  EXPECT_EQ(static_cast<XTransform*>(pCore)->m_Matrix.m41, 1.0f);
  EXPECT_EQ(static_cast<XTransform*>(pCore)->m_Matrix.m43, 3.0f);
  pRoot->Release();
}

// The core depends on the values of the node record. Neutral translation, rotation and scale give
// none, even with a pivot of 5 5 5. Otherwise a pivot equal to the translation gives an
// XTransform, and one that differs gives an XPivotTransform. A block may leave out lines: the last
// two cases have no "tran:" and count as untranslated.
TEST(XRtgLoaderTest, TransformsFollowTheNodeRecord) {
  struct Case {
    const char* pszBlock;
    const QebClass* pCore;  // null: no core
  };
  const Case kCases[] = {
      {"tran: 0 0 0\nrot: 0 0 0\nscal: 1 1 1\nrPiv: 5 5 5\n", nullptr},
      {"tran: 1 2 3\nrPiv: 1 2 3\n", &XTransform::c_class},
      {"tran: 1 2 3\nrPiv: 4 4 4\n", &XPivotTransform::c_class},
      {"rot: 90 0 0\nrPiv: 0 0 0\n", &XTransform::c_class},
      {"scal: 2 2 2\nrPiv: 0 0 0\n", &XTransform::c_class},
  };
  for (const Case& c : kCases) {
    XInteriorNode* pRoot = Load(std::string("HIERARCHY_LIST H 1\n0 t A\n") + c.pszBlock + "END_HIERARCHY_LIST\n");
    ASSERT_NE(pRoot, nullptr) << c.pszBlock;
    XCore* pCore = static_cast<XGroup*>(pRoot)->m_pCore;
    if (c.pCore == nullptr) {
      EXPECT_EQ(pCore, nullptr) << c.pszBlock;
    } else {
      ASSERT_NE(pCore, nullptr) << c.pszBlock;
      EXPECT_EQ(pCore->GetClass(), c.pCore) << c.pszBlock;
    }
    if (c.pCore == &XPivotTransform::c_class) {
      // The stored pivot is relative to the translation: 4 4 4 less 1 2 3 is 3 2 1. Three
      // different results show that no axis is swapped.
      const XCoord3f pivot = static_cast<XPivotTransform*>(pCore)->m_RotatePivot;
      EXPECT_EQ(pivot.x, 3.0f);
      EXPECT_EQ(pivot.y, 2.0f);
      EXPECT_EQ(pivot.z, 1.0f);
    }
    if (std::strncmp(c.pszBlock, "rot:", 4) == 0) {
      // The file gives degrees and the transform holds radians, so 90 becomes half of pi.
      EXPECT_EQ(static_cast<XTransform*>(pCore)->m_Rotate.x, 1.5707964f);
      // No "ltm" rows: the matrix is the rotation's.
      EXPECT_NEAR(static_cast<XTransform*>(pCore)->m_Matrix.m23, 1.0f, 1e-6f);
    }
    pRoot->Release();
  }
}

// An opaque material leaves its shader without attributes. A transparent one gets a blend mode and
// then a disabled depth write. Glass blends by source alpha, while NeonTubeFloor gets one and one,
// which adds its colour to what is behind it.
TEST(XRtgLoaderTest, MaterialsGiveShadersTheirBlending) {
  struct Case {
    const char* pszMaterial;
    float fTransparency;
    int iSourceFactor;  // -1: no attributes
    int iDestFactor;
  };
  const Case kCases[] = {
      {"Plain", 0.0f, -1, -1},
      {"Glass", 0.5f, kBlendFactorSrcAlpha, kBlendFactorOneMinusSrcAlpha},
      {"NeonTubeFloor", 0.25f, kBlendFactorOne, kBlendFactorOne},
  };
  for (const Case& c : kCases) {
    // The order of the text matters: the object at the end refers to material 0 and to node A, so
    // both lists have to come before it.
    const std::string strText = std::string("MATERIAL_LIST 1\nMATERIAL 0\nNAME ") + c.pszMaterial +
                                "\nDIFFUSE 1 0 0\nTRANSPARENCY " + std::to_string(c.fTransparency) +
                                "\nEND_MATERIAL_LIST\nHIERARCHY_LIST H 1\n" + kNodeA + "END_HIERARCHY_LIST\n" +
                                Triangle("A", 0);
    XInteriorNode* pRoot = Load(strText);
    ASSERT_NE(pRoot, nullptr) << c.pszMaterial;
    // The object is attached to the node it names, so its shape is the single child of A.
    ASSERT_EQ(ChildCount(pRoot), 1u);
    auto* pShape = static_cast<XShape*>(Child(pRoot, 0));
    ASSERT_EQ(pShape->GetClass(), &XShape::c_class);
    auto* pShader = static_cast<XSimpleShader*>(pShape->m_pShader);
    ASSERT_NE(pShader, nullptr);
    EXPECT_STREQ(pShader->m_Name.c_str(), c.pszMaterial);
    ASSERT_NE(pShape->m_pGeometry, nullptr);
    EXPECT_EQ(pShape->m_pGeometry->GetClass(), &XIndexedTriangleSet::c_class);
    // The count is checked before the entries are read by position below: blending is entry 0 and
    // depth writing entry 1.
    const uint32_t uAttributes = XSListCount(pShader->m_Attributes);
    if (c.iSourceFactor < 0) {
      EXPECT_EQ(uAttributes, 0u);
    } else {
      ASSERT_EQ(uAttributes, 2u) << c.pszMaterial;
      auto* pBlend = static_cast<XBlendModeGL*>(XSListEntry(pShader->m_Attributes, 0));
      ASSERT_EQ(pBlend->GetClass(), &XBlendModeGL::c_class);
      EXPECT_EQ(pBlend->m_SourceFactor, c.iSourceFactor);
      EXPECT_EQ(pBlend->m_DestFactor, c.iDestFactor);
      // A see-through surface that wrote depth would hide whatever is drawn later behind it.
      auto* pDepth = static_cast<XZBufferWriteEnable*>(XSListEntry(pShader->m_Attributes, 1));
      ASSERT_EQ(pDepth->GetClass(), &XZBufferWriteEnable::c_class);
      EXPECT_EQ(pDepth->m_Enable, 0);
      // The corner colours carry the opacity in their alpha.
      auto* pSet = static_cast<XGeoSet*>(pShape->m_pGeometry);
      const auto colours = auxtest::Read<XColor4f>(static_cast<XColor4fSet*>(pSet->m_pColorSet)->m_Color);
      ASSERT_FALSE(colours.empty());
      // Triangle writes an alpha of 255, so the value seen here comes from the material: a
      // transparency of 0.25 gives 0.75.
      EXPECT_FLOAT_EQ(colours[0].a, 1.0f - c.fTransparency);
    }
    pRoot->Release();
  }
}

// Load passes null as the loader's second argument, and the texture then arrives as an
// XExternalReference that carries a name in place of an image.
TEST(XRtgLoaderTest, ATextureFileBecomesANamedReferenceUnlessResolved) {
  const std::string strText =
      "MATERIAL_LIST 1\nMATERIAL 0\nNAME M\nFILENAME color file C:\\maps\\stone.tga\nEND_MATERIAL_LIST\n"
      "HIERARCHY_LIST H 1\n" + std::string(kNodeA) + "END_HIERARCHY_LIST\n" + Triangle("A", 0);
  XInteriorNode* pRoot = Load(strText);
  ASSERT_NE(pRoot, nullptr);
  auto* pShader = static_cast<XSimpleShader*>(static_cast<XShape*>(Child(pRoot, 0))->m_pShader);
  ASSERT_EQ(XSListCount(pShader->m_TextureStages), 1u);
  auto* pMap = static_cast<XOglTextureMap*>(XSListEntry(pShader->m_TextureStages, 0));
  // Modulate multiplies the texture with the surface colour, so vertex and material colours still
  // show.
  EXPECT_EQ(pMap->m_Blend, kOglBlendModulate);
  XContainer* pTexture = XSAuxGetTexture(pMap);
  ASSERT_NE(pTexture, nullptr);
  ASSERT_EQ(pTexture->GetClass(), &XExternalReference::c_class);
  // The folder part is cut off at the last backslash: C:\maps\stone.tga becomes stone.tga.
  EXPECT_STREQ(static_cast<XExternalReference*>(pTexture)->m_ResourceName.c_str(), "stone.tga");
  pRoot->Release();
  EXPECT_EQ(Error("MATERIAL_LIST 1\nMATERIAL 0\nFILENAME colour file x.tga\n"),
            "RTG File(3) : Exception: Parse error! Expected 'color'.\n");
  EXPECT_EQ(Error("MATERIAL_LIST 1\nMATERIAL 0\nFILENAME color fil x.tga\n"),
            "RTG File(3) : Exception: Parse error! Expected 'file'.\n");
}

TEST(XRtgLoaderTest, VertexColoursAreDroppedOnlyWhenOpaqueAndAllCornersClear) {
  // The values lie on both sides of the limit: 2/255 is about 0.0078 and 3/255 about 0.0118.
  // Triangle gives all three corners the same alpha, so each pass is either wholly clear or wholly
  // not.
  for (const int iAlpha : {0, 2, 3, 255}) {
    const std::string strText = std::string("MATERIAL_LIST 1\nMATERIAL 0\nEND_MATERIAL_LIST\nHIERARCHY_LIST H 1\n") +
                                kNodeA + "END_HIERARCHY_LIST\n" + Triangle("A", 0, iAlpha);
    XInteriorNode* pRoot = Load(strText);
    ASSERT_NE(pRoot, nullptr);
    auto* pSet = static_cast<XGeoSet*>(static_cast<XShape*>(Child(pRoot, 0))->m_pGeometry);
    const auto colours = auxtest::Read<XColor4f>(static_cast<XColor4fSet*>(pSet->m_pColorSet)->m_Color);
    ASSERT_FALSE(colours.empty());
    // 2/255 is at most 0.01 and is taken for "no colour"; 3/255 is not.
    const bool bDropped = iAlpha <= 2;
    // A dropped colour reads as opaque white, 1 in each channel. A kept one is the byte divided by
    // 255, compared exactly, so the loader has to divide in the same way.
    EXPECT_EQ(colours[0].g, bDropped ? 1.0f : 128.0f / 255.0f) << iAlpha;
    EXPECT_EQ(colours[0].a, bDropped ? 1.0f : static_cast<float>(iAlpha) / 255.0f) << iAlpha;
    pRoot->Release();
  }
}

// Each expected text pins the message as well as the line counter, so the line counts of the two
// shared pieces below matter. Adding a line to either moves the numbers of the cases built on it.
TEST(XRtgLoaderTest, BadTextGivesTheMessageAndLineOfItsFault) {
  const std::string strHead = std::string("MATERIAL_LIST 1\nMATERIAL 0\nEND_MATERIAL_LIST\nHIERARCHY_LIST H 1\n") +
                              kNodeA + "END_HIERARCHY_LIST\n";  // 10 lines
  const std::string strObject = "OBJECT_START A v3 n2 t0 p1\nUSES_MATERIAL 0\nVERTEX\n0 0 0 0\n1 1 0 0\n2 0 1 0\n"
                                "NORMAL\n0 0 0 1\n1 0 0 1\nCOLOR\n0 1 1 1 255\n1 1 1 1 255\n2 1 1 1 255\nPOLYGON\n";
  struct Case {
    const char* pszWhat;
    std::string strText;
    const char* pszExpected;
  };
  const Case kCases[] = {
      {"unknown keyword on line 12", "\n\n\n\n\n\n\n\n\n\n\nBOGUS 1\n", "RTG File(12) : Exception: Parse error\n"},
      {"three vertices, two normals", strHead + strObject + "0 v 0 1 2 n 0 1\nOBJECT_END\n",
       "RTG File(25) : Exception: Vertex count mismatch!\n"},
      {"unknown node", strHead + "\nOBJECT_START Nowhere v3 n0 t0 p1\n",
       "RTG File(12) : Exception: Parse error : no such node name\n"},
      {"object before any hierarchy", "OBJECT_START A v3\n", "RTG File(1) : Exception: Parse error : no such node name\n"},
      {"hierarchy marker", "HIERARCHY_LIST X 1\n", "RTG File(1) : Exception: Hierarchy parse error.\n"},
      {"a node two levels down", "HIERARCHY_LIST H 1\n2 t A\n", "RTG File(2) : Exception: Hierarchy parse error.\n"},
      {"material line before MATERIAL", "MATERIAL_LIST 1\nNAME x\n", "RTG File(2) : Exception: Parse error!\n"},
      {"material index past 65535", "MATERIAL_LIST 1\nMATERIAL 65536\n", "RTG File(2) : Exception: Parse error!\n"},
      {"unknown material keyword", "MATERIAL_LIST 1\nMATERIAL 0\nGLOW 1\n", "RTG File(3) : Exception: Parse error!\n"},
      {"ltm row 4", "OUTPUT_DECOMP on\nHIERARCHY_LIST H 1\n0 t A\nltm4: 1 0 0 0\n",
       "RTG File(4) : Exception: Parse error\n"},
      {"missing number", "HIERARCHY_LIST H 1\n0 t A\ntran: 1 2\n", "RTG File(3) : Exception: Parse error\n"},
      {"vertex index past the count", strHead + "OBJECT_START A v1 n0 t0 p0\nVERTEX\n1 0 0 0\n",
       "RTG File(13) : Exception: Parse error\n"},
      {"polygon vertex past the count", strHead + strObject + "0 v 0 1 3\nOBJECT_END\n",
       "RTG File(25) : Exception: Parse error\n"},
      {"corners without colours", strHead + strObject + "0 v 0 1 2 0\nOBJECT_END\n",
       "RTG File(25) : Exception: Parse error\n"},
      {"number before v", strHead + strObject + "0 1 v 0 1 2\nOBJECT_END\n", "RTG File(25) : Exception: Parse error\n"},
      {"truncated polygon block", strHead + strObject, "RTG File(24) : Exception: Parse error\n"},
      {"a million claimed vertices", strHead + "OBJECT_START A v1000000 n0 t0 p0\n",
       "RTG File(11) : Exception: Parse error\n"},
      {"empty file", "", "RTG File(0) : Exception: Parse error\n"},
  };
  // Comparing with a std::string on the left compares the characters and not the pointers.
  for (const Case& c : kCases) EXPECT_EQ(Error(c.strText), c.pszExpected) << c.pszWhat;

  std::string strCorners = strHead + "OBJECT_START A v3 n0 t0 p1\nUSES_MATERIAL 0\nVERTEX\n0 0 0 0\n1 1 0 0\n2 0 1 0\nCOLOR\n";
  // With 300 colours, 129 corners can't run out of them, so the failure is left to the length of
  // the line.
  for (int i = 0; i < 300; ++i) strCorners += std::to_string(i) + " 1 1 1 255\n";
  strCorners += "POLYGON\n0 v";
  // Each corner adds two characters to the three of "0 v", making 261 in all. The indices stay
  // within 0 to 2 so that they are no fault themselves. The second piece of the line counts as a
  // line too, hence 320 below.
  for (int i = 0; i < 129; ++i) strCorners += " " + std::to_string(i % 3);
  // 129 corners do not fit in a line's 255 bytes: the line is read in
  // pieces, and the piece after the first is no polygon line.
  EXPECT_EQ(Error(strCorners + "\nOBJECT_END\n"), "RTG File(320) : Exception: Parse error\n");
}

TEST(XRtgLoaderTest, ASecondLoadOfOneLoaderBuildsAGraphOfItsOwn) {
  auxtest::StartTools();
  // One loader serves both passes, so anything it kept from the first hierarchy would show in the
  // second root.
  QebPtr<XRtgLoader> pLoader = static_cast<XRtgLoader*>(static_cast<IXRtgLoader*>(XRtgLoader::c_class.CreateInstance()));
  XContainer* apRoots[2] = {};
  // The loop variable is a reference to the pointer, so the assignment at the end of the body
  // fills the array.
  for (XContainer*& pRoot : apRoots) {
    const std::string strText = std::string("HIERARCHY_LIST H 1\n") + kNodeA + "END_HIERARCHY_LIST\n";
    QebPtr<IXMemoryMappedStream> pStream;
    pStream.Attach(QebCreateMemoryStream(strText.data(), static_cast<uint32_t>(strText.size())));
    IXGraphSet* pSet = nullptr;
    ASSERT_EQ(pLoader->Load(pStream, nullptr, &pSet), S_OK);
    IXUnknown* pGraph = nullptr;
    // The root's own reference lets it live on after the set is released, and both roots are held
    // together for the comparison below.
    pSet->GetGraphOfType(&GUID_RtgGeometry, 0, &pGraph);
    pSet->Release();
    ASSERT_NE(pGraph, nullptr);
    pRoot = XContainerFromUnknown(pGraph);
  }
  // Both roots are still alive here, so different addresses mean different objects.
  EXPECT_NE(apRoots[0], apRoots[1]);
  for (XContainer* pRoot : apRoots) {
    EXPECT_STREQ(static_cast<XNode*>(pRoot)->m_Name.c_str(), "A");
    EXPECT_EQ(ChildCount(pRoot), 0u) << "the second file's node is no child of the first's";
    pRoot->Release();
  }
}

TEST(XRtgLoaderTest, TheGravestoneOfTheDataFolderCountsItsTriangles) {
  // A stone on a plinth: two boxes of 12 and 16 triangles.
  std::string strText;
  {
    const char* pszSource = std::getenv("QEB_SOURCE_DIR");
    ASSERT_NE(pszSource, nullptr) << "run through ctest, which names the source folder";
    // Binary mode hands the loader the bytes as they are on disk, with no translation of line
    // ends.
    FILE* pFile = std::fopen((std::string(pszSource) + "/data/Models/Gravestone.rtg").c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    char aBuffer[4096];
    // Reads blocks of up to 4096 bytes and appends just the n bytes that arrived; a count of 0
    // ends the loop.
    for (size_t n; (n = std::fread(aBuffer, 1, sizeof(aBuffer), pFile)) > 0;) strText.append(aBuffer, n);
    std::fclose(pFile);
  }
  XInteriorNode* pRoot = Load(strText);
  ASSERT_NE(pRoot, nullptr);
  XCountAction* pCount = auxtest::NewAction<XCountAction>();
  pCount->Apply(pRoot);
  // The 28 is the 12 and 16 triangles of the two boxes, summed by the action over the whole graph.
  EXPECT_EQ(pCount->GetTriangleCount(), 28);
  pCount->Release();
  pRoot->Release();
}

}  // namespace
