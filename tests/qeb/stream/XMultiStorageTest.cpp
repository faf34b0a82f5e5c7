/*
 * Runs an XMultiStorage through alias resolution, search order, write routing and recorded
 * playback. MockStorage supplies named files and logs what it is asked for, so the tests judge
 * routing by the paths, flags and quiet depths that arrive there. The later tests use a real
 * temporary directory, or recordings in which an open for reading takes the next entry whatever
 * its name. Aliases have to be registered before the opens that use them, because a name without
 * one fails unless a recording is playing.
 */
#include "qeb/stream/XMultiStorage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "qeb/stream/XFileSystemStorage.h"
#include "qeb/stream/XLafStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/stream/XStorageBase.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XString.h"
#include "tests/qeb/stream/StreamTestSupport.h"

namespace {

using Handler = streamtest::RecordingFileEventHandler;

// A storage of named in-memory files that records every open it is asked for.
class MockStorage : public QebObject<XStorageBase, QEB::OnHeap> {
 public:
  QEB_BEGIN_INTERFACE_MAP(MockStorage)
  QEB_INTERFACE_ENTRY(IID_IXStorage, XStorageBase)
  QEB_END_INTERFACE_MAP()

  HRESULT OpenStreamDirect(const char* pszName, uint32_t uFlags, IXStream** ppStream) override {
    // Forwards so that direct opens land in the same log as ordinary ones.
    return OpenStream(pszName, uFlags, ppStream);
  }
  // The call is logged before the lookup, so probes that miss are recorded too. The three vectors
  // grow together, and one index describes the same call in each.
  HRESULT OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) override {
    m_Opens.push_back(pszName);
    m_Flags.push_back(uFlags);
    m_QuietDepths.push_back(QebGetQuietFileFailureDepth());
    *ppStream = nullptr;
    auto it = m_Files.find(pszName);
    // A missing name fails only without kOpen_Write. With it the caller gets an empty stream, but
    // m_Files is not changed, so a later read of that name still misses.
    if (it == m_Files.end() && !(uFlags & kOpen_Write)) return XSTREAM_E_OPENFAILED;
    // The conditional yields a temporary string, and the const reference keeps it alive until the
    // function returns, past the call that takes its data pointer.
    const std::string& content = it == m_Files.end() ? std::string() : it->second;
    *ppStream = QebCreateMemoryStream(content.data(), uint32_t(content.size()));
    return S_OK;
  }
  HRESULT OpenStorage(const char*, uint32_t, IXStorage** ppStorage) override {
    *ppStorage = nullptr;
    return E_FAIL;
  }
  // Fills in only the size and hands back no stream, even when the caller asks for one.
  HRESULT GetFileInfo(const char* pszName, XFileInfo* pInfo, IXStream** ppStream) override {
    if (ppStream) *ppStream = nullptr;
    auto it = m_Files.find(pszName);
    if (it == m_Files.end()) return E_FAIL;
    pInfo->uSize = uint32_t(it->second.size());
    return S_OK;
  }

  std::map<std::string, std::string> m_Files;
  std::vector<std::string> m_Opens;
  std::vector<uint32_t> m_Flags;
  // Sampled inside each open, because XMultiStorage raises and lowers the depth around single
  // probes and it is back to its old value once the outer open returns.
  std::vector<int32_t> m_QuietDepths;
};

// Starts at the current position and stops when a read fails or delivers no bytes, so an error
// part way looks the same as the end of the stream.
std::string ReadAll(IXStream* s) {
  std::string out;
  char buf[256];
  uint32_t n = 0;
  while (SUCCEEDED(s->Read(buf, sizeof(buf), &n)) && n) out.append(buf, n);
  return out;
}

class XMultiStorageTest : public ::testing::Test {
 protected:
  // Gives "<fail>" in place of a path on failure, which lets a single string comparison cover both
  // outcomes.
  std::string Resolve(const char* path, HRESULT* pHr = nullptr) {
    XString out;
    HRESULT hr = m_Multi->ResolvePath(path, out, nullptr);
    if (pHr) *pHr = hr;
    return SUCCEEDED(hr) ? std::string(out.c_str()) : std::string("<fail>");
  }
  QebPtr<IXStream> Open(const char* name, uint32_t flags, HRESULT* pHr = nullptr) {
    QebPtr<IXStream> s;
    HRESULT hr = m_Multi->OpenStream(name, flags, s.GetAddressOf());
    if (pHr) *pHr = hr;
    return s;
  }

