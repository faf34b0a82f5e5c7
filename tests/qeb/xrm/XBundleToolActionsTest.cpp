// The bundle tool actions: collecting one bundle's nodes for one SKU,
// reloading texture images from newer source files, and replacing the
// texture of platform texture references by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xrm/XCollectBundleNodesAction.h"
#include "qeb/xrm/XReplaceImageFromSourceAction.h"
#include "qeb/xrm/XTextureReplaceAction.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "XrmBundleTestSupport.h"
#include "tests/qeb/stream/StreamTestSupport.h"
#include "tests/qeb/xsogl/TgaTestFiles.h"

namespace {

// Makes an object through its class descriptor and takes one reference, which the caller owns: it
// must be released, or handed to a parent that releases it. T has to be a container class, because
// the unknown pointer is turned into a container before the downcast.
template <class T>
T* XBundleToolsNew() {
  xrmbundletest::StartClasses();
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

// Holds one reference to a newly made action from construction to the end of the scope, so a test
// that returns early on a failed ASSERT still lets the action go. It must not be copied, since
// each copy would release the same reference.
template <class T>
struct XBundleToolsAction {
  XBundleToolsAction() {
    xrmbundletest::StartClasses();
    IXUnknown* pUnknown = T::c_class.CreateInstance();
    pUnknown->AddRef();
    p = static_cast<T*>(static_cast<IXAction*>(pUnknown));
  }
  ~XBundleToolsAction() { static_cast<IXAction*>(p)->Release(); }
  T* operator->() const { return p; }
  T* p;
};

// The flags hold one byte per SKU, and their count may be smaller than the SKU index asked for
// later, as with "e" below. The caller owns the node.
XBundleNode* XBundleToolsNode(int32_t iBundle, std::vector<uint8_t> active, const char* pszName) {
  auto* p = XBundleToolsNew<XBundleNode>();
  p->m_BundleIndex = iBundle;
  p->m_ResourceName = pszName;
  uint8_t* pFlags = XMFImpl::Resize(&p->m_ActiveFlag, static_cast<uint32_t>(active.size()), 1, XMFImpl::kDiscard);
  // An empty vector may give a null data pointer, which memcpy must not receive even for zero
  // bytes.
  if (!active.empty()) std::memcpy(pFlags, active.data(), active.size());
  return p;
}

// Hands the child over: once its own reference is dropped, the parent's list is what keeps it
// alive. Pointers such as pA stay usable only as long as the root does.
void XBundleToolsAdd(XBundleNode* pParent, XBundleNode* pChild) {
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pChild));
  pChild->Release();
}

std::vector<std::string> XBundleToolsNames(const XCollectBundleNodesAction* pAction) {
  std::vector<XBundleNode*> nodes;
  pAction->GetCollectedNodes(&nodes);
  std::vector<std::string> names;
  for (XBundleNode* p : nodes) names.push_back(p->m_ResourceName.c_str());
  return names;
}

// Asking for bundle 2 and SKU 1 leaves out "b" (flag 0 at index 1), "d" (bundle 3) and "e" (one
// flag, so index 1 lies past its end). Leaving out "e" does not end the descent: its child "f" is
// still found.
TEST(XBundleToolActionsTest, CollectingFindsTheBundlesActiveNodesDepthFirst) {
  // root > { a(2, sku 1) > { b(2, not sku 1), c(2, sku 1) }, d(3, sku 1), e(2, short flags) > { f(2, sku 1) } }
  XBundleNode* pRoot = XBundleToolsNode(2, {1, 1}, "root");
  XBundleNode* pA = XBundleToolsNode(2, {0, 1}, "a");
  XBundleToolsAdd(pA, XBundleToolsNode(2, {1, 0}, "b"));
  // Any non-zero flag byte counts as active, not just 1.
  XBundleToolsAdd(pA, XBundleToolsNode(2, {0, 7}, "c"));
  XBundleToolsAdd(pRoot, pA);
  XBundleToolsAdd(pRoot, XBundleToolsNode(3, {1, 1}, "d"));
  XBundleNode* pE = XBundleToolsNode(2, {1}, "e");
  XBundleToolsAdd(pE, XBundleToolsNode(2, {0, 1}, "f"));
  XBundleToolsAdd(pRoot, pE);

  XBundleToolsAction<XCollectBundleNodesAction> collect;
  collect->SetBundleIndex(2);
  collect->SetSkuIndex(1);
  ASSERT_EQ(collect->Apply(pRoot), S_OK);
  EXPECT_EQ(XBundleToolsNames(collect.p), (std::vector<std::string>{"root", "a", "c", "f"}));
  // A second application starts empty, whichever collect action runs it.
  ASSERT_EQ(collect->Apply(pA), S_OK);
  EXPECT_EQ(XBundleToolsNames(collect.p), (std::vector<std::string>{"a", "c"}));
  XBundleToolsAction<XCollectBundleNodesAction> other;
  other->SetBundleIndex(3);
  other->SetSkuIndex(0);
  ASSERT_EQ(other->Apply(pRoot), S_OK);
  // The result of "other" is read through "collect", so the collected list is shared by the action
  // objects. A result has to be read before another collect action is applied.
  EXPECT_EQ(XBundleToolsNames(collect.p), (std::vector<std::string>{"d"}));

  // Without a SKU nothing is collected, and each node reports it.
  XBundleToolsAction<XCollectBundleNodesAction> unset;
  unset->SetBundleIndex(2);
  QebAssertCapture capture;
  // The missing SKU is not an error of the traversal: Apply still answers S_OK, and only the
  // captured assertion tells.
  ASSERT_EQ(unset->Apply(pRoot), S_OK);
  EXPECT_TRUE(XBundleToolsNames(unset.p).empty());
  EXPECT_TRUE(capture.HasExpression("pCollectAction->m_uSkuIndex != -1"));
  pRoot->Release();
}

