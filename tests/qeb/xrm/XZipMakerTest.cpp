/*
 * Drives the zip maker through its interface and checks the result by opening the finished file
 * with the zip reader, so that writer and reader are tested against each other. Entries are
 * written one at a time through streams the maker hands out, and the file is reopened only after
 * the maker is closed or released. The refusal cases preset each out parameter to a non-null or
 * non-zero value, which shows that the failing call itself cleared it.
 */
#include <gtest/gtest.h>

#include <string>

#include "qeb/stream/IXStorageEnum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XZipArchive.h"
#include "qeb/xrm/XZipMaker.h"
#include "qeb/xrm/XZipMakerStream.h"
#include "qeb/xrm/XZipManager.h"
#include "tests/qeb/stream/StreamTestSupport.h"
#include "tests/qeb/xrm/ZipTestSupport.h"

namespace {

std::string ReadBack(IXStorage* pArchive, const char* pszName) {
  QebPtr<IXStream> pStream;
  if (FAILED(pArchive->OpenStream(pszName, kOpen_Read, pStream.GetAddressOf()))) return "<none>";
  std::string strOut;
  char aBuffer[333];
  uint32_t uRead = 0;
  while (SUCCEEDED(pStream->Read(aBuffer, sizeof(aBuffer), &uRead)) && uRead > 0) strOut.append(aBuffer, uRead);
  return strOut;
}

// Also checks the count the stream reports: the full size on success, 0 on failure. The check does
// not stop the test, and the caller still gets the result to compare.
HRESULT WriteAll(IXStream* pStream, const std::string& strData) {
  uint32_t uWritten = 0;
  const HRESULT hr = pStream->Write(strData.data(), static_cast<uint32_t>(strData.size()), &uWritten);
  EXPECT_EQ(uWritten, SUCCEEDED(hr) ? strData.size() : 0u);
  return hr;
}

// Keeps the order of the enumeration, which the caller compares as well as the names.
std::vector<std::string> EntryNames(IXStorage* pArchive) {
  std::vector<std::string> names;
  QebPtr<IXStorageEnum> pEnum;
  EXPECT_EQ(pArchive->EnumElements(pEnum.GetAddressOf()), S_OK);
  XStreamStats stats;
  uint32_t uFetched = 0;
  while (pEnum && SUCCEEDED(pEnum->Next(&stats, 1, &uFetched)) && uFetched == 1) names.emplace_back(stats.pszName);
  return names;
}

}  // namespace

TEST(XZipMakerTest, EntriesWrittenInTurnReadBackThroughTheZipReader) {
  streamtest::TempDir dir("zip_maker");
  const std::string strPath = dir.Path("upload.zip");
  // At 70000 bytes, ReadBack needs at least 211 reads of 333 bytes, so the entry must survive
  // being read in pieces.
  const std::string strLevel = ziptest::TextBytes(70000);
  const std::string strNoise = ziptest::NoiseBytes(5000);
  {
    QebPtr<IXZipMaker> pMaker;
    ASSERT_EQ(XZipManager::GetInstance()->CreateZip(strPath.c_str(), pMaker.GetAddressOf()), S_OK);
    QebPtr<IXStream> pFirst;
    ASSERT_EQ(pMaker->OpenStream("CustomAsset.uga", kOpen_Write, pFirst.GetAddressOf()), S_OK);
    EXPECT_EQ(WriteAll(pFirst.Get(), strLevel.substr(0, 1000)), S_OK);
    // Two writes of 1000 and 69000 bytes go to one entry and must read back as one run.
    EXPECT_EQ(WriteAll(pFirst.Get(), strLevel.substr(1000)), S_OK);
    // The next entry closes the first; the first stream writes no more.
    QebPtr<IXStream> pSecond;
    ASSERT_EQ(pMaker->OpenStream("art/noise.bin", kOpen_Write, pSecond.GetAddressOf()), S_OK);
    // pFirst still holds its reference here, so the call reaches a live object whose entry is
    // closed.
    EXPECT_EQ(WriteAll(pFirst.Get(), "late"), E_FAIL);
    EXPECT_EQ(WriteAll(pSecond.Get(), strNoise), S_OK);
    char c = 0;
    uint32_t uRead = 9;
    EXPECT_EQ(pSecond->Read(&c, 1, &uRead), E_NOTIMPL);
    EXPECT_EQ(uRead, 0u);
    EXPECT_EQ(pSecond->Seek(0, XSTREAM_SEEK_SET, nullptr), E_NOTIMPL);
    EXPECT_FALSE(pSecond->QueryFlag());
    EXPECT_EQ(pMaker->Close(), S_OK);
  }
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(XZipManager::GetInstance()->OpenArchive(strPath.c_str(), pArchive.GetAddressOf()), S_OK);
  EXPECT_EQ(EntryNames(pArchive.Get()), (std::vector<std::string>{"CustomAsset.uga", "art/noise.bin"}));
  EXPECT_EQ(ReadBack(pArchive.Get(), "CustomAsset.uga"), strLevel);
  EXPECT_EQ(ReadBack(pArchive.Get(), "art/noise.bin"), strNoise);
  // Casts down in two steps, through IXZipArchive, to reach FindEntry; this holds only while
  // OpenArchive returns an XZipArchive.
  const XZipEntry* pEntry = static_cast<XZipArchive*>(static_cast<IXZipArchive*>(pArchive.Get()))->FindEntry("CustomAsset.uga");
  ASSERT_NE(pEntry, nullptr);
  EXPECT_EQ(pEntry->uMethod, 8u);  // deflated
}