  // gtest builds a new fixture object for each test, so aliases and storages never carry over from
  // one test to another.
  QebPtr<XMultiStorage> m_Multi{XMultiStorage::Create()};
};

TEST_F(XMultiStorageTest, AliasResolution) {
  ASSERT_EQ(m_Multi->AddAlias("data", "c:/game/data", nullptr), S_OK);
  ASSERT_EQ(m_Multi->AddAlias("Data", "/opt/zarns/Data", nullptr), S_OK);
  ASSERT_EQ(m_Multi->AddAlias("root", "", nullptr), S_OK);
  // The backslash becomes a slash and the doubled slash collapses, so "/a//b\c.txt" is appended to
  // the root as "/a/b/c.txt".
  EXPECT_EQ(Resolve("data:/a//b\\c.txt"), "c:/game/data/a/b/c.txt");
  ASSERT_EQ(m_Multi->AddAlias("data", "d:/x", nullptr), S_OK);  // updated in place
  EXPECT_EQ(Resolve("data:/a//b\\c.txt"), "d:/x/a/b/c.txt");
  EXPECT_EQ(Resolve("Data:/x.txt"), "/opt/zarns/Data/x.txt");
  EXPECT_EQ(Resolve("Data:x.txt"), "/opt/zarns/Datax.txt");  // the rest is appended as written  // an absolute root keeps its '/'
  // With an empty root the leading slash is dropped as well, which keeps the result relative
  // instead of turning it into an absolute path.
  EXPECT_EQ(Resolve("root:/Scripts\\\\x.txt"), "Scripts/x.txt");
  EXPECT_EQ(Resolve("DATA:file"), "<fail>");  // names match case-sensitively
  EXPECT_EQ(Resolve("dat:file"), "<fail>");
  EXPECT_EQ(Resolve("no alias here"), "<fail>");
  // Three and not four: the second "data" replaced the first, while "Data" differs in case and has
  // its own entry.
  EXPECT_EQ(m_Multi->GetAliasCount(), 3u);
}

TEST_F(XMultiStorageTest, AliasesDefinedThroughEarlierAliasesAreFixed) {
  m_Multi->AddAlias("data", "/game/data", nullptr);
  // The root is resolved when the alias is added and kept as "/game/data/Scripts", which is why
  // removing "data" below does not affect it.
  m_Multi->AddAlias("scripts", "data:/Scripts", nullptr);
  EXPECT_EQ(Resolve("scripts:/a.txt"), "/game/data/Scripts/a.txt");
  m_Multi->RemoveAlias("data");
  EXPECT_EQ(Resolve("scripts:/a.txt"), "/game/data/Scripts/a.txt");
  EXPECT_EQ(Resolve("data:/a.txt"), "<fail>");
  m_Multi->RemoveAlias("never there");
  EXPECT_EQ(m_Multi->GetAliasCount(), 1u);
}

TEST_F(XMultiStorageTest, PathsFromDataStayBelowTheirRoot) {
  m_Multi->AddAlias("data", "/game/data", nullptr);
  // All but one of these would climb out of the root, such as "/a/../../etc/passwd", which goes
  // down one level and up two. The exception, "data:c:/x", has a second colon after the alias.
  for (const char* bad : {"data:../secret", "data:/a/../../etc/passwd", "data:a\\..\\..\\x", "data:c:/x",
                          "data:/..", "data:.."}) {
    HRESULT hr = S_OK;
    EXPECT_EQ(Resolve(bad, &hr), "<fail>") << bad;
    EXPECT_EQ(hr, E_FAIL);
  }
  // Only a whole ".." component is refused. The dots inside "b..c" are part of a name, and "."
  // components stay in the path.
  EXPECT_EQ(Resolve("data:/./a/./b..c/x.txt"), "/game/data/./a/./b..c/x.txt");
}

