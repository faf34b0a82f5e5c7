/*
 * Drives the reference-counted GPU upload of a WAD texture atlas with fake callbacks in place of a
 * renderer. Each test mounts a small archive built in memory, reaches the atlas through a picture
 * cut from it, then calls Upload and RemoveReference. The fakes write what they were asked to do
 * into g_calls, which also holds the switches that make them fail. The fixture resets that shared
 * record before each test, so handles count from 100 again every time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xwad/XWadArchive.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadTexAtlas.h"
#include "tests/qeb/xwad/WadTestSupport.h"

using namespace wadtest;

namespace {

struct Calls {
  std::vector<std::string> uploads;  // the packed file each upload read
  std::vector<uint32_t> destroyed;
  uint32_t uNextHandle = 100;
  bool bUploadFails = false;
  bool bDestroyFails = false;
  uint32_t uCleared = 0;
  uint32_t uReleased = 0;
  std::vector<std::string> debug;
} g_calls;

// Counts its own destruction and the calls that clear its handle, so a test can tell that the
// atlas took over the handle and then dropped the last reference to the object.
class FakeTexture : public QebObject<IXWadTexture, QEB::OnHeap> {
 public:
  QEB_BEGIN_INTERFACE_MAP(FakeTexture)
  QEB_INTERFACE_ENTRY(IID_IXWadTexture, IXWadTexture)
  QEB_END_INTERFACE_MAP()
  ~FakeTexture() override { ++g_calls.uReleased; }
  void ClearGpuHandle() override { ++g_calls.uCleared; }
};

// Stands in for the renderer's upload. On success it hands the caller one reference to a new
// texture, a fresh handle, a size of 512 x 256 and a format of 32.
void AtlasUpload(IXWadTexture** ppTexture, IXStream* pStream, uint32_t* puHandle, float* pfWidth, float* pfHeight,
            int32_t* piFormat, void* pRequest, XWadTexAtlas** ppAtlas) {
  EXPECT_EQ(pRequest, nullptr);
  EXPECT_NE(ppAtlas, nullptr);
  EXPECT_TRUE(pStream->QueryFlag());
  // Recorded before the failure switch is looked at, so a failed attempt counts as an upload too.
  g_calls.uploads.push_back(ReadAll(pStream));
  if (g_calls.bUploadFails) {
    *ppTexture = nullptr;
    // Leaves before a handle is taken: after one failure the next success still gets 100.
    return;
  }
  auto* pTexture = new FakeTexture;
  pTexture->AddRef();
  *ppTexture = pTexture;
  *puHandle = g_calls.uNextHandle++;
  *pfWidth = 512.0f;  // the file's own size, which slot 1 replaces by the main page's
  *pfHeight = 256.0f;
  *piFormat = 32;
}

bool AtlasDestroy(uint32_t* puHandle) {
  // Noted even when the destroy is about to report failure.
  g_calls.destroyed.push_back(*puHandle);
  return !g_calls.bDestroyFails;
}

void AtlasCaptureDebug(uint32_t, const char* pszText) { g_calls.debug.emplace_back(pszText); }

// An atlas page of key 3 (256 x 128), its alternative file and a picture
// cut from it.
std::vector<uint8_t> AtlasWad() {
  WadWriter::File page = File("ui", "page.png", "main page");
  page.uFlags = XWadFormat::kFlag_Atlas;
  // The shared key ties the three files together; the flags tell the page from its alternative,
  // and the picture carries neither flag.
  page.uAtlasKey = 3;
  page.uAtlasWidth = 256;
  page.uAtlasHeight = 128;
  WadWriter::File alternative = File("ui", "page_hi.png", "alternative page");
  alternative.uFlags = XWadFormat::kFlag_AlternativeAtlas;
  alternative.uAtlasKey = 3;
  WadWriter::File picture = File("ui", "logo.png", "");
  picture.uAtlasKey = 3;
  picture.auRect[0] = 16;
  picture.auRect[1] = 8;
  picture.auRect[2] = 64;
  picture.auRect[3] = 32;
  return MakeWad({page, alternative, picture});
}

class XWadTexAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls = Calls();
    m_pfnOldSink = QebSetDebugPrintfSink(&AtlasCaptureDebug);
    m_pWad = new XWadSystem;
  }
  // The system is let go while the capturing sink is still installed, so anything it prints on the
  // way out goes to g_calls and not to the previous sink.
  void TearDown() override {
    m_pWad = nullptr;
    QebSetDebugPrintfSink(m_pfnOldSink);
  }
  // Finds the atlas by way of the picture, or gives null when the picture or its page is missing.
  // It takes no reference, and its path fits an archive mounted without a name prefix.
  XWadTexAtlas* Atlas() {
    XWadNode* pNode = nullptr;
    EXPECT_TRUE(m_pWad->Find("ui/logo.png", nullptr, &pNode, -1));
    return pNode && pNode->GetAtlasNode() ? pNode->GetAtlasNode()->GetAtlas() : nullptr;
  }

  QebPtr<XWadSystem> m_pWad;
  QebDebugPrintfSink m_pfnOldSink = nullptr;
};

}  // namespace

TEST_F(XWadTexAtlasTest, ThePictureLeadsToItsPageAndThePageToItsAlternative) {
  ASSERT_EQ(MountBytes(*m_pWad, AtlasWad(), "atlas.wad"), S_OK);
  XWadNode* pPage = nullptr;
  XWadNode* pAlternative = nullptr;
  ASSERT_TRUE(m_pWad->Find("ui/page.png", nullptr, &pPage, -1));
  ASSERT_TRUE(m_pWad->Find("ui/page_hi.png", nullptr, &pAlternative, -1));
  XWadTexAtlas* pAtlas = Atlas();
  ASSERT_NE(pAtlas, nullptr);
  EXPECT_EQ(pAtlas->GetNode(), pPage);
  EXPECT_EQ(pPage->GetAtlas(), pAtlas);
  EXPECT_EQ(pAtlas->GetAlternativeNode(), pAlternative);
  // The alternative is reached through the atlas alone: its own node leads to no atlas and no
  // page.
  EXPECT_EQ(pAlternative->GetAtlas(), nullptr);
  EXPECT_EQ(pAlternative->GetAtlasNode(), nullptr);
  EXPECT_TRUE(pAtlas->IsAttached());
}

TEST_F(XWadTexAtlasTest, UsersShareOneUploadPerSlotAndTheLastOneDestroysIt) {
  ASSERT_EQ(MountBytes(*m_pWad, AtlasWad(), "atlas.wad"), S_OK);
  XWadTexAtlas* pAtlas = Atlas();
  ASSERT_NE(pAtlas, nullptr);
  EXPECT_FALSE(pAtlas->Upload());  // no callbacks yet
  // Drops whatever the refused upload printed, so that the count below covers just the removal.
  g_calls.debug.clear();
  EXPECT_FALSE(pAtlas->RemoveReference());
  ASSERT_EQ(g_calls.debug.size(), 1u);
  EXPECT_EQ(g_calls.debug[0], "Problem Removing Reference to Texture Atlas [ui/page.png]\n");

  m_pWad->SetAtlasCallbacks(&AtlasUpload, &AtlasDestroy);
  m_pWad->SetAtlasMode(1);
  EXPECT_TRUE(pAtlas->Upload());
  EXPECT_TRUE(pAtlas->Upload());
  ASSERT_EQ(g_calls.uploads.size(), 1u);
  EXPECT_EQ(g_calls.uploads[0], "alternative page");  // slot 1 loads the alternative file
  // Two users, one upload: the second call raised the count and reused handle 100.
  EXPECT_EQ(pAtlas->GetSlot(1).iCount, 2);
  EXPECT_EQ(pAtlas->GetSlot(1).uTexture, 100u);
  EXPECT_EQ(*pAtlas->GetTextureEntry(), 100u);
  EXPECT_EQ(pAtlas->GetWidth(), 256.0f);  // the main page's size, not the alternative's
  EXPECT_EQ(pAtlas->GetHeight(), 128.0f);
  EXPECT_EQ(pAtlas->GetFormat(), 32);
  EXPECT_EQ(g_calls.uCleared, 1u);   // the slot owns the texture
  EXPECT_EQ(g_calls.uReleased, 1u);  // and the object is let go

  // Mode 0 works on slot 0: the main file, its own size.
  m_pWad->SetAtlasMode(0);
  EXPECT_TRUE(pAtlas->Upload());
  ASSERT_EQ(g_calls.uploads.size(), 2u);
  EXPECT_EQ(g_calls.uploads[1], "main page");
  // The getters follow the current mode: slot 0 reports the 512 the callback gave, where slot 1
  // reported the page's 256.
  EXPECT_EQ(pAtlas->GetWidth(), 512.0f);
  EXPECT_EQ(pAtlas->GetSlot(0).uTexture, 101u);
  EXPECT_EQ(pAtlas->GetSlot(1).iCount, 2);  // the other slot keeps its state

  // RemoveReference works on the current mode's slot, so the mode goes back to 1 first. The count
  // then falls from 2 to 1 with no destroy, and from 1 to 0 with one.
  m_pWad->SetAtlasMode(1);
  EXPECT_TRUE(pAtlas->RemoveReference());
  EXPECT_TRUE(g_calls.destroyed.empty());
  EXPECT_TRUE(pAtlas->RemoveReference());
  ASSERT_EQ(g_calls.destroyed.size(), 1u);
  EXPECT_EQ(g_calls.destroyed[0], 100u);
  EXPECT_EQ(pAtlas->GetSlot(1).uTexture, 0u);
  g_calls.debug.clear();
  EXPECT_FALSE(pAtlas->RemoveReference());  // an empty slot changes nothing
  EXPECT_EQ(g_calls.debug.size(), 1u);
  EXPECT_EQ(g_calls.destroyed.size(), 1u);

  // Unmounting destroys the texture of the current mode's slot.
  m_pWad->SetAtlasMode(0);
  // Slot 0 still has one user here, yet its texture 101 is destroyed; slot 1 was emptied above and
  // adds no further call.
  m_pWad->UnmountAll();
  ASSERT_EQ(g_calls.destroyed.size(), 2u);
  EXPECT_EQ(g_calls.destroyed[1], 101u);
}

// The mode is never set here, and the uploads land in slot 0. The archive is mounted under a name,
// which the failed upload's message includes and the failed destroy's message does not.
TEST_F(XWadTexAtlasTest, FailedUploadsAndDestroysAreReportedAndLeaveTheSlotAsTheySay) {
  ASSERT_EQ(MountBytes(*m_pWad, AtlasWad(), "atlas.wad", 2, "Front/"), S_OK);
  XWadTexAtlas* pAtlas = nullptr;
  {
    XWadNode* pNode = nullptr;
    ASSERT_TRUE(m_pWad->Find("front/ui/logo.png", nullptr, &pNode, -1));
    pAtlas = pNode->GetAtlasNode()->GetAtlas();
  }
  m_pWad->SetAtlasCallbacks(&AtlasUpload, &AtlasDestroy);
  g_calls.bUploadFails = true;
  g_calls.debug.clear();
  EXPECT_FALSE(pAtlas->Upload());
  ASSERT_EQ(g_calls.debug.size(), 1u);
  // The page is opened by the archive's name and the page's path.
  EXPECT_EQ(g_calls.debug[0], "Problem Uploading Texture Atlas [front/ui/page.png]\n");
  EXPECT_EQ(pAtlas->GetSlot(0).iCount, 0);

  g_calls.bUploadFails = false;
  EXPECT_TRUE(pAtlas->Upload());  // the next one tries again
  // One failed attempt and one that succeeded.
  EXPECT_EQ(g_calls.uploads.size(), 2u);
  g_calls.bDestroyFails = true;
  g_calls.debug.clear();
  EXPECT_FALSE(pAtlas->RemoveReference());
  ASSERT_EQ(g_calls.debug.size(), 1u);
  EXPECT_EQ(g_calls.debug[0], "Problem Destroying Texture Atlas GPU Resource [ui/page.png]\n");
  // The user is gone although the destroy failed, so a count of 0 does not by itself mean that the
  // slot holds no handle.
  EXPECT_EQ(pAtlas->GetSlot(0).iCount, 0);
  EXPECT_EQ(pAtlas->GetSlot(0).uTexture, 100u);  // a failed destroy keeps the handle
  g_calls.bDestroyFails = false;
}
