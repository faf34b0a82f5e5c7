#include <gtest/gtest.h>

#include <string>

#include "qeb/stream/IXStorageEnum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xwad/XWadArchive.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadStream.h"
#include "tests/qeb/stream/StreamTestSupport.h"
#include "tests/qeb/xwad/WadTestSupport.h"

using namespace wadtest;

namespace {

void Upload(IXWadTexture**, IXStream*, uint32_t*, float*, float*, int32_t*, void*, XWadTexAtlas**) {}
bool Destroy(uint32_t*) { return true; }

std::string Open(XWadSystem& rSystem, const char* pszPath, int32_t iKey = -1) {
  IXStream* pStream = nullptr;
  if (FAILED(rSystem.OpenStreamKeyed(pszPath, kOpen_Read, &pStream, iKey))) return "<none>";
  const std::string strData = ReadAll(pStream);
  pStream->Release();
  return strData;
}

}  // namespace

TEST(XWadSystemTest, ArchivesAreSearchedByKeyThenInMountOrder) {
  QebPtr<XWadSystem> pWad = new XWadSystem;
  ASSERT_EQ(MountBytes(*pWad, MakeWad({File("ui", "a.png", "first-1")}), "one.wad", 1), S_OK);
  ASSERT_EQ(MountBytes(*pWad, MakeWad({File("ui", "a.png", "second-1"), File("ui", "b.png", "b")}), "two.wad", 1),
            S_OK);
  ASSERT_EQ(MountBytes(*pWad, MakeWad({File("ui", "a.png", "five")}), "five.wad", 5), S_OK);
  ASSERT_EQ(pWad->GetArchiveCount(), 3u);
  EXPECT_EQ(Open(*pWad, "ui/a.png"), "five");
  EXPECT_EQ(Open(*pWad, "ui/a.png", 1), "first-1");
  EXPECT_EQ(Open(*pWad, "ui/b.png", 5), "<none>");
  // Every "wad/" leaves the path; file names match in any case, directories
  // exactly.
  EXPECT_EQ(Open(*pWad, "wad/ui/b.png"), "b");
  EXPECT_EQ(Open(*pWad, "ui/B.PNG"), "b");
  EXPECT_EQ(Open(*pWad, "UI/b.png"), "<none>");
  EXPECT_TRUE(pWad->Exists("/ui/b.png"));

  EXPECT_TRUE(pWad->Unmount("five.wad"));
  EXPECT_FALSE(pWad->Unmount("five.wad"));
  EXPECT_FALSE(pWad->Unmount(""));
  EXPECT_EQ(Open(*pWad, "ui/a.png"), "first-1");

  std::vector<XWadString> names;
  EXPECT_EQ(pWad->ListDirectory("ui/", names), 2u);
  EXPECT_EQ(pWad->ListDirectory("ui/anything", names), 2u);
  EXPECT_EQ(pWad->ListDirectory("nothing/", names), 0u);

  EXPECT_EQ(pWad->Mount(nullptr, 1, nullptr), E_FAIL);
  EXPECT_EQ(pWad->Mount("", 1, nullptr), E_FAIL);
  EXPECT_EQ(pWad->Mount("no/such/archive.wad", 1, nullptr), E_FAIL);
  EXPECT_EQ(pWad->GetArchiveCount(), 2u);
}

TEST(XWadSystemTest, ANamedArchiveServesOnlyPathsThatNameIt) {
  QebPtr<XWadSystem> pWad = new XWadSystem;
  ASSERT_EQ(MountBytes(*pWad, MakeWad({File("menus", "boot.scn", "named")}), "named.wad", 1, "  UI\\Front//"), S_OK);
  EXPECT_EQ(Open(*pWad, "menus/boot.scn"), "<none>");
  EXPECT_EQ(Open(*pWad, "ui/front/menus/boot.scn"), "named");
  EXPECT_EQ(Open(*pWad, "/ui/front/menus/boot.scn"), "named");

  // The storage may hand over names below the host folder.
  pWad->SetHostRoot("/Data/Root/");
  EXPECT_EQ(Open(*pWad, "/data/root/ui/front/menus/boot.scn"), "named");
}