TEST_F(XMultiStorageTest, SearchPathOrderAndTheFileEventHandler) {
  QebPtr<MockStorage> first(new MockStorage());
  QebPtr<MockStorage> second(new MockStorage());
  second->m_Files["base/x.txt"] = "second";
  QebPtr<Handler> handler(new Handler());
  ASSERT_EQ(m_Multi->AddStorage(first), S_OK);
  ASSERT_EQ(m_Multi->AddStorage(second), S_OK);
  m_Multi->SetFileEventHandler(handler);
  m_Multi->AddAlias("data", "base", nullptr);

  HRESULT hr;
  QebPtr<IXStream> s = Open("data:/x.txt", kOpen_Read, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(ReadAll(s), "second");
  // The miss in the first storage is not an event, since a later storage had the file.
  EXPECT_TRUE(handler->m_Names.empty());
  // Only the last storage's failure counts: the depth is raised for the others.
  EXPECT_EQ(first->m_QuietDepths.back(), 1);
  EXPECT_EQ(second->m_QuietDepths.back(), 0);
  // The depth has to return to 0 after the open. Left raised, it would silence later failures, as
  // the QebQuietFileFailures step below shows.
  EXPECT_EQ(QebGetQuietFileFailureDepth(), 0);

  s = Open("data:/missing.txt", kOpen_Read, &hr);
  EXPECT_EQ(hr, XSTREAM_E_OPENFAILED);
  EXPECT_FALSE(s);
  // The handler receives the name as the caller wrote it, alias included, and not the resolved
  // "base/missing.txt".
  EXPECT_EQ(handler->m_Names, (std::vector<std::string>{"data:/missing.txt"}));

  // A failure can be kept from the handler by a flag on the open or by raising the quiet depth
  // around it. The count stays at 1 through both.
  Open("data:/missing.txt", kOpen_Read | kOpen_NoFileEvent, &hr);
  EXPECT_EQ(handler->m_Names.size(), 1u);
  QebQuietFileFailures(true);
  Open("data:/missing.txt", kOpen_Read, &hr);
  QebQuietFileFailures(false);
  EXPECT_EQ(handler->m_Names.size(), 1u);

  // A name without an alias fails with E_FAIL and reaches the handler.
  Open("plain.txt", kOpen_Read, &hr);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(handler->m_Names.back(), "plain.txt");
}

TEST_F(XMultiStorageTest, WriteStorageFirstForWrites) {
  QebPtr<MockStorage> a(new MockStorage());
  QebPtr<MockStorage> b(new MockStorage());
  m_Multi->AddStorage(a);
  m_Multi->AddStorage(b);
  m_Multi->AddAlias("save", "", nullptr);
  QebPtr<MockStorage> outside(new MockStorage());
  // Only a storage already on the search path can become the write storage.
  EXPECT_EQ(m_Multi->SetWriteStorage(outside), E_FAIL);
  ASSERT_EQ(m_Multi->SetWriteStorage(b), S_OK);

  HRESULT hr;
  Open("save:/profile.dat", kOpen_Write, &hr);
  ASSERT_EQ(hr, S_OK);
  // The storage a comes first in the search order, yet a write does not probe it.
  EXPECT_TRUE(a->m_Opens.empty());
  EXPECT_EQ(b->m_Opens, (std::vector<std::string>{"profile.dat"}));

  Open("save:/profile.dat", kOpen_Read, &hr);  // reads go down the path in order
  EXPECT_EQ(a->m_Opens.size(), 1u);

  ASSERT_EQ(m_Multi->RemoveStorage(b), S_OK);
  EXPECT_EQ(m_Multi->RemoveStorage(b), E_FAIL);
  Open("save:/other.dat", kOpen_Write, &hr);
  EXPECT_EQ(a->m_Opens.back(), "other.dat");  // the write storage went with it
}

TEST_F(XMultiStorageTest, AliasStorageFallbackAndFlags) {
  QebPtr<MockStorage> zip(new MockStorage());
  zip->m_Files["Scripts/a.txt"] = "from zip";
  QebPtr<MockStorage> path(new MockStorage());
  path->m_Files["disk/./Scripts/b.txt"] = "from disk";
  QebPtr<MockStorage> fallback(new MockStorage());
  fallback->m_Files["disk/./scripts/c.txt"] = "from fallback";
  m_Multi->AddStorage(path);
  m_Multi->SetFallbackStorage(fallback);
  // The "./" that ends the root divides the resolved path: the alias's own storage is asked for
  // the part after it, the other storages for the whole.
  m_Multi->AddAlias("scripts", "disk/./", zip, 1);

  HRESULT hr;
  QebPtr<IXStream> s = Open("scripts:Scripts/a.txt", kOpen_Read, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(ReadAll(s), "from zip");
  EXPECT_EQ(zip->m_Opens.back(), "Scripts/a.txt");  // the text after "./"

  s = Open("scripts:Scripts/b.txt", kOpen_Read, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(ReadAll(s), "from disk");
  EXPECT_EQ(path->m_Opens.back(), "disk/./Scripts/b.txt");
  // The storage sees kOpen_AliasFlag although the caller passed only kOpen_Read.
  EXPECT_EQ(path->m_Flags.back(), uint32_t(kOpen_Read | kOpen_AliasFlag));

  s = Open("scripts:Scripts/C.txt", kOpen_Read, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(ReadAll(s), "from fallback");
  // The fallback is asked with the path in lower case: "Scripts/C.txt" arrives as "scripts/c.txt".
  // The mock matches names exactly, so without that step the open would miss.
  EXPECT_EQ(fallback->m_Opens.back(), "disk/./scripts/c.txt");

  uint8_t flag = 0;
  XString out;
  IXStorage* storage = nullptr;
  // When the alias has its own storage, the path comes back relative to that storage, "x" and not
  // "disk/./x".
  ASSERT_EQ(m_Multi->ResolvePath("scripts:x", out, &storage, &flag), S_OK);
  EXPECT_EQ(storage, zip.Get());
  EXPECT_EQ(flag, 1);
  EXPECT_STREQ(out.c_str(), "x");
}

TEST_F(XMultiStorageTest, StorageArrayRules) {
  QebPtr<MockStorage> a(new MockStorage());
  QebPtr<MockStorage> b(new MockStorage());
  EXPECT_EQ(m_Multi->AddStorage(a), S_OK);
  EXPECT_EQ(m_Multi->AddStorage(a), E_FAIL);
  EXPECT_EQ(m_Multi->AddStorageFirst(b), S_OK);
  // A storage can be listed once only, whichever end it is added from. The refused call also
  // leaves the order as it was.
  EXPECT_EQ(m_Multi->AddStorageFirst(a), E_FAIL);
  EXPECT_EQ(m_Multi->GetStorageCount(), 2u);
  EXPECT_EQ(m_Multi->GetStorage(0), b.Get());
  EXPECT_EQ(m_Multi->GetStorage(1), a.Get());
  // The capture has to exist before the out-of-range call, which reports an assertion and then
  // returns null.
  QebAssertCapture capture;
  EXPECT_EQ(m_Multi->GetStorage(2), nullptr);
  EXPECT_TRUE(capture.HasExpression("nIndex < m_StorageArray.size()"));
  // One reference belongs to the local pointer and one to the array, so the two refused additions
  // left none behind.
  EXPECT_EQ(streamtest::RefCount(a.Get()), 2u);
  m_Multi = nullptr;
  EXPECT_EQ(streamtest::RefCount(a.Get()), 1u);
}

TEST_F(XMultiStorageTest, FilesBelowADataRootAreFoundWhateverTheirCase) {
  streamtest::TempDir dir("qeb_multi_case");
  dir.Write("Data/Scripts/Schemes/Default.txt", "scheme");
  QebPtr<XFileSystemStorage> fs(new XFileSystemStorage());
  m_Multi->AddStorage(fs);
  m_Multi->AddAlias("data", dir.Path("Data").c_str(), nullptr);
  HRESULT hr;
  // Every component below the root differs in case from the file on disk. Where the file system
  // itself ignores case, this open would succeed without any special lookup.
  QebPtr<IXStream> s = Open("data:/scripts/SCHEMES/default.TXT", kOpen_Read, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(ReadAll(s), "scheme");
  // The file named here exists, but the path reaches it through the parent of the root and is
  // refused.
  s = Open("data:/../Data/Scripts/Schemes/Default.txt", kOpen_Read, &hr);
  EXPECT_EQ(hr, E_FAIL);
}

// Builds a recording: each entry is the absolute end offset, then the data.
std::string Recording(const std::vector<std::string>& entries) {
  std::string out;
  for (const std::string& e : entries) {
    // The offset counts from the start of the recording and includes the four header bytes. For
    // "first", "" and "third entry" the ends are 9, 13 and 28.
    const uint32_t end = uint32_t(out.size() + 4 + e.size());
    // Written low byte first, so 9 is stored as 09 00 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(char(end >> (8 * i)));
    out += e;
  }
  return out;
}

TEST_F(XMultiStorageTest, RecordedFilePlayback) {
  QebPtr<MockStorage> store(new MockStorage());
  store->m_Files["rec.laf"] = Recording({"first", "", "third entry"});
  store->m_Files["real.txt"] = "real";
  m_Multi->AddStorage(store);
  m_Multi->AddAlias("r", "", nullptr);
  ASSERT_EQ(m_Multi->LoadLaf("r:rec.laf"), S_OK);

  HRESULT hr;
  QebPtr<IXStream> s = Open("r:anything", kOpen_Read, &hr);
  ASSERT_EQ(hr, S_OK);
  XStreamStats st;
  s->Stat(&st);
  // The size is that of the entry, 9 - 4 = 5, not the 28 bytes of the recording.
  EXPECT_EQ(st.uSize, 5u);
  EXPECT_EQ(ReadAll(s), "first");
  s = Open("whatever, no alias", kOpen_Read, &hr);
  ASSERT_EQ(hr, S_OK);
  // An empty entry is valid: the open succeeds and the first read finds no data.
  EXPECT_EQ(ReadAll(s), "");

  // Writes and disabled playback go to the search path.
  QebPtr<IXStream> w = Open("r:real.txt", kOpen_Write, &hr);
  EXPECT_EQ(hr, S_OK);
  m_Multi->SetLafEnabled(false);
  s = Open("r:real.txt", kOpen_Read, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(ReadAll(s), "real");
  // Switching playback off did not move the position, so the next open takes the third entry.
  m_Multi->SetLafEnabled(true);

  // An entry not read to its end is skipped when the next one is taken.
  s = Open("r:x", kOpen_Read, &hr);
  char buf[5];
  uint32_t n = 0;
  ASSERT_EQ(s->Read(buf, 5, &n), S_OK);
  EXPECT_EQ(std::string(buf, n), "third");
  QebAssertCapture capture;
  s = Open("r:x", kOpen_Read, &hr);
  EXPECT_EQ(hr, E_FAIL);  // the end of the recording
  EXPECT_TRUE(capture.HasExpression("m_nCurr == m_nHead"));

  ASSERT_EQ(m_Multi->LoadLaf(nullptr), S_OK);
  EXPECT_EQ(m_Multi->GetLaf(), nullptr);
  s = Open("r:real.txt", kOpen_Read, &hr);
  EXPECT_EQ(ReadAll(s), "real");
  EXPECT_EQ(m_Multi->LoadLaf("r:absent.laf"), XSTREAM_E_OPENFAILED);
}

TEST_F(XMultiStorageTest, RecordedOffsetsAreBoundedByTheFile) {
  QebPtr<MockStorage> store(new MockStorage());
  std::string beyond = Recording({"ok"});
  // The explicit length of 4 is needed because the literal contains zero bytes. The offset reads
  // as 65535 in a file of 14 bytes.
  beyond += std::string("\xFF\xFF\x00\x00", 4) + "data";  // ends far past the file
  // The end offset is 2, while the data of the first entry starts at 4.
  std::string backwards = std::string("\x02\x00\x00\x00", 4) + "xx";  // ends before it starts
  store->m_Files["beyond.laf"] = beyond;
  store->m_Files["backwards.laf"] = backwards;
  m_Multi->AddStorage(store);
  m_Multi->AddAlias("r", "", nullptr);

  // Loading does not check the offsets. The good first entry still plays, and the bad one fails
  // when its turn comes.
  ASSERT_EQ(m_Multi->LoadLaf("r:beyond.laf"), S_OK);
  HRESULT hr;
  QebPtr<IXStream> s = Open("r:a", kOpen_Read, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(ReadAll(s), "ok");
  s = Open("r:b", kOpen_Read, &hr);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_FALSE(s);

  ASSERT_EQ(m_Multi->LoadLaf("r:backwards.laf"), S_OK);
  s = Open("r:a", kOpen_Read, &hr);
  EXPECT_EQ(hr, E_FAIL);

  // The stream itself never reads past the entry.
  QebPtr<IXMemoryMappedStream> raw;
  const std::string rec = Recording({"abc"}) + "trailing";
  raw.Attach(QebCreateMemoryStream(rec.data(), uint32_t(rec.size())));
  QebPtr<XLafStream> laf(new XLafStream(raw));
  ASSERT_EQ(laf->NextEntry(), S_OK);
  char buf[32];
  uint32_t n = 0;
  ASSERT_EQ(laf->Read(buf, 32, &n), S_OK);
  EXPECT_EQ(std::string(buf, n), "abc");
  EXPECT_EQ(laf->Seek(0, XSTREAM_SEEK_CUR, &n), S_OK);
  // Positions count from the start of the underlying stream: 4 header bytes and 3 data bytes give
  // 7.
  EXPECT_EQ(n, 7u);
  QebAssertCapture capture;
  EXPECT_EQ(laf->Write("x", 1, nullptr), E_NOTIMPL);
  // The bytes "trai" are taken as an end offset, which lies far past the 15 bytes of the stream.
  EXPECT_EQ(laf->NextEntry(), E_FAIL);  // "trailing" is not a valid entry
}

}  // namespace
