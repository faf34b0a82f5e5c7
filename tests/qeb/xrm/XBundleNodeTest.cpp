// The bundler's node classes: object file names by kind, render flags by
// kind, and their stream forms (fields added in later versions read only
// from streams that have them; obsolete and run-time fields never written).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XBundleNode.h"
#include "XrmBundleTestSupport.h"

namespace {

using namespace xrmbundletest;

// The tests create bundle nodes through their class records, write them to memory with WriteRoot
// and read them back to compare fields. Both template helpers cast to T without a check, so T must
// be the class that was made or written. The older stream form is produced by editing written
// bytes: the version is lowered first, then the fields that version lacks are cut out. The two
// edits must match, or the reader would look for fields in the wrong place.
template <class T>
QebPtr<T> XBundleNodeTestNew() {
  StartClasses();
  IXUnknown* p = T::c_class.CreateInstance();
  QebPtr<T> pOut = static_cast<T*>(XContainerFromUnknown(p));
  return pOut;
}

// Returns an empty pointer when the load fails or gives no root, so callers test the result first.
// Unlike the creating helper it does not start the classes itself.
template <class T>
QebPtr<T> XBundleNodeTestRead(const std::vector<uint8_t>& bytes) {
  IXUnknown* pRoot = nullptr;
  if (FAILED(QebLoadObjectFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), &pRoot)) || !pRoot)
    return QebPtr<T>();
  // The smart pointer takes its reference before the loader's one is released; in the other order
  // the object could be gone before it is returned.
  QebPtr<T> pOut = static_cast<T*>(XContainerFromUnknown(pRoot));
  pRoot->Release();
  return pOut;
}

// Sets the version byte of the class's TYPE entry, as an older bundler would
// have written it.
bool XBundleNodeTestPatchVersion(std::vector<uint8_t>& file, const char* pszClass, uint8_t uVersion) {
  // The terminating zero is compared too, so "XBundleNode" does not match a longer class name that
  // begins with it.
  const size_t uNameSize = std::strlen(pszClass) + 1;
  bool bPatched = false;
  // An entry is taken to span 64 bytes, with the tag at 0, the version at 4 and the name at 32.
  // The bound keeps the reads inside the file for names of up to 31 characters, and a file under
  // 64 bytes simply gives false. The scan goes on after a match, so every matching entry is
  // patched.
  for (size_t i = 0; i + 64 <= file.size(); ++i)
    if (std::memcmp(&file[i], "TYPE", 4) == 0 && std::memcmp(&file[i + 32], pszClass, uNameSize) == 0) {
      file[i + 4] = uVersion;
      bPatched = true;
    }
  return bPatched;
}

