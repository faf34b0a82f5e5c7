/*
 * Checks WSRM_File against real files in a scratch folder: writing through a memory buffer,
 * reading whole files, path handling and loading through a storage alias. AliasFolder supplies the
 * folder and, in the last test, the "wsrmfile:" alias that leads to it. What the class wrote is
 * read back from disk with standard streams, after Close, because a memory file reaches the disk
 * only then. The path test also needs the WSRM_System singleton for its root and destroys it at
 * its end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "common/worldsystem/WSRM_File.h"
#include "common/worldsystem/WSRM_Paths.h"
#include "common/worldsystem/WSRM_System.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/worldsystem/WSRM_TestSupport.h"

namespace {

// Reads through a standard stream in binary mode, so the check does not depend on the class under
// test and sees every byte unchanged. A file that cannot be opened gives an empty string.
std::string ReadHostFile(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WSRMFileTest, AMemoryFileRoundsItsBufferUpAndWritesExactlyItsSizeAtClose) {
  wsrmtest::AliasFolder scratch("wsrmfile");
  const std::string strTarget = (scratch.folder / "memory.bin").string();
  // The buffer is the next multiple of 64 strictly above the size plus 4: 59 + 4 = 63 fits in 64,
  // but 60 + 4 = 64 already moves on to 128, and 124 + 4 = 128 to 192.
  struct Case {
    uint32_t uSize;
    uint32_t uAllocated;
  } const kCases[] = {{10, 64}, {60, 128}, {59, 64}, {124, 192}, {1, 64}};
  for (const Case& c : kCases) {
    WSRM_File file;
    // OpenMemory takes no path, so the target for Close has to be set first.
    file.SetFullPath(strTarget.c_str());
    ASSERT_TRUE(file.OpenMemory(true, WSRM_FILE_MEMORY_WRITE, c.uSize, nullptr)) << c.uSize;
    EXPECT_EQ(file.GetAllocatedSize(), c.uAllocated) << c.uSize;
    EXPECT_TRUE(file.IsMemoryMode());
    EXPECT_TRUE(file.IsWritable());
    EXPECT_EQ(file.Close(), 0);
    // The rounding concerns the buffer alone; the file on disk has the size asked for.
    EXPECT_EQ(std::filesystem::file_size(strTarget), c.uSize) << c.uSize;
  }
  // Writes stay inside the size; size or count 0 does nothing and is fine.
  WSRM_File file;
  file.SetFullPath(strTarget.c_str());
  ASSERT_TRUE(file.OpenMemory(true, WSRM_FILE_MEMORY_WRITE, 10, nullptr));
  // Six of the ten bytes are used. A second six would reach 12 and are refused as a whole, so the
  // position stays at 6 and two elements of two bytes then fill it to 10.
  EXPECT_TRUE(file.Write("abcdef", 1, 6));
  EXPECT_FALSE(file.Write("abcdef", 1, 6));  // would pass the 10 bytes
  EXPECT_TRUE(file.Write("wxyz", 2, 2));
  EXPECT_EQ(file.Tell(), 10u);
  EXPECT_TRUE(file.Write("x", 0, 5));
  EXPECT_TRUE(file.Write("x", 1, 0));
  EXPECT_FALSE(file.Write(nullptr, 1, 1));
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(ReadHostFile(strTarget), "abcdefwxyz");
  // Reading past the buffer is reported and copies nothing.
  ASSERT_TRUE(file.OpenMemory(true, WSRM_FILE_READ_BINARY, 4, nullptr));
  char aOut[8] = {};
  EXPECT_EQ(file.Read(aOut, 1, 4), 4u);
  // The capture has to exist before the read that is meant to raise the assert.
  QebAssertCapture asserts;
  EXPECT_EQ(file.Read(aOut, 1, 1), 0u);
  EXPECT_TRUE(asserts.HasExpression("(m_membuffer_position + (element_size * count)) <= m_file_size"));
  // No memory file without enable or without a size.
  EXPECT_FALSE(file.OpenMemory(false, WSRM_FILE_MEMORY_WRITE, 10, nullptr));
  EXPECT_FALSE(file.OpenMemory(true, WSRM_FILE_MEMORY_WRITE, 0, nullptr));
}

TEST(WSRMFileTest, ReadAllGivesATerminatedZeroFilledCopyAndNothingForAnEmptyFile) {
  wsrmtest::AliasFolder scratch("wsrmfile");
  const std::string strEmpty = scratch.Write("empty.txt", "");
  const std::string strTen = scratch.Write("ten.bin", "0123456789");
  {
    WSRM_File file;
    // An empty file gives null just as a missing one does, so a caller cannot tell them apart by
    // the result.
    EXPECT_EQ(file.ReadAll(strEmpty.c_str(), nullptr, WSRM_FILE_READ_BINARY), nullptr);
    EXPECT_EQ(file.ReadAll((scratch.folder / "missing").string().c_str(), nullptr, WSRM_FILE_READ_BINARY), nullptr);
  }
  WSRM_File file;
  const uint8_t* pBuffer = file.ReadAll(strTen.c_str(), nullptr, WSRM_FILE_READ_BINARY);
  ASSERT_NE(pBuffer, nullptr);
  // The string is built without a length and so relies on the terminator behind the ten bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pBuffer)), "0123456789");
  for (int i = 10; i < 14; ++i) EXPECT_EQ(pBuffer[i], 0) << i;
  // ReadAll closes the file itself, but buffer and file name remain available from the object.
  EXPECT_FALSE(file.IsOpen());
  EXPECT_STREQ(file.GetFileName().c_str(), "ten.bin");
  // A caller's buffer is filled and stays the caller's.
  uint8_t aMine[16] = {};
  WSRM_File other;
  EXPECT_EQ(other.ReadAll(strTen.c_str(), aMine, WSRM_FILE_READ_BINARY), aMine);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(aMine), 10), "0123456789");
  // DetachBuffer hands back the very same stack array, which must not be freed with delete[].
  EXPECT_EQ(other.DetachBuffer(), aMine);
  // The whole-file helper hands the buffer over.
  uint32_t uSize = 0;
  // The caller owns this buffer and frees it with delete[] through the unique_ptr.
  std::unique_ptr<uint8_t[]> pWhole(WSRM_File::ReadWholeFile(strTen.c_str(), &uSize));
  ASSERT_NE(pWhole, nullptr);
  EXPECT_EQ(uSize, 10u);
  EXPECT_EQ(WSRM_File::GetFileSize(strTen.c_str()), 10u);
  EXPECT_EQ(WSRM_File::GetFileSize(strEmpty.c_str()), 0u);
  // Only regular files are read: a folder is no data file.
  EXPECT_EQ(WSRM_File::OpenFile(scratch.folder.string().c_str(), WSRM_FILE_READ_BINARY), nullptr);
  EXPECT_EQ(WSRM_File::OpenFile("", WSRM_FILE_READ_BINARY), nullptr);
  EXPECT_EQ(WSRM_File::OpenFile(strTen.c_str(), 9), nullptr);  // no such mode
  EXPECT_STREQ(WSRM_File::ModeText(9), "");
}

TEST(WSRMFileTest, PathsAreNormalisedAndTheRelativePathLosesTheRootText) {
  wsrmtest::AliasFolder scratch("wsrmfile");
  WSRM_System* pSystem = WSRM_System::GetInstance();
  ASSERT_TRUE(pSystem->InitialiseTables(2, "/base", false, false));
  // The trailing slash is part of the root text, so cutting the root leaves "sub/data.txt" without
  // a leading slash.
  const std::string strRoot = scratch.folder.string() + "/";
  pSystem->GetPaths().SetRoot(strRoot.c_str());
  scratch.Write("sub/data.txt", "line one\r\nline two\n");
  WSRM_File file;
  // Backslashes in the part below the folder must come out as forward slashes in the full path.
  const std::string strMixed = scratch.folder.string() + "\\sub\\data.txt";
  ASSERT_NE(file.Open(strMixed.c_str(), WSRM_FILE_READ_TEXT), nullptr);
  EXPECT_STREQ(file.GetFullPath().c_str(), (scratch.folder / "sub/data.txt").string().c_str());
  EXPECT_STREQ(file.GetRelativePath().c_str(), "sub/data.txt");
  EXPECT_STREQ(file.GetFileName().c_str(), "data.txt");
  // 8 characters, CR and LF, 8 characters and LF make 19: the CR is counted even in text mode.
  EXPECT_EQ(file.GetSize(), 19u);
  EXPECT_TRUE(file.Exists());
  EXPECT_FALSE(file.IsWritable());  // open for reading
  // The ninth byte stays zero and ends the eight characters that are read.
  char aLine[9] = {};
  EXPECT_EQ(file.Read(aLine, 1, 8), 8u);
  EXPECT_STREQ(aLine, "line one");
  file.Close();
  EXPECT_TRUE(file.IsWritable());  // the file's own permission
  // Writing text writes the bytes as given.
  WSRM_File out;
  ASSERT_NE(out.Open((scratch.folder / "out.txt").string().c_str(), WSRM_FILE_WRITE_TEXT), nullptr);
  EXPECT_TRUE(out.IsWritable());
  EXPECT_TRUE(out.Write("a\nb\n", 1, 4));
  EXPECT_EQ(out.Close(), 0);
  EXPECT_EQ(ReadHostFile((scratch.folder / "out.txt").string()), "a\nb\n");
  EXPECT_FALSE(WSRM_File::IsFileWritable((scratch.folder / "none.txt").string().c_str()));
  WSRM_System::DestroyInstance();
}

TEST(WSRMFileTest, TheStorageReaderFollowsAliasesAndWarnsForWhatItCannotRead) {
  wsrmtest::AliasFolder scratch("wsrmfile");
  scratch.Write("list.txt", "[TEXTURE] 1 \"a.png\"\n");
  scratch.Write("empty.txt", "");
  wsrmtest::Reports reports;
  uint32_t uSize = 0;
  std::unique_ptr<uint8_t[]> pText(WSRM_File::LoadThroughStorage("wsrmfile:/list.txt", uSize));
  ASSERT_NE(pText, nullptr);
  // The line has 19 characters and a line feed; the terminator at index 20 is not counted in the
  // size.
  EXPECT_EQ(uSize, 20u);
  EXPECT_EQ(pText[20], 0);
  EXPECT_TRUE(WSRM_File::FileExists("wsrmfile:/list.txt"));
  EXPECT_FALSE(WSRM_File::FileExists("wsrmfile:/none.txt"));
  // Asking whether a file exists reports nothing, even when it is missing.
  EXPECT_EQ(reports.Count("Problem Reading File"), 0u);
  for (const char* pszPath : {"wsrmfile:/none.txt", "wsrmfile:/empty.txt"}) {
    EXPECT_EQ(WSRM_File::LoadThroughStorage(pszPath, uSize), nullptr) << pszPath;
    // The size still held 20 from the good file, so a failed load must reset it.
    EXPECT_EQ(uSize, 0u);
  }
  EXPECT_EQ(reports.Count("Problem Reading File [wsrmfile:/none.txt]"), 1u);
  EXPECT_EQ(reports.Count("Problem Reading File [wsrmfile:/empty.txt]"), 1u);
}

}  // namespace
