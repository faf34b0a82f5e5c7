// The shader program library: a file whose root is a library becomes the
// manager's; a second one adds the entries the first lacks; programs are
// found by index and by name (with the compile-information modes).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSUnit.h"
#include "tests/support/SceneLibraryStart.h"

namespace {

void XGrmShaderLibraryStart() { StartSceneLibraryOnce(); }

template <class T>
T* XGrmShaderLibraryNew() {
  XGrmShaderLibraryStart();
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

// A library of named entries, each with a vertex program carrying the info
// flags given.
XShaderProgLibraryFolder* XGrmShaderLibraryMake(std::initializer_list<std::pair<const char*, uint32_t>> entries) {
  auto* pFolder = XGrmShaderLibraryNew<XShaderProgLibraryFolder>();
  const auto uOffset = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&pFolder->m_ProgLibrary) -
                                             reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(pFolder)));
  for (auto [pszName, uInfo] : entries) {
    auto* pEntry = XGrmShaderLibraryNew<XShaderProgLibraryReference>();
    pEntry->m_Name = pszName;
    auto* pProg = XGrmShaderLibraryNew<XPsVertProg>();
    pProg->m_InfoFlags = uInfo;
    pProg->m_SrcFileName = pszName;
    pEntry->m_Prog = pProg;  // the entry takes the reference
    XMFImpl::AppendInterface(pFolder, uOffset, static_cast<IXSerializable*>(pEntry));
    pEntry->Release();
  }
  return pFolder;
}

bool XGrmShaderLibrarySave(const char* pszPath, XContainer* pRoot) {
  XFile file;
  if (FAILED(file.Open(pszPath, kOpen_Write))) return false;
  QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
  pWriter->SetStream(file.GetStream());
  const HRESULT hr = pWriter->WriteObject(static_cast<IXSerializable*>(pRoot), "root");
  pWriter->SetStream(nullptr);
  file.Close();
  return SUCCEEDED(hr);
}

const char* XGrmShaderLibrarySource(IXUnknown* pProg) {
  return pProg ? static_cast<XPsProg*>(XContainerFromUnknown(pProg))->m_SrcFileName.c_str() : "(null)";
}

TEST(XGrmShaderLibraryTest, LibrariesLoadInOrderAndMergeByName) {
  const char* const kFirst = "XGrmShaderLibraryTest.first.qeb";
  const char* const kSecond = "XGrmShaderLibraryTest.second.qeb";
  const char* const kGroup = "XGrmShaderLibraryTest.group.qeb";
  XShaderProgLibraryFolder* pFirst = XGrmShaderLibraryMake({{"Basic.Vert", 0}, {"Water.Vert", 0x04}, {"Water.Frag", 0x02}});
  XShaderProgLibraryFolder* pSecond = XGrmShaderLibraryMake({{"Water.Vert", 0}, {"Sky.Vert", 0}});
  auto* pGroup = XGrmShaderLibraryNew<XGroup>();
  ASSERT_TRUE(XGrmShaderLibrarySave(kFirst, pFirst));
  ASSERT_TRUE(XGrmShaderLibrarySave(kSecond, pSecond));
  ASSERT_TRUE(XGrmShaderLibrarySave(kGroup, pGroup));
  pFirst->Release();
  pSecond->Release();
  pGroup->Release();

  QebPtr<XGraphicalResourceManager> pGrm = new XGraphicalResourceManager;
  EXPECT_EQ(pGrm->GetShaderProgramCount(), 0u);
  EXPECT_EQ(pGrm->GetShaderProgram(0), nullptr);  // no library: null, nothing reported
  EXPECT_STREQ(pGrm->GetShaderProgramName(0), "");
  EXPECT_EQ(pGrm->LoadShaderLibrary(kGroup), E_NOTIMPL);  // not a library
  EXPECT_EQ(pGrm->GetShaderLibrary(), nullptr);

  ASSERT_EQ(pGrm->LoadShaderLibrary(kFirst), S_OK);
  ASSERT_NE(pGrm->GetShaderLibrary(), nullptr);
  ASSERT_EQ(pGrm->GetShaderProgramCount(), 3u);
  EXPECT_STREQ(pGrm->GetShaderProgramName(1), "Water.Vert");
  EXPECT_STREQ(XGrmShaderLibrarySource(pGrm->GetShaderProgram(2)), "Water.Frag");
  EXPECT_STREQ(XGrmShaderLibrarySource(pGrm->FindShaderProgram("Water.Vert")), "Water.Vert");
  EXPECT_NE(pGrm->FindShaderProgram("Water.Vert", 1), nullptr);  // info bit 0x04
  EXPECT_EQ(pGrm->FindShaderProgram("Water.Vert", 2), nullptr);
  EXPECT_NE(pGrm->FindShaderProgram("Water.Frag", 2), nullptr);  // info bit 0x02
  EXPECT_EQ(pGrm->FindShaderProgram("water.vert"), nullptr);     // case-sensitive
  {
    QebAssertCapture asserts;
    EXPECT_EQ(pGrm->GetShaderProgram(3), nullptr);
    EXPECT_STREQ(pGrm->GetShaderProgramName(3), "");
    EXPECT_EQ(asserts.Count(), 2u);  // "uProgIndex < uNumShaderProgs"
  }

  // The second library adds only the entry the first lacks.
  IXUnknown* pKept = pGrm->FindShaderProgram("Water.Vert");
  ASSERT_EQ(pGrm->LoadShaderLibrary(kSecond), S_OK);
  ASSERT_EQ(pGrm->GetShaderProgramCount(), 4u);
  EXPECT_STREQ(pGrm->GetShaderProgramName(3), "Sky.Vert");
  EXPECT_EQ(pGrm->FindShaderProgram("Water.Vert"), pKept);

  EXPECT_EQ(pGrm->ReleaseResources(), 0);
  EXPECT_EQ(pGrm->GetShaderProgramCount(), 0u);
  for (const char* p : {kFirst, kSecond, kGroup}) std::remove(p);
}