TEST(XWadSystemTest, StreamsReadSeekAndStatInsideTheirPackedFile) {
  QebPtr<XWadSystem> pWad = new XWadSystem;
  ASSERT_EQ(MountBytes(*pWad, MakeWad({File("ui", "a.bin", "0123456789abcdef"), File("ui", "z", "zz")}), "a.wad"),
            S_OK);
  QebPtr<IXStream> pStream;
  ASSERT_EQ(pWad->OpenStream("ui/a.bin", kOpen_Read, pStream.GetAddressOf()), S_OK);
  EXPECT_TRUE(pStream->QueryFlag());
  uint32_t uPrevious = 99;
  EXPECT_EQ(pStream->Seek(-4, XSTREAM_SEEK_END, &uPrevious), S_OK);
  EXPECT_EQ(uPrevious, 0u);
  char aBuffer[16] = {};
  uint32_t uRead = 0;
  EXPECT_EQ(pStream->Read(aBuffer, 10, &uRead), XSTREAM_E_READFAILED);
  EXPECT_EQ(std::string(aBuffer, uRead), "cdef");  // never the next file's bytes
  EXPECT_EQ(pStream->Read(aBuffer, 10, &uRead), XSTREAM_E_READFAILED);
  EXPECT_EQ(uRead, 0u);
  EXPECT_EQ(pStream->Read(aBuffer, 0, &uRead), S_OK);

  struct SeekCase {
    int32_t iOffset;
    uint32_t uOrigin;
    HRESULT hExpected;
    uint32_t uPositionAfter;
  };
  const SeekCase kSeeks[] = {
      {-5, XSTREAM_SEEK_SET, S_OK, 0},   {99, XSTREAM_SEEK_SET, S_OK, 16},
      {3, XSTREAM_SEEK_SET, S_OK, 3},    {2, XSTREAM_SEEK_CUR, S_OK, 5},
      {-50, XSTREAM_SEEK_CUR, S_OK, 0},  {1, XSTREAM_SEEK_END, XSTREAM_E_SEEKFAILED, 0},
      {-17, XSTREAM_SEEK_END, XSTREAM_E_SEEKFAILED, 0}, {0, XSTREAM_SEEK_END, S_OK, 16},
      {0, 7, XSTREAM_E_BADORIGIN, 16},
  };
  for (const SeekCase& c : kSeeks) {
    EXPECT_EQ(pStream->Seek(c.iOffset, c.uOrigin, nullptr), c.hExpected) << c.iOffset << "/" << c.uOrigin;
    pStream->Seek(0, XSTREAM_SEEK_CUR, &uPrevious);
    EXPECT_EQ(uPrevious, c.uPositionAfter) << c.iOffset << "/" << c.uOrigin;
  }

  XStreamStats stats;
  EXPECT_EQ(pStream->Stat(&stats), S_OK);
  EXPECT_EQ(stats.uSize, 16u);
  EXPECT_STREQ(stats.pszName, "a.bin");
  EXPECT_EQ(stats.uKind, 2u);
  uint32_t uWritten = 5;
  EXPECT_EQ(pStream->Write("x", 1, &uWritten), E_NOTIMPL);
  EXPECT_EQ(uWritten, 0u);
  EXPECT_EQ(pStream->SetSize(1), E_NOTIMPL);

  IXStream* pDirect = reinterpret_cast<IXStream*>(&pDirect);
  EXPECT_EQ(pWad->OpenStreamDirect("ui/a.bin", kOpen_Read, &pDirect), E_NOTIMPL);
  EXPECT_EQ(pDirect, nullptr);
  EXPECT_EQ(pWad->OpenStream("ui/a.bin", kOpen_Read, nullptr), E_FAIL);
  XFileInfo info;
  info.uSize = 77;
  info.uLastWriteLow = 5;
  EXPECT_EQ(pWad->GetFileInfo("ui/a.bin", &info, nullptr), E_NOTIMPL);
  EXPECT_EQ(info.uSize, 0u);
  EXPECT_EQ(info.uLastWriteLow, 0u);

  // Unmounting cuts the stream off: it answers E_FAIL and reads nothing.
  pWad->UnmountAll();
  EXPECT_EQ(pStream->Read(aBuffer, 4, &uRead), E_FAIL);
  EXPECT_EQ(uRead, 0u);
  EXPECT_EQ(pStream->Seek(0, XSTREAM_SEEK_SET, nullptr), E_FAIL);
  EXPECT_EQ(pStream->Stat(&stats), E_FAIL);
}