// The setters act in order on one object: with nothing set the path starts at "images:/", a bundle
// directory changes that, and a source directory set afterwards wins over the bundle directory.
TEST(XBundleToolActionsTest, SourcePathsFollowTheModeAndNeverLeaveTheirFolder) {
  XBundleToolsAction<XReplaceImageFromSourceAction> replace;
  EXPECT_STREQ(replace->SourcePathOf("tex/a.tga").c_str(), "images:/tex/a.tga");
  replace->SetBundleDirectory("bundles/x/");
  EXPECT_STREQ(replace->SourcePathOf("a.tga").c_str(), "bundles/x/../../..a.tga");
  replace->SetSourceDirectory("src/");
  EXPECT_STREQ(replace->SourcePathOf("a.tga").c_str(), "src/a.tga");
  // Setting the time stamp after the source directory brings the path back to "images:/", so the
  // order of the two setters matters.
  replace->SetTimeStamp(5);
  EXPECT_STREQ(replace->SourcePathOf("a.tga").c_str(), "images:/a.tga");
  // Each of these gives an empty path. "tex/../../a.tga" enters one folder and climbs two, so it
  // ends outside although it does not begin with "..".
  for (const char* pszBad : {"../a.tga", "tex/../../a.tga", "/etc/a.tga", "c:/a.tga", "\\\\host\\a.tga", ""})
    EXPECT_TRUE(replace->SourcePathOf(pszBad).IsEmpty()) << pszBad;
}

// A 1 x 1 uncompressed 24-bit TGA.
std::string XBundleToolsTga() {
  const tgatest::Bytes file = tgatest::File(tgatest::Header{}, {}, {0x10, 0x20, 0x30});
  return std::string(file.begin(), file.end());
}

// With the file's time T, a stamp of T - 1 reloads the image and a stamp of T does not, so the
// comparison is strict. A stamp of 0 reloads nothing, although every file time is greater.
TEST(XBundleToolActionsTest, ImagesAreReloadedOnlyFromStrictlyNewerSources) {
  streamtest::TempDir dir("replace_image");
  dir.Write("a.tga", XBundleToolsTga());
  const std::string folder = dir.Path() + "/";
  XFile file;
  XFileInfo info;
  ASSERT_GE(file.GetFileInfo((folder + "a.tga").c_str(), &info), 0);
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined. A
  // high half of 1 and a low half of 2 give 0x100000002.
  const uint64_t uModified = (uint64_t{info.uLastWriteHigh} << 32) | info.uLastWriteLow;
  // A time of 0 would make uModified - 1 wrap around and the first two cases the same.
  ASSERT_NE(uModified, 0u);

  auto* pMap = XBundleToolsNew<XTextureMap>();
  XImage* pOld = XBundleToolsNew<XImage>();
  pOld->m_Name = "a.tga";
  // The map takes over the test's reference to the image, so releasing the map at the end is
  // enough.
  pMap->m_Texture = pOld;
  struct Case {
    uint64_t uStamp;
    bool bReplaced;
  };
  // The replacing case comes last, because after it the map no longer shows pOld and the
  // comparison with pOld would say nothing about a further case.
  for (const Case& c : {Case{0, false}, Case{uModified, false}, Case{uModified - 1, true}}) {
    SCOPED_TRACE(c.uStamp);
    XBundleToolsAction<XReplaceImageFromSourceAction> replace;
    // The stamp is set before the directory; the other way round the path would lead to "images:/"
    // and not to the temporary folder.
    replace->SetTimeStamp(c.uStamp);
    replace->SetSourceDirectory(folder.c_str());
    ASSERT_EQ(replace->Apply(pMap), S_OK);
    EXPECT_EQ(pMap->m_Texture != pOld, c.bReplaced);
    EXPECT_EQ(replace->m_ParentTextureMap, pMap);
  }
  EXPECT_EQ(pMap->m_Texture->m_Width, 1);
  // A missing source changes nothing.
  XImage* pNow = pMap->m_Texture;
  pNow->m_Name = "missing.tga";
  XBundleToolsAction<XReplaceImageFromSourceAction> replace;
  // A stamp of 1 is older than the file's real time, so only the missing file can keep the image
  // in place here.
  replace->SetTimeStamp(1);
  replace->SetSourceDirectory(folder.c_str());
  ASSERT_EQ(replace->Apply(pMap), S_OK);
  EXPECT_EQ(pMap->m_Texture, pNow);
  pMap->Release();
}