// A skinned program for a bone count the library lacks is cloned from the
// first entry of its stem, once; the source stays as it was.
TEST(XGrmShaderLibraryTest, SkinnedVariantsAreDerivedForANewBoneCountOnce) {
  const char* const kPath = "XGrmShaderLibraryTest.skinned.qeb";
  XShaderProgLibraryFolder* pLibrary = XGrmShaderLibraryMake({{"Basic.Vert", 0}, {"Plain.Skinned.02", 0}});
  auto* pEntry = XGrmShaderLibraryNew<XShaderProgLibraryReference>();
  pEntry->m_Name = "Water.Skinned.04";
  auto* pSkinned = XGrmShaderLibraryNew<XPsSkinnedVertProg>();
  pSkinned->m_BoneCount = 4;
  pSkinned->m_SrcFileName = "water_skinned.glsl";
  pEntry->m_Prog = pSkinned;
  XMFImpl::AppendInterface(pLibrary, static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&pLibrary->m_ProgLibrary) -
                                                           reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(pLibrary))),
                           static_cast<IXSerializable*>(pEntry));
  pEntry->Release();
  ASSERT_TRUE(XGrmShaderLibrarySave(kPath, pLibrary));
  pLibrary->Release();

  QebPtr<XGraphicalResourceManager> pGrm = new XGraphicalResourceManager;
  ASSERT_EQ(pGrm->LoadShaderLibrary(kPath), S_OK);
  IXUnknown* pMade = pGrm->FindShaderProgram("Water.Skinned.16");
  ASSERT_NE(pMade, nullptr);
  auto* pProg = static_cast<XPsSkinnedVertProg*>(XContainerFromUnknown(pMade));
  ASSERT_EQ(pProg->GetClass(), &XPsSkinnedVertProg::c_class);
  EXPECT_EQ(pProg->m_BoneCount, 16);
  EXPECT_STREQ(pProg->m_SrcFileName.c_str(), "water_skinned.glsl");
  EXPECT_TRUE(pProg->IsChanged());
  ASSERT_EQ(pGrm->GetShaderProgramCount(), 4u);
  EXPECT_STREQ(pGrm->GetShaderProgramName(3), "Water.Skinned.16");
  auto* pSource = static_cast<XPsSkinnedVertProg*>(XContainerFromUnknown(pGrm->FindShaderProgram("Water.Skinned.04")));
  EXPECT_EQ(pSource->m_BoneCount, 4);
  EXPECT_EQ(pGrm->FindShaderProgram("Water.Skinned.16"), pMade);  // found, not cloned again
  EXPECT_EQ(pGrm->GetShaderProgramCount(), 4u);
  EXPECT_EQ(pGrm->FindShaderProgram("Fire.Skinned.16"), nullptr);  // no entry of the stem
  {
    // The stem's program is not a skinned vertex program: reported, nothing made.
    QebAssertCapture asserts;
    EXPECT_EQ(pGrm->FindShaderProgram("Plain.Skinned.08"), nullptr);
    EXPECT_EQ(asserts.Count(), 1u);
  }
  EXPECT_EQ(pGrm->GetShaderProgramCount(), 4u);
  std::remove(kPath);
}

