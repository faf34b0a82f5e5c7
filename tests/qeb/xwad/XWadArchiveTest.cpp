#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xwad/XWadArchive.h"
#include "qeb/xwad/XWadDir.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadStream.h"
#include "tests/qeb/xwad/WadTestSupport.h"

using namespace wadtest;

namespace {

std::vector<std::string> g_debugLines;
void CaptureDebug(uint32_t, const char* pszText) { g_debugLines.emplace_back(pszText); }

struct DebugCapture {
  DebugCapture() {
    g_debugLines.clear();
    m_pfnOld = QebSetDebugPrintfSink(&CaptureDebug);
  }
  ~DebugCapture() { QebSetDebugPrintfSink(m_pfnOld); }
  QebDebugPrintfSink m_pfnOld;
};

bool OpenBytes(XWadArchive& rArchive, const std::vector<uint8_t>& bytes, const char* pszName = nullptr) {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  const bool bOpen = rArchive.Open(nullptr, pStream, "test.wad", 1, pszName);
  pStream->Release();
  return bOpen;
}

}  // namespace

TEST(XWadArchiveTest, TheChainIsFollowedAsItsRecordsSay) {
  // A directory without files continues at its own next offset; a record
  // of another tag is skipped but its chain followed; a second record of a
  // name keeps the first; the empty directory is the root.
  RawWad wad(2048);
  wad.Header(64, 3);
  wad.Dir(64, "empty", 0, 1000);            // -> 1064
  wad.Dir(1064, "ui", 3, 144);              // -> 1208
  wad.File(1208, "skipped.png", 192, 1800, 4, 99);
  wad.File(1400, "a.png", 192, 1800, 10);
  wad.File(1592, "a.png", -1592u + 300, 1810, 5);  // a repeat, leading back to 300
  wad.Dir(300, "", 1, 144);
  wad.File(444, "root.txt", 192, 1810, 5);
  std::memcpy(wad.Bytes().data() + 1800, "0123456789ROOT!", 15);

  XWadArchive archive;
  ASSERT_TRUE(OpenBytes(archive, wad.Bytes()));
  EXPECT_EQ(archive.GetMap().GetFileCount(), 2u);
  EXPECT_EQ(archive.GetMap().GetNodes().size(), 3u);  // the repeat is listed with its first node
  EXPECT_FALSE(archive.Exists("ui/skipped.png"));
  XWadNode* pA = archive.GetMap().Find("ui/a.png");
  ASSERT_NE(pA, nullptr);
  EXPECT_EQ(pA->GetSize(), 10u);
  EXPECT_EQ(pA->GetDataOffset(), 1800u);
  EXPECT_NE(archive.GetMap().FindDir("/"), nullptr);
  EXPECT_TRUE(archive.Exists("root.txt"));
  EXPECT_TRUE(archive.Exists("/root.txt"));
  EXPECT_TRUE(archive.Exists("ui//a.png"));
  EXPECT_TRUE(archive.Exists("./ui\\a.png"));

  QebPtr<XWadStream> pStream;
  pStream.Attach(archive.OpenStream("root.txt"));
  ASSERT_TRUE(pStream);
  EXPECT_EQ(ReadAll(pStream.Get()), "ROOT!");
}

TEST(XWadArchiveTest, MountNamesAreTrimmedLowerCasedAndNormalised) {
  XWadArchive archive;
  ASSERT_TRUE(OpenBytes(archive, MakeWad({File("ui", "a.png", "x")}), "  UI\\Front//"));
  EXPECT_STREQ(archive.GetName().c_str(), "ui/front/");
  EXPECT_EQ(archive.GetKey(), 1);
  archive.Reset();
  EXPECT_FALSE(archive.IsOpen());
  EXPECT_STREQ(archive.GetName().c_str(), "ui/front/");  // kept until destruction
}