TEST(XZipMakerTest, OnlyWritesOpenEntriesAndUnsafeNamesAreRefused) {
  streamtest::TempDir dir("zip_maker_modes");
  const std::string strPath = dir.Path("modes.zip");
  QebPtr<IXZipMaker> pMaker;
  ASSERT_EQ(XZipManager::GetInstance()->CreateZip(strPath.c_str(), pMaker.GetAddressOf()), S_OK);
  // The variable's own address serves as a non-null marker and is never dereferenced.
  IXStream* pStream = reinterpret_cast<IXStream*>(&pStream);
  EXPECT_EQ(pMaker->OpenStream("a.txt", kOpen_Read, &pStream), E_NOTIMPL);
  EXPECT_EQ(pStream, nullptr);
  auto* pZipMaker = static_cast<XZipMaker*>(pMaker.Get());
  EXPECT_FALSE(pZipMaker->IsEntryOpen());  // opens nothing
  // Covers empty, rooted and climbing names with both separators. "a\\..\\b" never climbs above
  // its start, yet it is refused too: a ".." part is enough.
  for (const char* pszName : {"", "/etc/passwd", "\\root.txt", "../up.txt", "a/../../up.txt", "a\\..\\b", ".."}) {
    pStream = reinterpret_cast<IXStream*>(&pStream);
    EXPECT_EQ(pMaker->OpenStream(pszName, kOpen_Write, &pStream), E_FAIL) << pszName;
    EXPECT_EQ(pStream, nullptr) << pszName;
  }
  EXPECT_EQ(pMaker->OpenStream(nullptr, kOpen_Write, &pStream), E_FAIL);
  // Dots inside a longer part are no parent step, and a leading "./" is accepted.
  EXPECT_TRUE(XZipMaker::IsSafeEntryName("a..b/c.txt"));
  EXPECT_TRUE(XZipMaker::IsSafeEntryName("./a.txt"));

  pStream = reinterpret_cast<IXStream*>(&pStream);
  EXPECT_EQ(pMaker->OpenStreamDirect("a.txt", kOpen_Write, &pStream), E_NOTIMPL);
  EXPECT_EQ(pStream, nullptr);
  IXStorageEnum* pEnum = reinterpret_cast<IXStorageEnum*>(&pEnum);
  EXPECT_EQ(pMaker->EnumElements(&pEnum), E_NOTIMPL);
  EXPECT_EQ(pEnum, nullptr);
  XFileInfo info;
  info.uSize = 3;
  EXPECT_EQ(pMaker->GetFileInfo("a.txt", &info, nullptr), E_NOTIMPL);
  EXPECT_EQ(info.uSize, 0u);

  // A second archive over one path, or a folder that does not exist, fails.
  EXPECT_EQ(pMaker->Create(strPath.c_str()), E_FAIL);
  IXZipMaker* pNone = reinterpret_cast<IXZipMaker*>(&pNone);
  EXPECT_EQ(XZipManager::GetInstance()->CreateZip(dir.Path("no/such/folder/x.zip").c_str(), &pNone), E_FAIL);
  EXPECT_EQ(pNone, nullptr);
}

TEST(XZipMakerTest, DestroyingTheMakerWithAnEntryOpenLeavesAValidZip) {
  streamtest::TempDir dir("zip_maker_destroy");
  const std::string strPath = dir.Path("open.zip");
  {
    QebPtr<IXZipMaker> pMaker;
    ASSERT_EQ(XZipManager::GetInstance()->CreateZip(strPath.c_str(), pMaker.GetAddressOf()), S_OK);
    QebPtr<IXStream> pStream;
    ASSERT_EQ(pMaker->OpenStream("level.txt", kOpen_Write, pStream.GetAddressOf()), S_OK);
    // Close is never called in this test; leaving the block has to finish the file before it is
    // reopened.
    EXPECT_EQ(WriteAll(pStream.Get(), "still open"), S_OK);
    // The stream keeps the maker alive; releasing both closes entry and archive.
  }
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(XZipManager::GetInstance()->OpenArchive(strPath.c_str(), pArchive.GetAddressOf()), S_OK);
  EXPECT_EQ(ReadBack(pArchive.Get(), "level.txt"), "still open");
}