TEST(XWadSystemTest, TheEnumeratorWalksEveryNodeOfEveryArchive) {
  QebPtr<XWadSystem> pWad = new XWadSystem;
  ASSERT_EQ(MountBytes(*pWad, MakeWad({File("a", "1", "x"), File("a", "2", "xx")}), "low.wad", 1), S_OK);
  ASSERT_EQ(MountBytes(*pWad, MakeWad({File("b", "3", "xxx")}), "high.wad", 2), S_OK);
  QebPtr<IXStorageEnum> pEnum;
  ASSERT_EQ(pWad->EnumElements(pEnum.GetAddressOf()), S_OK);
  XStreamStats stats[8];
  uint32_t uFetched = 0;
  std::string strNames;
  while (SUCCEEDED(pEnum->Next(stats, 2, &uFetched)) && uFetched > 0)
    for (uint32_t i = 0; i < uFetched; ++i) strNames += std::string(stats[i].pszName) + std::to_string(stats[i].uSize);
  EXPECT_EQ(strNames, "331122");  // list order: the key-2 archive first
  pEnum->Reset();
  EXPECT_EQ(pEnum->Skip(2), S_OK);
  EXPECT_EQ(pEnum->Next(stats, 8, &uFetched), S_OK);
  ASSERT_EQ(uFetched, 1u);
  EXPECT_STREQ(stats[0].pszName, "2");
  pEnum->Reset();
  EXPECT_EQ(pEnum->Skip(100), S_OK);
  EXPECT_EQ(pEnum->Next(stats, 8, &uFetched), S_OK);
  EXPECT_EQ(uFetched, 0u);
}

TEST(XWadSystemTest, FilesMountFromTheStoragesAndOpenFileNeedsTheCallbacks) {
  streamtest::TempDir dir("XWadSystemTest");
  const std::vector<uint8_t> bytes = MakeWad({File("ui", "a.png", "packed")});
  const std::string strPath = dir.Write("ui.wad", std::string(bytes.begin(), bytes.end()));
  QebPtr<XWadSystem> pWad = new XWadSystem;
  ASSERT_EQ(pWad->Mount(strPath.c_str(), 1, nullptr), S_OK);
  EXPECT_TRUE(XWadArchive::Verify(strPath.c_str()));
  EXPECT_EQ(pWad->OpenFile("ui/a.png"), nullptr);  // not initialised
  EXPECT_TRUE(pWad->SetAtlasCallbacks(&Upload, &Destroy));
  EXPECT_TRUE(pWad->IsInitialised());
  EXPECT_FALSE(pWad->IsReserved());
  XWadStream* pStream = pWad->OpenFile("ui/a.png");
  ASSERT_NE(pStream, nullptr);
  EXPECT_EQ(ReadAll(pStream), "packed");
  pWad->CloseStream(pStream);
  EXPECT_EQ(pWad->OpenFile("ui/none.png"), nullptr);

  pWad->SetAtlasMode(1);
  EXPECT_TRUE(pWad->Shutdown());
  EXPECT_FALSE(pWad->IsInitialised());
  EXPECT_EQ(pWad->GetUploadCallback(), nullptr);
  EXPECT_EQ(pWad->GetDestroyCallback(), nullptr);
  EXPECT_EQ(pWad->GetAtlasMode(), 0u);
  EXPECT_EQ(pWad->GetArchiveCount(), 0u);
}