// On a match the action puts a new map in the reference and does not alter the old one, which
// other references may share. A reference of another name is left alone and answers S_OK.
TEST(XBundleToolActionsTest, TextureReplacementSwapsMapsOfTheNameOnly) {
  XImage* pOldImage = XBundleToolsNew<XImage>();
  pOldImage->m_Width = pOldImage->m_Height = 8;
  pOldImage->m_Format = XImage::kImageFormat_R8G8B8;
  pOldImage->m_MipLevels = 4;
  auto* pOldMap = XBundleToolsNew<XOglTextureMap>();
  pOldMap->m_Texture = pOldImage;
  // The handle and the address mode are marks to tell the two maps apart: the new map must take
  // over the mode but start with handle 0.
  pOldMap->m_ApiHandle = 99;
  pOldMap->m_AddressModeS = kAddressModeClamp;
  auto* pRef = XBundleToolsNew<XPsTextureReference>();
  pRef->m_PsParameterName = "Diffuse";
  pRef->m_TextureMap = pOldMap;
  // With the two AddRef calls the old map has one reference for each texture reference and one for
  // the test, so it can still be examined after pRef has let it go.
  pOldMap->AddRef();
  auto* pOtherRef = XBundleToolsNew<XPsTextureReference>();
  pOtherRef->m_PsParameterName = "Normal";
  pOtherRef->m_TextureMap = pOldMap;
  pOldMap->AddRef();

  XImage* pNewImage = XBundleToolsNew<XImage>();
  pNewImage->m_Width = pNewImage->m_Height = 16;
  pNewImage->m_Format = XImage::kImageFormat_R8G8B8;
  ASSERT_TRUE(pNewImage->AllocateLevels(true));
  XBundleToolsAction<XTextureReplaceAction> replace;
  replace->SetTextureName("Diffuse");
  replace->SetReplacement(pNewImage);
  EXPECT_EQ(replace->Apply(pOtherRef), S_OK);
  EXPECT_EQ(pOtherRef->m_TextureMap, pOldMap);
  ASSERT_EQ(replace->Apply(pRef), S_OK);
  ASSERT_NE(pRef->m_TextureMap, pOldMap);
  auto* pNewMap = static_cast<XOglTextureMap*>(pRef->m_TextureMap);
  EXPECT_EQ(pNewMap->GetClass(), &XOglTextureMap::c_class);
  EXPECT_EQ(pNewMap->m_ApiHandle, 0u);
  EXPECT_EQ(pNewMap->m_AddressModeS, kAddressModeClamp);
  EXPECT_EQ(pNewMap->m_Texture, pNewImage);
  // The old image had levels: the customise action gave the new one its own.
  EXPECT_EQ(pNewImage->m_MipLevels, 5);
  EXPECT_EQ(pOldMap->m_Texture, pOldImage);

  // A matching reference whose map is not an OpenGL map, or has no image.
  auto* pPlainMap = XBundleToolsNew<XTextureMap>();
  pPlainMap->m_Texture = XBundleToolsNew<XImage>();
  auto* pBadRef = XBundleToolsNew<XPsTextureReference>();
  pBadRef->m_PsParameterName = "Diffuse";
  pBadRef->m_TextureMap = pPlainMap;
  EXPECT_EQ(replace->Apply(pBadRef), E_FAIL);
  auto* pEmptyMap = XBundleToolsNew<XOglTextureMap>();
  // The plain map's count goes from 1 to 2 here, back to 1 when the reference lets it go, and to 0
  // with the test's own release after the swap.
  pPlainMap->AddRef();
  pBadRef->m_TextureMap->Release();
  pBadRef->m_TextureMap = pEmptyMap;
  pPlainMap->Release();
  EXPECT_EQ(replace->Apply(pBadRef), E_FAIL);
  // Only objects the test still holds itself are released; the old image and the empty map go with
  // their owners.
  for (XContainer* p : std::initializer_list<XContainer*>{pRef, pOtherRef, pBadRef, pOldMap, pNewImage}) p->Release();
}

}  // namespace