TEST(XBundleNodeTest, ObjectFileNamesFollowTheKind) {
  auto pBitmap = XBundleNodeTestNew<XBundleBitmapResource>();
  auto pMesh = XBundleNodeTestNew<XBundleMeshResource>();
  auto pText = XBundleNodeTestNew<XBundleTextResource>();
  auto pCustom = XBundleNodeTestNew<XBundleCustomResource>();
  auto pGeo = XBundleNodeTestNew<XBundleGeometrySetResource>();
  auto pShader = XBundleNodeTestNew<XBundleShaderLibResource>();
  auto pNull = XBundleNodeTestNew<XBundleNullResource>();
  auto pNode = XBundleNodeTestNew<XBundleNode>();
  struct Case {
    XBundleNode* pNode;
    XString* pPath;
    const char* pszPath;
    const char* pszExpected;
  };
  // The rows show one rule per kind. Bitmaps drop the folder, with either slash, and append .qeb
  // after the old extension. Meshes drop the folder and end in .qeb whether or not the path had
  // it, so an empty path gives just ".qeb". Text keeps the font's file name as it is. Geometry
  // sets and shader libraries keep the folder but with a backslash. Null resources and plain nodes
  // have no object file.
  const Case kCases[] = {
      {pBitmap.Get(), &pBitmap->m_ImagePath, "Logo.tga", "Logo.tga.qeb"},
      {pBitmap.Get(), &pBitmap->m_ImagePath, "a/b/Logo.tga", "Logo.tga.qeb"},
      {pBitmap.Get(), &pBitmap->m_ImagePath, "a\\b\\Logo.tga", "Logo.tga.qeb"},
      {pMesh.Get(), &pMesh->m_OutputGraphSetPath, "Out/Hero.qeb", "Hero.qeb"},
      {pMesh.Get(), &pMesh->m_OutputGraphSetPath, "Hero", "Hero.qeb"},
      {pMesh.Get(), &pMesh->m_OutputGraphSetPath, "", ".qeb"},
      {pText.Get(), &pText->m_FontPath, "Fonts\\Big.fnt", "Big.fnt"},
      {pCustom.Get(), &pCustom->m_ResourceName, "Fx", "Fx.qeb"},
      {pGeo.Get(), &pGeo->m_GraphSetPath, "Geo/Set.qeb", "Geo\\Set.qeb"},
      {pShader.Get(), &pShader->m_ShaderLibPath, "Lib/Sh.qeb", "Lib\\Sh.qeb"},
      {pNull.Get(), &pNull->m_ResourceName, "Anchor", ""},
      {pNode.Get(), &pNode->m_ResourceName, "Group", ""},
  };
  // Rows for the same node overwrite one field, so each name is checked before the next row is
  // applied.
  for (const Case& c : kCases) {
    *c.pPath = c.pszPath;
    EXPECT_EQ(std::string(c.pNode->GetObjectFileName().c_str()), c.pszExpected) << c.pszPath;
  }
  EXPECT_EQ(pBitmap->m_Type, kBitmapRes);
  EXPECT_EQ(pNull->m_Type, kNullRes);
  EXPECT_EQ(pNode->m_Type, kNode);
  EXPECT_EQ(std::string(pMesh->GetSourcePath().c_str()), "");
  // A mesh's source is this field, not the output path that gives its object file name.
  pMesh->m_GraphSetPath = "Src/Hero.qeb";
  EXPECT_EQ(std::string(pMesh->GetSourcePath().c_str()), "Src/Hero.qeb");
}

TEST(XBundleNodeTest, OnlyBitmapAndMeshEntriesHaveRenderFlags) {
  auto pBitmap = XBundleNodeTestNew<XBundleBitmapResource>();
  auto pMesh = XBundleNodeTestNew<XBundleMeshResource>();
  auto pText = XBundleNodeTestNew<XBundleTextResource>();
  auto pCustom = XBundleNodeTestNew<XBundleCustomResource>();
  // Every node gets both values, so a zero from text and custom entries comes from their kind and
  // not from unset fields. The two values differ to show which field was returned.
  for (XBundleNode* p : {static_cast<XBundleNode*>(pBitmap.Get()), static_cast<XBundleNode*>(pMesh.Get()),
                         static_cast<XBundleNode*>(pText.Get()), static_cast<XBundleNode*>(pCustom.Get())}) {
    p->m_BitmapRenderingFlags = 0x11;
    p->m_MeshRenderingFlags = 0x22;
  }
  EXPECT_EQ(pBitmap->GetRenderFlags(), 0x11u);
  EXPECT_EQ(pMesh->GetRenderFlags(), 0x22u);
  EXPECT_EQ(pText->GetRenderFlags(), 0u);
  EXPECT_EQ(pCustom->GetRenderFlags(), 0u);
}

