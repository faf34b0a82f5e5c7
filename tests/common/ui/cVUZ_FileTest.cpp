#include "common/ui/cVUZ_File.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "VUZTestSupport.h"
#include "common/ui/cVUZ_FileSystem.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace cVUZ_FileTestCases {

TEST(CVUZFileTest, MemoryFilesRoundTheirBufferAndNeverGrow) {
  struct Case {
    uint32_t uSize;
    uint32_t uCapacity;
  } const kCases[] = {{60, 128}, {61, 128}, {124, 192}, {1, 64}};
  for (const Case& c : kCases) {
    cVUZ_File file;
    ASSERT_TRUE(file.OpenMemory(true, 0, c.uSize, nullptr));
    EXPECT_EQ(file.GetBufferCapacity(), c.uCapacity) << c.uSize;
    EXPECT_EQ(file.GetMode(), 0);
    EXPECT_TRUE(file.IsOpen() && file.IsMemory());
  }
  cVUZ_File file;
  EXPECT_FALSE(file.OpenMemory(false, 0, 8, nullptr));
  EXPECT_FALSE(file.OpenMemory(true, 0, 0, nullptr));

  ASSERT_TRUE(file.OpenMemory(true, 0, 8, nullptr));
  const char szData[] = "12345678";
  EXPECT_TRUE(file.Write(szData, 8));
  EXPECT_FALSE(file.Write(szData, 1));  // the ninth byte is refused
  EXPECT_FALSE(file.Write(nullptr, 1));
  EXPECT_EQ(file.Tell(), 8);
  EXPECT_EQ(file.Seek(2, SEEK_SET), 0);
  char szRead[8] = {};
  EXPECT_EQ(file.Read(szRead, 2, 3), 6u);
  EXPECT_EQ(std::string(szRead, 6), "345678");
  {
    QebAssertCapture asserts;
    EXPECT_EQ(file.Read(szRead, 1, 1), 0u);  // past the end: refused whole
    EXPECT_TRUE(asserts.HasExpression("m_membuffer_position"));
  }
  EXPECT_TRUE(file.Exists());
  EXPECT_TRUE(file.IsWriteMode());
  std::unique_ptr<uint8_t[]> pDetached(file.DetachBuffer());
  EXPECT_EQ(std::memcmp(pDetached.get(), szData, 8), 0);
  EXPECT_FALSE(file.HasBuffer());

  uint8_t caller[4] = {1, 2, 3, 4};
  ASSERT_TRUE(file.OpenMemory(true, 2, 4, caller));
  uint8_t out[4] = {};
  EXPECT_EQ(file.ReadAll(nullptr, out, 2), caller);
  EXPECT_EQ(out[3], 4);
  file.FreeBuffer();  // a caller's buffer is only dropped
  EXPECT_EQ(caller[0], 1);
}

TEST(CVUZFileTest, DiskFilesKeepTheirNameAndReopen) {
  vuztest::ScratchDir dir("vuz_file");
  dir.Write("ten.txt", "0123456789");
  const std::string strBackslashed = dir.Path() + "\\ten.txt";
  cVUZ_File file;
  ASSERT_NE(file.Open(strBackslashed.c_str(), 1), nullptr);
  EXPECT_STREQ(file.GetFileName().c_str(), (dir.Path() + "/ten.txt").c_str());
  EXPECT_STREQ(file.GetNameWithoutExtension().c_str(), (dir.Path() + "/ten").c_str());
  EXPECT_EQ(file.GetSize(), 10u);
  char szHead[4] = {};
  EXPECT_EQ(file.Read(szHead, 1, 3), 3u);
  EXPECT_EQ(file.Tell(), 3);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.Exists());
  EXPECT_EQ(file.GetSize(), 10u);
  ASSERT_NE(file.Open(nullptr, 2), nullptr);  // reopens the stored name
  file.Close();

  EXPECT_EQ(file.Open((dir.Path() + "/missing.txt").c_str(), 2), nullptr);
  EXPECT_TRUE(file.GetFileName().IsEmpty());
  EXPECT_EQ(file.Open(nullptr, 2), nullptr);  // the failed open left no name
  EXPECT_EQ(file.Open(dir.Path("ten.txt").c_str(), 7), nullptr);  // no such mode

  uint8_t* pAll = file.ReadAll(dir.Path("ten.txt").c_str(), nullptr, 2);
  ASSERT_NE(pAll, nullptr);
  EXPECT_EQ(file.GetBufferCapacity(), 14u);
  EXPECT_EQ(std::memcmp(pAll, "0123456789\0\0\0\0", 14), 0);
  EXPECT_FALSE(file.IsOpen());

  std::unique_ptr<uint8_t[]> pCopy(cVUZ_File::ReadFileToBuffer(dir.Path("ten.txt").c_str(), nullptr));
  ASSERT_NE(pCopy, nullptr);
  EXPECT_EQ(std::memcmp(pCopy.get(), "0123456789", 10), 0);
  EXPECT_EQ(cVUZ_File::GetFileSize(dir.Path("ten.txt").c_str()), 10);
  EXPECT_EQ(cVUZ_File::GetFileSize(dir.Path("none").c_str()), 0);
  EXPECT_TRUE(cVUZ_File::FileExists(dir.Path("ten.txt").c_str()));
  EXPECT_TRUE(cVUZ_File::IsWritable(dir.Path("ten.txt").c_str()));
  EXPECT_FALSE(cVUZ_File::IsWritable(""));
}

