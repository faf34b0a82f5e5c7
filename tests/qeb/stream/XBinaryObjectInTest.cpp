/*
 * Writes object graphs with XBinaryObjectOut, often patches the bytes, and reads them back with
 * one XBinaryObjectIn per test. Good files must restore values, sharing, versions and the
 * post-load order. Damaged ones must fail with no root handed out and no node left alive, which
 * the tear-down checks after each test. The patches rely on the file's layout: a 64-byte header,
 * 64-byte type entries, a GUID and a schema chunk of 16 bytes each, the strings, then the records.
 */
#include "qeb/stream/XBinaryObjectIn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "ObjectStreamTestSupport.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/Qebmo.h"
#include "sys/base/SysByteOrder.h"

using namespace objtest;

namespace {

class XBinaryObjectInTest : public ::testing::Test {
 protected:
  // The log is static and would otherwise carry over from the test before. The reader is held by
  // the one reference taken here and given back in TearDown.
  void SetUp() override {
    RegisterTestClasses();
    TNode::s_PostLoadLog.clear();
    m_pReader = XBinaryObjectIn::Create();
    m_pReader->AddRef();
  }
  // Nodes can link to each other or to themselves, so their counts alone would not free them. The
  // links must be cut before the live nodes are counted.
  void TearDown() override {
    m_pReader->Release();
    TNode::UnlinkAll();
    EXPECT_EQ(TNode::LiveCount(), 0u);  // nothing leaked, whatever the file held
  }
  // Uses a new writer for each call, so the reader is the only object whose state can pass from
  // one file to the next.
  static std::vector<uint8_t> Write(IXSerializable* pRoot) {
    QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
    return WriteWith(pWriter, pRoot);
  }
  HRESULT Read(const std::vector<uint8_t>& bytes, IXSerializable** ppRoot) {
    return ReadWith(m_pReader, bytes.data(), bytes.size(), ppRoot);
  }
  // Reads and drops the graph; the result.
  HRESULT ReadAndDrop(const std::vector<uint8_t>& bytes) {
    IXSerializable* pRoot = nullptr;
    const HRESULT hr = Read(bytes, &pRoot);
    // A failed read must not hand out a partly built graph. Drop accepts the null root and still
    // cuts the links of nodes left behind.
    if (hr < 0) {
      EXPECT_EQ(pRoot, nullptr);
    }
    Drop(pRoot);
    return hr;
  }

  XBinaryObjectIn* m_pReader = nullptr;
};

// The last 32 bytes are the GUID and schema chunks, with no schema data. With three types this
// gives 64 + 192 + 32 = 288.
size_t InStringChunkAt(const std::vector<uint8_t>& b) { return 64 + sys::LoadLE32(b.data() + 24) * 64 + 32; }
// Skips the chunk's 12-byte head, a 4-byte offset for each string, and the characters, whose total
// size is at +8. Three strings of 12 bytes in all, in a chunk at 288, put the records at 288 + 12
// + 12 + 12 = 324.
size_t RecordsAt(const std::vector<uint8_t>& b) {
  const size_t at = InStringChunkAt(b);
  return at + 12 + sys::LoadLE32(b.data() + at + 4) * 4 + sys::LoadLE32(b.data() + at + 8);
}

}  // namespace

TEST_F(XBinaryObjectInTest, RoundTripKeepsValuesSharedAndSelfReferences) {
  SampleGraph g;
  IXSerializable* pRoot = nullptr;
  ASSERT_EQ(Read(Write(g.pRoot), &pRoot), S_OK);
  g.ExpectEqual(pRoot);
  TNode* r = AsNode(pRoot);
  EXPECT_EQ(r->uSeenVersion, 2);      // TNode's version byte in the file
  EXPECT_EQ(r->uSeenBaseVersion, 4);  // TBase, listed with no objects
  EXPECT_EQ(r->children[0]->uSeenVersion, 1);  // TLeaf
  Drop(pRoot);

  // A null root reads back as null.
  ASSERT_EQ(Read(Write(nullptr), &pRoot), S_OK);
  EXPECT_EQ(pRoot, nullptr);
}

// Higher priorities run first. The root and second0 both have 0 and keep the order in which they
// were added, though p5 and p10 lie between them in the graph.
TEST_F(XBinaryObjectInTest, PostLoadCallbacksRunByPriorityThenInTheOrderAdded) {
  TNode* pRoot = New<TNode>();
  pRoot->strName = "first0";
  pRoot->iPriority = 0;
  for (auto [pszName, iPriority] : {std::pair{"p5", 5}, {"p10", 10}, {"second0", 0}}) {
    TNode* p = New<TNode>();
    p->strName = pszName;
    p->iPriority = iPriority;
    pRoot->AddChild(p);
    // The parent holds the child from here on, so releasing the root later frees them all.
    p->Release();
  }
  const std::vector<uint8_t> bytes = Write(pRoot);
  pRoot->Release();
  EXPECT_EQ(ReadAndDrop(bytes), S_OK);
  EXPECT_EQ(TNode::s_PostLoadLog, (std::vector<std::string>{"p10", "p5", "first0", "second0"}));
}

