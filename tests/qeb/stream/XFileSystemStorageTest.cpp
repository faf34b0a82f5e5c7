/*
 * Exercises the file-system storage, its streams, the default storage and the file object on real
 * files, checking the outcome through the host's own calls where it can. Each fixture test has its
 * own storage and temporary directory and passes full paths to the storage. Streams write through
 * a buffer, so a test lets go of its stream before it reads the file back from disk. Results,
 * counts and output pointers are checked on failure as well as on success, since callers may look
 * at any of them.
 */
#include "qeb/stream/XFileSystemStorage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qeb/stream/XDefaultFileSystemStorage.h"
#include "qeb/stream/XFile.h"
#include "qeb/stream/XFileSystemStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/qeb/stream/StreamTestSupport.h"

using streamtest::TempDir;

namespace {

// Returns a null pointer when the open fails; pass pHr to learn the reason. Assigning the result
// to an existing pointer releases the stream it held.
QebPtr<IXStream> Open(IXStorage* storage, const std::string& name, uint32_t flags, HRESULT* pHr = nullptr) {
  QebPtr<IXStream> s;
  HRESULT hr = storage->OpenStream(name.c_str(), flags, s.GetAddressOf());
  if (pHr) *pHr = hr;
  return s;
}

class XFileSystemStorageTest : public ::testing::Test {
 protected:
  QebPtr<XFileSystemStorage> m_Storage{new XFileSystemStorage()};
  TempDir m_Dir{"qeb_fs_storage"};
};

TEST_F(XFileSystemStorageTest, ReadsInChunks) {
  const std::string path = m_Dir.Write("ten.bin", "0123456789");
  QebPtr<IXStream> s = Open(m_Storage, path, kOpen_Read);
  ASSERT_TRUE(s);
  char buf[4];
  std::vector<uint32_t> counts;
  for (int i = 0; i < 4; ++i) {
    uint32_t got = 99;
    EXPECT_EQ(s->Read(buf, 4, &got), S_OK);
    counts.push_back(got);
  }
  // The end of the file is told by a count of 0, not by the result: ten bytes come as 4, 4, 2 and
  // 0, each with S_OK.
  EXPECT_EQ(counts, (std::vector<uint32_t>{4, 4, 2, 0}));
  XStreamStats st;
  ASSERT_EQ(s->Stat(&st), S_OK);
  EXPECT_EQ(st.uSize, 10u);
  EXPECT_EQ(std::string(st.pszName), path);
  EXPECT_FALSE(s->QueryFlag());
}

TEST_F(XFileSystemStorageTest, MissingFilesAndCreation) {
  HRESULT hr = S_OK;
  QebPtr<IXStream> s = Open(m_Storage, m_Dir.Path("missing.txt"), kOpen_Read, &hr);
  EXPECT_EQ(hr, XSTREAM_E_OPENFAILED);
  EXPECT_FALSE(s);

  // Opening for writing is enough to create the file; nothing is written before the stream is
  // released.
  s = Open(m_Storage, m_Dir.Path("made.txt"), kOpen_Write, &hr);
  ASSERT_EQ(hr, S_OK);
  s = nullptr;
  struct stat st;
  ASSERT_EQ(::stat(m_Dir.Path("made.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);

  // 0x04 is passed through and cleared: 6 writes like 2.
  s = Open(m_Storage, m_Dir.Path("six.txt"), kOpen_Write | kOpen_PassThrough, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(s->Write("abc", 3, nullptr), S_OK);
  s = nullptr;
  EXPECT_EQ(m_Dir.Read("six.txt"), "abc");

  // Flags that ask for neither reading nor writing fail with the same code as a missing file.
  EXPECT_EQ(Open(m_Storage, m_Dir.Path("none.txt"), 0, &hr).Get(), nullptr);
  EXPECT_EQ(hr, XSTREAM_E_OPENFAILED);
}

TEST_F(XFileSystemStorageTest, WriteReadAppendAndSeek) {
  const std::string path = m_Dir.Path("rw.bin");
  HRESULT hr;
  QebPtr<IXStream> s = Open(m_Storage, path, kOpen_Read | kOpen_Write, &hr);
  ASSERT_EQ(hr, S_OK);
  uint32_t n = 0;
  ASSERT_EQ(s->Write("hello world", 11, &n), S_OK);
  EXPECT_EQ(n, 11u);
  uint32_t before = 0;
  // Besides moving, this seek lets the stream turn from writing to reading, which C stdio allows
  // only after a flush or a reposition.
  ASSERT_EQ(s->Seek(6, XSTREAM_SEEK_SET, &before), S_OK);
  EXPECT_EQ(before, 11u);
  char buf[16] = {};
  ASSERT_EQ(s->Read(buf, 16, &n), S_OK);
  // Sixteen bytes were asked for and five were left; the text is built from n because later reads
  // leave old bytes behind it.
  EXPECT_EQ(std::string(buf, n), "world");
  // Five back from the end of eleven is offset 6, the w of world.
  ASSERT_EQ(s->Seek(-5, XSTREAM_SEEK_END, nullptr), S_OK);
  ASSERT_EQ(s->Write("W", 1, nullptr), S_OK);  // a write after a read
  ASSERT_EQ(s->Seek(0, XSTREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(s->Read(buf, 16, &n), S_OK);
  EXPECT_EQ(std::string(buf, n), "hello World");
  EXPECT_EQ(s->Seek(0, 7, nullptr), XSTREAM_E_BADORIGIN);
  EXPECT_EQ(s->Seek(-100, XSTREAM_SEEK_SET, nullptr), XSTREAM_E_SEEKFAILED);
  s = nullptr;

  s = Open(m_Storage, path, kOpen_Append, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(s->Seek(0, XSTREAM_SEEK_CUR, &before), S_OK);
  // An append stream already stands at the end when opened, before anything is written.
  EXPECT_EQ(before, 11u);
  ASSERT_EQ(s->Write("!", 1, nullptr), S_OK);
  s = nullptr;
  EXPECT_EQ(m_Dir.Read("rw.bin"), "hello World!");
}

TEST_F(XFileSystemStorageTest, ShortWriteFails) {
  // This device can be opened like a file but refuses the data written to it as if the disk were
  // full. Hosts without it skip the test.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  HRESULT hr;
  QebPtr<IXStream> s = Open(m_Storage, "/dev/full", kOpen_Write, &hr);
  ASSERT_EQ(hr, S_OK);
  // A mebibyte is too much to stay in the stream's buffer, so the refusal already shows in the
  // write's result.
  std::vector<char> big(1 << 20, 'x');
  uint32_t written = 0;
  EXPECT_EQ(s->Write(big.data(), uint32_t(big.size()), &written), E_FAIL);
  EXPECT_LT(written, big.size());

  // A small write is only buffered; the host refuses it at the flush.
  EXPECT_EQ(s->Write("0123456789", 10, &written), S_OK);
  QebPtr<IXExtendedStream> ext;
  // Flush is reached through the extended interface, so the stream is asked for it first.
  ASSERT_EQ(s->QueryInterface(IID_IXExtendedStream, ext.GetVoidAddressOf()), S_OK);
  EXPECT_EQ(ext->Flush(), E_FAIL);
}

TEST_F(XFileSystemStorageTest, FindsFilesWhateverTheCaseOfTheirPath) {
  m_Dir.Write("Data/Scripts/Options.TXT", "Options;");
  HRESULT hr;
  // Folders and file name all differ in case from what is on disk, so each part of the path has to
  // be matched.
  QebPtr<IXStream> s = Open(m_Storage, m_Dir.Path("data/SCRIPTS/options.txt"), kOpen_Read, &hr);
  ASSERT_EQ(hr, S_OK);
  char buf[16];
  uint32_t n = 0;
  ASSERT_EQ(s->Read(buf, 16, &n), S_OK);
  EXPECT_EQ(std::string(buf, n), "Options;");

  // A new file in an existing folder written in another case lands in that folder.
  s = Open(m_Storage, m_Dir.Path("DATA/scripts/New.txt"), kOpen_Write, &hr);
  ASSERT_EQ(hr, S_OK);
  s = nullptr;
  // Looked up in the original spelling: where the host tells case apart, a second folder named
  // DATA would leave this path empty.
  EXPECT_TRUE(std::filesystem::exists(m_Dir.Path("Data/Scripts/New.txt")));
}

TEST_F(XFileSystemStorageTest, SubStoragesAndFileInformation) {
  m_Dir.Write("Sub/a.txt", "12345");
  QebPtr<IXStorage> sub;
  ASSERT_EQ(m_Storage->OpenStorage(m_Dir.Path("sub").c_str(), 0, sub.GetAddressOf()), S_OK);
  // The cast is unchecked and relies on OpenStorage making a storage of this same class.
  auto* fs = static_cast<XFileSystemStorage*>(sub.Get());
  // The sub-storage was asked for as "sub" but keeps the spelling found on disk, with a slash
  // added.
  EXPECT_EQ(std::string(fs->GetPath().c_str()), m_Dir.Path("Sub") + "/");
  QebPtr<IXStorage> notDir;
  // A plain file cannot be opened as a storage, and the output pointer stays null.
  EXPECT_EQ(m_Storage->OpenStorage(m_Dir.Path("Sub/a.txt").c_str(), 0, notDir.GetAddressOf()), E_FAIL);
  EXPECT_FALSE(notDir);

  XFileInfo info;
  QebPtr<IXStream> answered;
  // On success the stream that answered is handed over as well, and the caller has to release it.
  ASSERT_EQ(m_Storage->GetFileInfo(m_Dir.Path("Sub/a.txt").c_str(), &info, answered.GetAddressOf()), S_OK);
  EXPECT_TRUE(answered);
  EXPECT_EQ(info.uSize, 5u);
  struct stat st;
  ::stat(m_Dir.Path("Sub/a.txt").c_str(), &st);
  const uint64_t ticks = (uint64_t(info.uLastWriteHigh) << 32) | info.uLastWriteLow;
  // The time is in units of 100 ns counted from 1601, and the constant is the distance from there
  // to 1970. A file changed 1 s and 500 ns after 1970 gives the constant plus 10000005.
  EXPECT_EQ(ticks, 116444736000000000ull + uint64_t(st.st_mtim.tv_sec) * 10000000ull + uint64_t(st.st_mtim.tv_nsec) / 100);

  answered = nullptr;
  // Set to a wrong value first, so that the zero below proves that a failed query clears the
  // structure.
  info.uSize = 9;
  EXPECT_EQ(m_Storage->GetFileInfo(m_Dir.Path("nope").c_str(), &info, answered.GetAddressOf()), E_FAIL);
  EXPECT_FALSE(answered);
  EXPECT_EQ(info.uSize, 0u);
  EXPECT_EQ(info.uLastWriteLow, 0u);

  // The reserved and multi-storage slots.
  QebPtr<IXUnknown> out;
  EXPECT_EQ(m_Storage->Reserved6("x", 1, nullptr, out.GetAddressOf()), S_OK);
  EXPECT_FALSE(out);
  EXPECT_FALSE(m_Storage->Reserved13());
  EXPECT_EQ(m_Storage->AddAlias("a", "b", nullptr), E_NOTIMPL);
  EXPECT_EQ(m_Storage->Reserved21(nullptr), E_NOTIMPL);
}

TEST_F(XFileSystemStorageTest, StreamsKeepTheirStorageAlive) {
  const std::string path = m_Dir.Write("k.txt", "k");
  const uint32_t before = streamtest::RefCount(m_Storage.Get());
  QebPtr<IXStream> s = Open(m_Storage, path, kOpen_Read);
  // An open stream holds one reference to its storage and gives it back when it is released, so a
  // caller may drop the storage first.
  EXPECT_EQ(streamtest::RefCount(m_Storage.Get()), before + 1);
  s = nullptr;
  EXPECT_EQ(streamtest::RefCount(m_Storage.Get()), before);
}

TEST_F(XFileSystemStorageTest, WrappedFileIsNotClosed) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("abc", f);
  {
    QebPtr<IXExtendedStream> s;
    // Attach takes over the reference the creating function returned without adding another.
    s.Attach(QebCreateFileSystemStream(f));
    uint32_t pos = 0;
    s->Seek(0, XSTREAM_SEEK_CUR, &pos);
    // Wrapping does not rewind: the stream starts where the FILE stood, after "abc".
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(s->Write("d", 1, nullptr), S_OK);
  }
  // Moving the FILE also writes out the buffered "d" and permits the read that follows.
  EXPECT_EQ(std::fseek(f, 0, SEEK_SET), 0);  // still open
  char buf[8] = {};
  EXPECT_EQ(std::fread(buf, 1, 8, f), 4u);
  EXPECT_STREQ(buf, "abcd");
  std::fclose(f);
}

TEST_F(XFileSystemStorageTest, DefaultStorageIsASingleton) {
  IXStorage* root = QebGetDefaultFileSystem();
  ASSERT_NE(root, nullptr);
  // The "new" call hands out the existing instance too.
  EXPECT_EQ(QebNewDefaultFileSystem(), root);
  EXPECT_EQ(XDefaultFileSystemStorage::GetExisting(), static_cast<XDefaultFileSystemStorage*>(root));
  QebAssertCapture capture;
  {
    // Building another one directly trips the assertion, which the capture declared above records.
    QebPtr<XDefaultFileSystemStorage> second(new XDefaultFileSystemStorage());
    EXPECT_TRUE(capture.HasExpression("c_pInstance == 0"));
  }
}

TEST_F(XFileSystemStorageTest, FileObject) {
  const std::string path = m_Dir.Write("file.txt", "contents");
  XFile file;
  char buf[16];
  uint32_t n = 5;
  // A file that was never opened answers E_FAIL to these calls, except that Flush gives E_NOTIMPL
  // and QueryFlag false. Read still clears its count.
  EXPECT_EQ(file.Close(), E_FAIL);
  EXPECT_EQ(file.Read(buf, 4, &n), E_FAIL);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(file.Write("x", 1, nullptr), E_FAIL);
  EXPECT_EQ(file.Seek(0, 0, nullptr), E_FAIL);
  EXPECT_EQ(file.Stat(nullptr), E_FAIL);
  EXPECT_FALSE(file.QueryFlag());
  EXPECT_EQ(file.Flush(), E_NOTIMPL);

  ASSERT_EQ(file.Open(path.c_str(), kOpen_Read), S_OK);
  ASSERT_EQ(file.Read(buf, 16, &n), S_OK);
  EXPECT_EQ(std::string(buf, n), "contents");
  EXPECT_EQ(file.Flush(), S_OK);
  EXPECT_EQ(file.Close(), S_OK);
  EXPECT_EQ(file.Open(m_Dir.Path("absent").c_str(), kOpen_Read), XSTREAM_E_OPENFAILED);
  EXPECT_FALSE(file.IsOpen());

  // File information: a closed file takes the stream that answered; an open
  // one keeps its own stream.
  XFileInfo info;
  ASSERT_EQ(file.GetFileInfo(path.c_str(), &info), S_OK);
  EXPECT_EQ(info.uSize, 8u);
  // The query left the closed file open on the answering stream, so it has to be closed before the
  // next case.
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Close(), S_OK);
  ASSERT_EQ(file.Open(path.c_str(), kOpen_Read), S_OK);
  IXStream* mine = file.GetStream();
  ASSERT_EQ(file.GetFileInfo(path.c_str(), &info), S_OK);
  EXPECT_EQ(file.GetStream(), mine);
  // One reference means that the stream which answered was let go and the file's own stream gained
  // no extra holder.
  EXPECT_EQ(streamtest::RefCount(mine), 1u);
}

}  // namespace