TEST(XWadArchiveTest, DamagedChainsAreReportedAndNothingMounts) {
  struct Case {
    const char* pszWhat;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* pszWhy;
  };
  // The writer's layout: header, directory "ui" at 64, a.png at 208, b.png
  // at 400, the bytes from 592.
  const auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t u) { XWadFormat::Put32(b.data() + at, u); };
  const Case kCases[] = {
      {"a header cut short", [](std::vector<uint8_t>& b) { b.resize(20); }, "the header is cut short"},
      {"a truncated directory", [](std::vector<uint8_t>& b) { b.resize(150); }, "the chain leaves the file"},
      {"a file record cut short",
       [&](std::vector<uint8_t>& b) {
         put32(b, 208 + 148, 0);  // a.png's bytes inside what is left
         b.resize(560);
       }, "the chain leaves the file"},
      {"a looping chain", [&](std::vector<uint8_t>& b) { put32(b, 208 + 8, 0); },
       "the chain comes back to a record it has read"},
      {"a chain that leaves the file", [&](std::vector<uint8_t>& b) { put32(b, 64, 0x7FFF0000); },
       "the chain leaves the file"},
      {"a directory offset past the end", [&](std::vector<uint8_t>& b) { put32(b, 12, 5000); },
       "the chain leaves the file"},
      {"a data offset past the end", [&](std::vector<uint8_t>& b) { put32(b, 208 + 148, 100000); },
       "a file's bytes lie outside the file"},
      {"a data size that wraps", [&](std::vector<uint8_t>& b) { put32(b, 208 + 152, 0xFFFFFFF0u); },
       "a file's bytes lie outside the file"},
      {"a million claimed files", [&](std::vector<uint8_t>& b) { put32(b, 64 + 140, 1000000); },
       "more files are claimed than the file can hold"},
      {"a million claimed directories", [&](std::vector<uint8_t>& b) { put32(b, 20, 1000000); },
       "more directories are claimed than the file can hold"},
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> bytes = MakeWad({File("ui", "a.png", "aaaa"), File("ui", "b.png", "bbbbbb")});
    c.damage(bytes);
    DebugCapture capture;
    XWadArchive archive;
    EXPECT_FALSE(OpenBytes(archive, bytes)) << c.pszWhat;
    EXPECT_FALSE(archive.IsOpen()) << c.pszWhat;
    EXPECT_EQ(archive.GetMap().GetFileCount(), 0u) << c.pszWhat;  // nothing half-read is kept
    ASSERT_EQ(g_debugLines.size(), 1u) << c.pszWhat;
    EXPECT_EQ(g_debugLines[0], std::string("--> Damaged Wadfile --> [test.wad]: ") + c.pszWhy + "\n") << c.pszWhat;
  }

  // A name that fills its field ends there: the bytes after it are not
  // part of it.
  std::vector<uint8_t> bytes = MakeWad({File("ui", "a.png", "aaaa")});
  std::memset(bytes.data() + 208 + 16, 'n', XWadFormat::kFileNameSize);
  XWadArchive archive;
  ASSERT_TRUE(OpenBytes(archive, bytes));
  const XWadDir* pDir = archive.GetMap().FindDir("ui");
  ASSERT_NE(pDir, nullptr);
  ASSERT_EQ(pDir->GetFiles().size(), 1u);
  EXPECT_EQ(pDir->GetFiles().begin()->first, std::string(XWadFormat::kFileNameSize, 'n'));
}

TEST(XWadArchiveTest, VerifyChecksTheStartAndTheSparseChecksum) {
  const auto verify = [](const std::vector<uint8_t>& bytes) {
    IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const bool bGood = XWadArchive::Verify(pStream);
    pStream->Release();
    return bGood;
  };
  std::vector<uint8_t> bytes = MakeWad({File("ui", "big.bin", std::string(5000, 'q')), File("", "b", "b")});
  EXPECT_TRUE(verify(bytes));
  bytes[1064] ^= 0x5A;  // a sampled byte
  EXPECT_FALSE(verify(bytes));
  bytes[1064] ^= 0x5A;
  bytes[1065] ^= 0x5A;  // not sampled
  EXPECT_TRUE(verify(bytes));

  // dataStart other than 64 still mounts, but does not verify.
  XWadFormat::Put32(bytes.data(), 65);
  XWadArchive archive;
  EXPECT_TRUE(OpenBytes(archive, bytes));
  EXPECT_FALSE(verify(bytes));

  // 64 bytes or fewer: no byte is summed.
  RawWad small(64);
  small.Header(0, 0);
  EXPECT_TRUE(verify(small.Bytes()));
  XWadFormat::Put32(small.Bytes().data() + 28, 1);
  EXPECT_FALSE(verify(small.Bytes()));
  EXPECT_FALSE(verify(std::vector<uint8_t>(31, 0)));
  EXPECT_FALSE(XWadArchive::Verify("no/such/file.wad"));
}