TEST_F(XBinaryObjectInTest, VersionsMagicAndTags) {
  TNode* pRoot = New<TNode>();
  const std::vector<uint8_t> good = Write(pRoot);
  pRoot->Release();
  DebugCapture capture;

  // 0x01000000 files have no GUID chunk.
  std::vector<uint8_t> v1 = good;
  // The GUID chunk follows the type table. With TBase and TNode listed it is at 64 + 2 * 64 = 192.
  const size_t uGuidAt = 64 + sys::LoadLE32(good.data() + 24) * 64;
  v1.erase(v1.begin() + static_cast<ptrdiff_t>(uGuidAt), v1.begin() + static_cast<ptrdiff_t>(uGuidAt + 16));
  sys::StoreLE32(v1.data() + 4, 0x01000000u);
  EXPECT_EQ(ReadAndDrop(v1), S_OK);

  std::vector<uint8_t> newer = good;
  // One above 0x02000000, the version the writer stores, so the smallest step past it is already
  // refused.
  sys::StoreLE32(newer.data() + 4, 0x02000001u);
  EXPECT_EQ(ReadAndDrop(newer), E_FAIL);

  std::vector<uint8_t> magic = good;
  magic[0] = 'N';
  EXPECT_EQ(ReadAndDrop(magic), E_FAIL);

  std::vector<uint8_t> tag = good;
  tag[RecordsAt(tag)] = 'X';  // "XNOD" where "TNOD" is expected
  EXPECT_EQ(ReadAndDrop(tag), E_FAIL);

  // The version of a class level comes from the file, even for a class
  // listed with no objects.
  std::vector<uint8_t> version = good;
  // Makes sure that the first table entry is TBase before its version byte, at +4 of the entry, is
  // patched.
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(version.data()) + 64 + 32), "TBase");
  version[64 + 4] = 9;
  IXSerializable* pRead = nullptr;
  ASSERT_EQ(Read(version, &pRead), S_OK);
  EXPECT_EQ(AsNode(pRead)->uSeenBaseVersion, 9);
  Drop(pRead);
}

// The graph lists three types, TBase, TLeaf and TNode, with 0, 1 and 2 objects. Several patched
// counts are chosen so that their product with the element size does not fit in 32 bits or nearly
// fills them: 0x40000000 * 4 wraps to 0, and 0x3FFFFFFF * 4 is 0xFFFFFFFC. The object count of 2
// contradicts the table's sum of 3. Offset 20 in a TNode record, after the tag, Int32, Float32 and
// Float64, holds the name's index. The byte before the records is the last string's NUL. Six bytes
// of 0x80 exceed the five that a 32-bit count number can take.
TEST_F(XBinaryObjectInTest, CorruptFilesFailWithAClearError) {
  SampleGraph g;
  const std::vector<uint8_t> good = Write(g.pRoot);
  const size_t uStrings = InStringChunkAt(good);
  const size_t uRecords = RecordsAt(good);
  const std::pair<const char*, std::function<void(std::vector<uint8_t>&)>> kCases[] = {
      {"type count", [](auto& b) { sys::StoreLE32(b.data() + 24, 0xFFFFFFFFu); }},
      {"object count", [](auto& b) { sys::StoreLE32(b.data() + 28, 0xFFFFFFFFu); }},
      {"object count below the table", [](auto& b) { sys::StoreLE32(b.data() + 28, 2); }},
      {"root id", [](auto& b) { sys::StoreLE32(b.data() + 32, 99); }},
      {"instance count", [](auto& b) { sys::StoreLE32(b.data() + 64 + 64 + 8, 0x40000000u); }},
      {"type magic", [](auto& b) { b[64 + 64] = 'X'; }},
      {"schema size", [](auto& b) { sys::StoreLE32(b.data() + 64 + 3 * 64 + 24, 0x7FFFFFFFu); }},
      {"string count", [uStrings](auto& b) { sys::StoreLE32(b.data() + uStrings + 4, 0x3FFFFFFFu); }},
      {"string offset", [uStrings](auto& b) { sys::StoreLE32(b.data() + uStrings + 12, 0x10000); }},
      {"string without NUL", [uRecords](auto& b) { b[uRecords - 1] = 'x'; }},
      {"string index", [uRecords](auto& b) { b[uRecords + 20] = 0x7F; }},
      {"long count number", [uRecords](auto& b) { std::memset(b.data() + uRecords + 20, 0x80, 6); }},
  };
  DebugCapture capture;
  for (const auto& [pszWhat, patch] : kCases) {
    std::vector<uint8_t> bad = good;
    patch(bad);
    EXPECT_LT(ReadAndDrop(bad), 0) << pszWhat;
  }
  EXPECT_NE(capture.Text().find("corrupt object file"), std::string::npos);

  // Every cut-short file fails; the same reader then reads a good one.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_LT(ReadAndDrop(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(n))), 0) << n;
  // No flipped byte crashes the reader or leaks (checked on tear-down).
  for (size_t i = 0; i < good.size(); ++i) {
    // The result is not checked, since a flip inside a plain value, such as an integer, still
    // leaves a readable file.
    std::vector<uint8_t> flipped = good;
    flipped[i] ^= 0xA5;
    ReadAndDrop(flipped);
  }
  // The reader has been through all the failures above, so this also shows that none of them left
  // state behind.
  IXSerializable* pRoot = nullptr;
  ASSERT_EQ(Read(good, &pRoot), S_OK);
  g.ExpectEqual(pRoot);
  Drop(pRoot);
}