TEST(XBundleNodeTest, EntriesRoundTripAndAVersionTwoNodeKeepsItsLaterFieldsAtDefaults) {
  auto pOut = XBundleNodeTestNew<XBundleCustomResource>();
  pOut->m_ResourceName = "Fx";
  pOut->m_BundleIndex = 3;
  // Each index repeats a single byte, so it looks the same in either byte order, and the four
  // together form a run that can be found in the written file.
  pOut->m_BaseInitCallbackFunctionIndex = 0x11111111;
  pOut->m_BaseInstanceInitCallbackFunctionIndex = 0x22222222;
  pOut->m_BaseInstanceDeleteCallbackFunctionIndex = 0x33333333;
  pOut->m_BaseCustomDataIndex = 0x44444444;
  pOut->m_SubstituteImagePath = "Sub.tga";
  pOut->m_InstanceDeleteCallbackFunctionIndex = 8;
  pOut->m_UniqueId = pOut.Get();  // an editor handle: written as zero
  uint8_t* pGuid = XMFImpl::Resize(&pOut->m_ItemsGuid, 2, 1, 0);
  ASSERT_NE(pGuid, nullptr);
  pGuid[0] = 0xAB;
  pGuid[1] = 0xCD;
  auto pInfo = XBundleNodeTestNew<XBundleProcessInfo>();
  pOut->SetProcessInfo(pInfo.Get());
  std::vector<uint8_t> bytes = WriteRoot(pOut.Get());
  ASSERT_FALSE(bytes.empty());

  auto pIn = XBundleNodeTestRead<XBundleCustomResource>(bytes);
  ASSERT_TRUE(pIn);
  EXPECT_EQ(std::string(pIn->m_ResourceName.c_str()), "Fx");
  EXPECT_EQ(pIn->m_BundleIndex, 3);
  EXPECT_EQ(pIn->m_BaseInstanceDeleteCallbackFunctionIndex, 0x33333333);
  EXPECT_EQ(pIn->m_InstanceDeleteCallbackFunctionIndex, 8);  // the class records the version that has it
  EXPECT_EQ(std::string(pIn->m_SubstituteImagePath.c_str()), "Sub.tga");
  EXPECT_EQ(pIn->m_UniqueId, nullptr);
  EXPECT_EQ(pIn->m_ProcessInfo, nullptr);  // run time only

  // A version-2 bundler wrote neither the four base indices nor the
  // substitute image (a one-byte string index) that follow them.
  ASSERT_TRUE(XBundleNodeTestPatchVersion(bytes, "XBundleNode", 2));
  // The four indices as they lie in the stream, 4 * 4 = 16 bytes, used to find where the newer
  // fields begin.
  const uint8_t kMarker[] = {0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22,
                             0x33, 0x33, 0x33, 0x33, 0x44, 0x44, 0x44, 0x44};
  auto it = std::search(bytes.begin(), bytes.end(), std::begin(kMarker), std::end(kMarker));
  ASSERT_NE(it, bytes.end());
  // 16 bytes of indices and the one-byte string index make 17. Removing any other number would
  // shift what is read after them.
  bytes.erase(it, it + 17);
  auto pOld = XBundleNodeTestRead<XBundleCustomResource>(bytes);
  ASSERT_TRUE(pOld);
  {
    // Fields the stream does not have keep the values set at creation, -1 for an index and empty
    // for the path.
    EXPECT_EQ(pOld->m_BaseInitCallbackFunctionIndex, -1);
    EXPECT_EQ(pOld->m_BaseInstanceInitCallbackFunctionIndex, -1);
    EXPECT_EQ(pOld->m_BaseInstanceDeleteCallbackFunctionIndex, -1);
    EXPECT_EQ(pOld->m_BaseCustomDataIndex, -1);
    EXPECT_TRUE(pOld->m_SubstituteImagePath.IsEmpty());
    // The array still has its two bytes, which shows that the rest of the node survived the cut.
    ASSERT_EQ(pOld->m_ItemsGuid->GetElementCount(), 2u);
    EXPECT_EQ(pOld->m_ItemsGuid->GetElements()[0], 0xAB);
  }
}

TEST(XBundleNodeTest, StringTablesGiveEntriesByIndex) {
  QebPtr<XBundleStringTables> pTables;
  pTables.Attach(NewStringTables({"A", "B"}, {"42"}));
  EXPECT_EQ(XBundleStringTables::Count(pTables->m_CallbackFunctions), 2u);
  EXPECT_EQ(std::string(XBundleStringTables::Entry(pTables->m_CallbackFunctions, 1).c_str()), "B");
  // Two entries have the indices 0 and 1; an index equal to the count gives an empty string
  // instead of a failure.
  EXPECT_TRUE(XBundleStringTables::Entry(pTables->m_CallbackFunctions, 2).IsEmpty());
  auto pIn = XBundleNodeTestRead<XBundleStringTables>(WriteRoot(pTables.Get()));
  ASSERT_TRUE(pIn);
  EXPECT_EQ(std::string(XBundleStringTables::Entry(pIn->m_CustomData, 0).c_str()), "42");
  // This name was not passed in above: NewStringTables puts it into each set of tables itself.
  EXPECT_EQ(std::string(XBundleStringTables::Entry(pIn->m_BundleNames, 0).c_str()), "WorldSystem");
}

}  // namespace