// A program added under a new name gets an entry (the library is made when
// there is none); under a taken name the entry's program takes the new
// program's source as its Cg source, and live shapes forget their handles.
TEST(XGrmShaderLibraryTest, AddedProgramsAppendOrReplaceTheSourceOfTheirName) {
  QebPtr<XGraphicalResourceManager> pGrm = new XGraphicalResourceManager;
  auto* pFirst = XGrmShaderLibraryNew<XPsVertProg>();
  ASSERT_EQ(pGrm->AddShaderProgram("Water.Vert", static_cast<IXSerializable*>(pFirst)), 0);
  ASSERT_EQ(pGrm->GetShaderProgramCount(), 1u);
  EXPECT_EQ(pGrm->FindShaderProgram("Water.Vert"), static_cast<IXUnknown*>(static_cast<IXSerializable*>(pFirst)));

  // No source to take: reported, nothing changes.
  auto* pEmpty = XGrmShaderLibraryNew<XPsVertProg>();
  {
    QebAssertCapture asserts;
    EXPECT_EQ(pGrm->AddShaderProgram("Water.Vert", static_cast<IXSerializable*>(pEmpty)), E_FAIL);
    EXPECT_TRUE(asserts.HasExpression("source"));
  }

  auto* pShape = XGrmShaderLibraryNew<XPsShape>();
  pShape->m_GeometryParameterHandlesValid = 1;
  auto* pNewer = XGrmShaderLibraryNew<XPsVertProg>();
  auto* pSource = XGrmShaderLibraryNew<XPSShaderSource>();
  pSource->m_Program = "void main() {}";
  pNewer->SetShaderSource(kPsProgLanguage_Cg, pSource);
  pFirst->ClearChanged();
  ASSERT_EQ(pGrm->AddShaderProgram("Water.Vert", static_cast<IXSerializable*>(pNewer)), 0);
  EXPECT_EQ(pGrm->GetShaderProgramCount(), 1u);
  ASSERT_NE(pFirst->FindShaderSource(kPsProgLanguage_Cg), nullptr);
  EXPECT_STREQ(pFirst->FindShaderSource(kPsProgLanguage_Cg)->m_Program.c_str(), "void main() {}");
  EXPECT_NE(pFirst->FindShaderSource(kPsProgLanguage_Cg), pSource);  // a source of its own
  EXPECT_TRUE(pFirst->IsChanged());
  EXPECT_EQ(pShape->m_GeometryParameterHandlesValid, 0);

  // A source text set by name.
  EXPECT_EQ(pGrm->SetShaderProgramSource("Sky.Vert", "x"), E_FAIL);
  pFirst->ClearChanged();
  ASSERT_EQ(pGrm->SetShaderProgramSource("Water.Vert", "float4 main() : COLOR { return 1; }"), 0);
  EXPECT_STREQ(pFirst->FindShaderSource(kPsProgLanguage_Cg)->m_Program.c_str(), "float4 main() : COLOR { return 1; }");
  EXPECT_TRUE(pFirst->IsChanged());
  EXPECT_EQ(QebPtr<XGraphicalResourceManager>(new XGraphicalResourceManager)->SetShaderProgramSource("Water.Vert", "x"),
            E_FAIL);  // no library

  for (XContainer* p : std::initializer_list<XContainer*>{pFirst, pEmpty, pShape, pNewer, pSource}) p->Release();
}

}  // namespace