// Only the class id in the type table is replaced; the name and the object count of 1 stay. TBase
// is accepted in the list while it has no objects, but fails here because an object of it would
// have to be created.
TEST_F(XBinaryObjectInTest, AFileCreatesOnlySerialisableClasses) {
  TNode* pRoot = New<TNode>();
  const std::vector<uint8_t> good = Write(pRoot);
  pRoot->Release();
  // The type table: TBase (no objects), TNode (the root).
  const size_t uNodeId = 64 + 64 + 16;
  ASSERT_EQ(sys::GuidFromBytes(good.data() + uNodeId), CLSID_TNode);
  const struct {
    GUID id;
    const char* pszMessage;
  } kCases[] = {
      {CLSID_TService, "class 'TService' cannot be created from a file"},
      {CLSID_TPlain, "class 'TPlain' is not serialisable"},
      {CLSID_TBase, "class 'TBase' cannot be created from a file"},  // no creation function
      {{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}, "unknown class {12345678-0001-0002-0304-05060708090A}"},
  };
  for (const auto& c : kCases) {
    // A new capture for each case keeps the message of one case from satisfying the next.
    DebugCapture capture;
    std::vector<uint8_t> bad = good;
    sys::GuidToBytes(c.id, bad.data() + uNodeId);
    EXPECT_EQ(ReadAndDrop(bad), E_FAIL);
    EXPECT_NE(capture.Text().find(c.pszMessage), std::string::npos) << capture.Text();
  }
  // The refusal must come before creation, so no instance of either class may exist.
  EXPECT_EQ(TService::c_class.GetInstanceCount(), 0u);
  EXPECT_EQ(TPlain::c_class.GetInstanceCount(), 0u);
}

TEST_F(XBinaryObjectInTest, NullArraysConsumeExactlyTheirBytes) {
  TSkip* pSkip = static_cast<TSkip*>(static_cast<IXSerializable*>(TSkip::c_class.CreateInstance()));
  pSkip->AddRef();
  pSkip->iMarker = 77;
  const std::vector<uint8_t> bytes = Write(pSkip);
  pSkip->Release();
  IXSerializable* pRoot = nullptr;
  ASSERT_EQ(Read(bytes, &pRoot), S_OK);
  // The marker comes back as 77 only if the reader is at the right byte when it gets to it.
  EXPECT_EQ(static_cast<TSkip*>(pRoot)->iMarker, 77);
  pRoot->Release();
}

TEST_F(XBinaryObjectInTest, LoadsThroughTheObjectLoaders) {
  SampleGraph g;
  const std::vector<uint8_t> bytes = Write(g.pRoot);
  const char* kFile = "XBinaryObjectInTest.qeb";
  std::FILE* pFile = std::fopen(kFile, "wb");
  ASSERT_NE(pFile, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), pFile);
  std::fclose(pFile);

  QebPtr<IXUnknown> pLoaded;
  ASSERT_EQ(QebLoadObject(kFile, pLoaded.GetAddressOf(), nullptr), S_OK);
  IXSerializable* pRoot = nullptr;
  ASSERT_EQ(pLoaded->QueryInterface(IID_IXSerializable, reinterpret_cast<void**>(&pRoot)), S_OK);
  // QueryInterface gave pRoot its own reference, so the graph stays alive without pLoaded.
  pLoaded = nullptr;
  g.ExpectEqual(pRoot);
  Drop(pRoot);

  QebPtr<IXUnknown> pFromMemory;
  ASSERT_EQ(QebLoadObjectFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), pFromMemory.GetAddressOf()),
            S_OK);
  ASSERT_EQ(pFromMemory->QueryInterface(IID_IXSerializable, reinterpret_cast<void**>(&pRoot)), S_OK);
  pFromMemory = nullptr;
  g.ExpectEqual(pRoot);
  Drop(pRoot);

  DebugCapture capture;
  // 40 bytes end inside the 64-byte header. The pointer was cleared above and must still be null
  // after the failure.
  EXPECT_LT(QebLoadObjectFromMemory(bytes.data(), 40, pFromMemory.GetAddressOf()), 0);
  EXPECT_EQ(pFromMemory, nullptr);
  std::remove(kFile);
  QebReleaseDefaultFileSystem();
}