TEST(CVUZFileTest, WritesGoThroughTheWriteHookAndMemoryFilesReachTheDisk) {
  vuztest::ScratchDir dir("vuz_file_write");
  static std::string s_strHooked;
  const cVUZ_FileSystem::WriteHook pfnPrevious = cVUZ_FileSystem::SetWriteHook([](const char* pszName) {
    s_strHooked = pszName;
    return true;
  });
  cVUZ_File file;
  ASSERT_NE(file.Open(dir.Path("out.bin").c_str(), 4), nullptr);
  EXPECT_EQ(s_strHooked, dir.Path("out.bin"));
  EXPECT_TRUE(file.IsWriteMode());
  EXPECT_TRUE(file.Write("abc", 3));
  file.Close();
  EXPECT_EQ(dir.Read("out.bin"), "abc");

  uint8_t memory[4] = {};
  ASSERT_TRUE(file.OpenMemory(true, cVUZ_FileSystem::kModeMemoryToDisk, 4, memory));
  file.SetFileName(dir.Path("mem.bin").c_str());
  EXPECT_TRUE(file.Write("wxyz", 4));
  file.Close();
  EXPECT_EQ(dir.Read("mem.bin"), "wxyz");
  cVUZ_FileSystem::SetWriteHook(pfnPrevious);

  cVUZ_FileSystem* pFs = cVUZ_FileSystem::GetInstance();
  EXPECT_TRUE(pFs->IsAvailable());
  EXPECT_EQ(pFs->Open(dir.Path("out.bin").c_str(), 7), nullptr);
  EXPECT_TRUE(pFs->WriteTextFile(dir.Path("t.txt").c_str(), "a\nb\n", 1, 4));
  EXPECT_EQ(dir.Read("t.txt"), "a\nb\n");  // LF stays LF
  char szBack[5] = {};
  EXPECT_TRUE(pFs->ReadTextFile(dir.Path("t.txt").c_str(), szBack, 1, 4));
  EXPECT_STREQ(szBack, "a\nb\n");
  EXPECT_FALSE(pFs->ReadFile(dir.Path("none").c_str(), szBack, 1, 4));
  EXPECT_FALSE(pFs->ReadFile(nullptr, szBack, 1, 4));
  EXPECT_FALSE(pFs->WriteFile(dir.Path("x").c_str(), nullptr, 1, 4));
}

TEST(CVUZFileTest, LoadFileReadsExactlyTheBytesOrWarns) {
  vuztest::ScratchDir dir("vuz_load");
  dir.Write("ten.txt", "0123456789");
  dir.Write("empty.txt", "");
  uint32_t uSize = 99;
  std::unique_ptr<uint8_t[]> pData(cVUZ_File::LoadFile(dir.Path("ten.txt").c_str(), uSize));
  ASSERT_NE(pData, nullptr);
  EXPECT_EQ(uSize, 10u);
  EXPECT_EQ(std::memcmp(pData.get(), "0123456789", 10), 0);

  vuztest::OutputCapture capture;
  uSize = 99;
  EXPECT_EQ(cVUZ_File::LoadFile(dir.Path("empty.txt").c_str(), uSize), nullptr);
  EXPECT_EQ(uSize, 0u);
  ASSERT_EQ(vuztest::OutputCapture::Lines().size(), 1u);
  EXPECT_NE(vuztest::OutputCapture::Lines()[0].find("### WARNING ### --> [ Problem Reading File [" +
                                                    dir.Path("empty.txt") + "] ]"),
            std::string::npos)
      << vuztest::OutputCapture::Lines()[0];

  EXPECT_EQ(cVUZ_File::LoadFile(dir.Path("missing.txt").c_str(), uSize), nullptr);  // silent
  EXPECT_EQ(cVUZ_File::LoadFile("", uSize), nullptr);
  EXPECT_EQ(cVUZ_File::LoadFile(nullptr, uSize), nullptr);
  EXPECT_EQ(vuztest::OutputCapture::Lines().size(), 1u);
}

}  // namespace cVUZ_FileTestCases
