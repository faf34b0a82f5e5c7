/*
 * Checks the bytes that XBinaryObjectOut produces, at fixed offsets, without relying on the
 * reader. WriteObject walks the graph from the root, calls SerialiseOut on the objects it meets
 * and gathers types, strings and records. Object ids and string indices in the file follow the
 * sorted tables, not the order of first use. The later tests use small stack objects to look at
 * nested records, failing objects and failing streams, and to show that one writer can be used
 * again after each.
 */
#include "qeb/stream/XBinaryObjectOut.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ObjectStreamTestSupport.h"
#include "qeb/stream/XBinaryObjectIn.h"
#include "sys/base/SysByteOrder.h"

using namespace objtest;

namespace {

class XBinaryObjectOutTest : public ::testing::Test {
 protected:
  // The fixture keeps one writer for the whole test, held by this reference, so tests that save
  // several times also show whether anything carries over.
  void SetUp() override {
    RegisterTestClasses();
    m_pWriter = XBinaryObjectOut::Create();
    m_pWriter->AddRef();
  }
  void TearDown() override {
    m_pWriter->Release();
    TNode::UnlinkAll();
  }
  std::vector<uint8_t> Write(IXSerializable* pRoot, HRESULT* phr = nullptr) { return WriteWith(m_pWriter, pRoot, phr); }

  XBinaryObjectOut* m_pWriter = nullptr;
};

uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return sys::LoadLE32(b.data() + at); }
std::string Str(const std::vector<uint8_t>& b, size_t at, size_t n) { return std::string(b.begin() + at, b.begin() + at + n); }

// Offset of the string chunk (after header, type table, GUID and schema chunks).
size_t OutStringChunkAt(const std::vector<uint8_t>& b) { return 64 + U32(b, 24) * 64 + 16 + 16; }

}  // namespace

// Each byte holds seven bits, and its top bit says that more follow. 300 is 2 * 128 + 44, so the
// first byte is 44 | 0x80 = 0xAC and the second 2. A 32-bit value needs at most five bytes, the
// last with four bits, which is why the buffer has five.
TEST(QebCountNumberTest, SevenBitGroupsLowFirst) {
  struct Case {
    uint32_t uValue;
    std::vector<uint8_t> bytes;
  } const kCases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {300, {0xAC, 0x02}},
      {16383, {0xFF, 0x7F}},
      {16384, {0x80, 0x80, 0x01}},
      {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
  };
  for (const Case& c : kCases) {
    uint8_t a[5];
    const uint32_t n = QebEncodeCountNumber(c.uValue, a);
    EXPECT_EQ(std::vector<uint8_t>(a, a + n), c.bytes) << c.uValue;
  }
}

// The types are sorted by name and include base classes that have no objects of their own. Just
// one object exists, so only TLeaf has a count of 1, and the root's id is 1, as ids start there.
TEST_F(XBinaryObjectOutTest, RootOnlyListsItsClassAndEveryBaseClass) {
  TNode* pRoot = New<TLeaf>();
  pRoot->strName = "n";
  const std::vector<uint8_t> b = Write(pRoot);
  pRoot->Release();
  ASSERT_GE(b.size(), 64u + 3 * 64);
  EXPECT_EQ(Str(b, 0, 4), "MOIK");
  // The version is stored low byte first: 0, 0, 0, 2 is 0x02000000.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 4, b.begin() + 8), (std::vector<uint8_t>{0, 0, 0, 2}));
  for (size_t i = 8; i < 24; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(U32(b, 24), 3u);  // TBase, TLeaf, TNode
  EXPECT_EQ(U32(b, 28), 1u);  // object count
  EXPECT_EQ(U32(b, 32), 1u);  // root id
  for (size_t i = 36; i < 64; ++i) EXPECT_EQ(b[i], 0) << i;

  struct Expected {
    const char* pszName;
    uint8_t uVersion;
    uint32_t uCount;
    const GUID* pId;
  } const kTypes[] = {{"TBase", 4, 0, &CLSID_TBase}, {"TLeaf", 1, 1, &CLSID_TLeaf}, {"TNode", 2, 0, &CLSID_TNode}};
  for (size_t t = 0; t < 3; ++t) {
    const size_t at = 64 + t * 64;
    EXPECT_EQ(Str(b, at, 4), "TYPE");
    EXPECT_EQ(b[at + 4], kTypes[t].uVersion);
    EXPECT_EQ(U32(b, at + 8), kTypes[t].uCount);
    EXPECT_EQ(sys::GuidFromBytes(b.data() + at + 16), *kTypes[t].pId);
    char szName[32];
    std::memcpy(szName, b.data() + at + 32, 32);
    EXPECT_STREQ(szName, kTypes[t].pszName);
    EXPECT_EQ(szName[31], 0);
  }
  // The chunks after the three types start at 256: GUID there, SCHM at 272 and STRS at 288. The
  // schema size at +24 is 0, so the strings follow directly.
  size_t at = 64 + 3 * 64;
  EXPECT_EQ(Str(b, at, 4), "GUID");
  EXPECT_EQ(U32(b, at + 4), 0u);
  EXPECT_EQ(Str(b, at + 16, 4), "SCHM");
  EXPECT_EQ(sys::LoadLE16(b.data() + at + 20), 1);
  EXPECT_EQ(U32(b, at + 24), 0u);
  at += 32;
  EXPECT_EQ(Str(b, at, 4), "STRS");
}

// With no types the string chunk is at 64 + 32 = 96, and its 12-byte head ends the file at 108.
// Root id 0 stands for null.
TEST_F(XBinaryObjectOutTest, NullRootWritesOnlyTheTables) {
  const std::vector<uint8_t> b = Write(nullptr);
  ASSERT_EQ(b.size(), 64u + 16 + 16 + 12);
  EXPECT_EQ(U32(b, 24), 0u);
  EXPECT_EQ(U32(b, 28), 0u);
  EXPECT_EQ(U32(b, 32), 0u);
  EXPECT_EQ(Str(b, 96, 4), "STRS");
  EXPECT_EQ(U32(b, 100), 0u);
  EXPECT_EQ(U32(b, 104), 0u);
}

TEST_F(XBinaryObjectOutTest, ClassNamesAreCutAt31Characters) {
  TNode* pRoot = New<TLongNamed>();
  const std::vector<uint8_t> b = Write(pRoot);
  pRoot->Release();
  // "TBase" < "TLong..." < "TNode"
  char szName[32];
  // The entry is the second in the table, and its name field starts 32 bytes in. The field has 32
  // bytes, so 31 characters leave room for the NUL.
  std::memcpy(szName, b.data() + 64 + 64 + 32, 32);
  EXPECT_EQ(szName[31], 0);
  EXPECT_EQ(std::string(szName), std::string(kLongClassName, 31));
}

TEST_F(XBinaryObjectOutTest, StringsAreSortedAndRenumbered) {
  // First use: "zeta" (root), then "alpha" (child); the table is sorted.
  TNode* pRoot = New<TNode>();
  TNode* pChild = New<TNode>();
  pRoot->strName = "zeta";
  pChild->strName = "alpha";
  pRoot->strLabel = "zeta";  // used twice, stored once
  pRoot->AddChild(pChild);
  pChild->Release();
  const std::vector<uint8_t> b = Write(pRoot);
  pRoot->Release();

  const size_t at = OutStringChunkAt(b);
  EXPECT_EQ(Str(b, at, 4), "STRS");
  ASSERT_EQ(U32(b, at + 4), 3u);  // "", "alpha", "zeta"
  // The size counts the NULs: 1 for the empty string, 6 for "alpha" and 5 for "zeta". The offsets
  // 0, 1 and 7 below are the running sums.
  EXPECT_EQ(U32(b, at + 8), 1u + 6 + 5);
  EXPECT_EQ(U32(b, at + 12), 0u);
  EXPECT_EQ(U32(b, at + 16), 1u);
  EXPECT_EQ(U32(b, at + 20), 7u);
  // The length of 12 is needed because the characters contain NULs.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + at + 24, 12), std::string("\0alpha\0zeta\0", 12));
  // The root's record: tag, Int32, Float32, Float64, then its name's index.
  const size_t uRecord = at + 24 + 12;
  EXPECT_EQ(Str(b, uRecord, 4), "TNOD");
  // The first string met is stored with index 2, its place in the sorted table. Small indices take
  // one byte, so the label's follows at once.
  EXPECT_EQ(b[uRecord + 4 + 4 + 4 + 8], 2);      // "zeta"
  EXPECT_EQ(b[uRecord + 4 + 4 + 4 + 8 + 1], 2);  // the label, the same string
}

// Ids are handed out along the sorted type table, so the leaf gets 1 although the walk starts at
// the root. Within a class the order is that in which the walk meets the objects.
TEST_F(XBinaryObjectOutTest, IdsGoTypeByTypeAndSharedObjectsAreStoredOnce) {
  SampleGraph g;
  const std::vector<uint8_t> b = Write(g.pRoot);
  EXPECT_EQ(U32(b, 28), 3u);  // root, a, b: each once
  // Type order TBase(0), TLeaf(1: a -> id 1), TNode(2: root -> 2, b -> 3).
  EXPECT_EQ(U32(b, 64 + 64 + 8), 1u);
  EXPECT_EQ(U32(b, 64 + 128 + 8), 2u);
  EXPECT_EQ(U32(b, 32), 2u);  // the root is the first object of its class
}

TEST_F(XBinaryObjectOutTest, AWriterStartsAfreshForEachFile) {
  SampleGraph g;
  const std::vector<uint8_t> first = Write(g.pRoot);
  const std::vector<uint8_t> second = Write(g.pRoot);
  EXPECT_EQ(first, second);
  // Tables and strings of the first file do not reach the next one.
  TEmpty* pEmpty = New<TEmpty>();
  const std::vector<uint8_t> third = Write(pEmpty);
  pEmpty->Release();
  EXPECT_EQ(U32(third, 24), 2u);  // TBase, TEmpty
  EXPECT_EQ(U32(third, 28), 1u);
  EXPECT_EQ(U32(third, OutStringChunkAt(third) + 4), 0u);
  // The record of a TEmpty has no bytes, so the file ends with the head of its empty string chunk.
  EXPECT_EQ(third.size(), 64u + 2 * 64 + 16 + 16 + 12);
}

TEST_F(XBinaryObjectOutTest, ShortOrFailedWritesFailTheSave) {
  SampleGraph g;
  const size_t uFull = Write(g.pRoot).size();
  DebugCapture capture;
  // The limits stop the save at different places: before the first byte, inside the header, right
  // after it, after the string chunk's head (64 + 3 * 64 + 32 + 12 = 300), and one byte before the
  // end. The stream reports S_OK for a short write, so the writer has to compare the counts.
  for (uint32_t uLimit : {0u, 10u, 64u, 300u, static_cast<uint32_t>(uFull - 1)}) {
    LimitedStream shortStream(uLimit);
    m_pWriter->SetStream(&shortStream);
    EXPECT_LT(m_pWriter->WriteObject(g.pRoot, "root"), 0) << uLimit;
    EXPECT_EQ(m_pWriter->GetState(), XBinaryObjectOut::kStateIdle);
    // The stream lives only for this turn of the loop, so the writer must let go of it first.
    m_pWriter->SetStream(nullptr);
  }
  // This stream returns an error code of its own, which must reach the caller unchanged.
  LimitedStream failing(100, SysResult(0x80070070u));  // disk full
  m_pWriter->SetStream(&failing);
  EXPECT_EQ(m_pWriter->WriteObject(g.pRoot, "root"), SysResult(0x80070070u));
  // Room for exactly the full size is enough, and the writer works again after six failed saves.
  LimitedStream enough(static_cast<uint32_t>(uFull));
  m_pWriter->SetStream(&enough);
  EXPECT_EQ(m_pWriter->WriteObject(g.pRoot, "root"), S_OK);
  m_pWriter->SetStream(nullptr);
}

namespace {

// Tries to change the writer's stream from inside SerialiseOut.
class StreamChanger : public QebObject<IXSerializable, QEB::OnStackNoRefCnt> {
 public:
  QEB_BEGIN_INTERFACE_MAP(StreamChanger)
  QEB_INTERFACE_ENTRY(IID_IXSerializable, IXSerializable)
  QEB_END_INTERFACE_MAP()
  QebClass* GetClass() override { return &TEmpty::c_class; }
  HRESULT SerialiseOut(IXObjectOutputStream* s) override {
    // Only records the result, so that a refused change does not end the save and the test can
    // look at both.
    results.push_back(s->SetStream(pOther));
    return s->WriteInt32(0x11223344, "Marker", false);
  }
  HRESULT SerialiseIn(IXObjectInputStream*) override { return S_OK; }
  IXStream* pOther = nullptr;
  std::vector<HRESULT> results;
};

}  // namespace

TEST_F(XBinaryObjectOutTest, ValuesOutsideAWriteAndStreamChangesDuringOneAreRefused) {
  DebugCapture capture;
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  m_pWriter->SetStream(pStream);
  // A stream is set, but no WriteObject is running, so there is no record that the value could
  // belong to.
  EXPECT_EQ(m_pWriter->WriteInt32(1, "x", false), E_FAIL);
  EXPECT_NE(capture.Text().find("Internal error"), std::string::npos);

  QebPtr<IXMemoryMappedStream> pOther;
  pOther.Attach(QebCreateMemoryStream(nullptr, 0));
  StreamChanger changer;
  changer.pOther = pOther;
  EXPECT_EQ(m_pWriter->WriteObject(&changer, "root"), S_OK);
  EXPECT_EQ(changer.results, (std::vector<HRESULT>{E_FAIL}));  // its one SerialiseOut
  const std::vector<uint8_t> b = StreamBytes(pStream);
  // Header, the entries of TBase and TEmpty, the GUID and schema chunks, the head of the string
  // chunk, and the 4-byte marker: 240 bytes.
  ASSERT_EQ(b.size(), 64u + 2 * 64 + 32 + 12 + 4);  // the record went to the first stream
  EXPECT_EQ(sys::LoadLE32(b.data() + b.size() - 4), 0x11223344u);
  EXPECT_EQ(StreamBytes(pOther).size(), 0u);
  m_pWriter->SetStream(nullptr);
}

namespace {

// Writes a marker, its first object, a second marker, its name, a shared
// object, null and a last marker; counts its SerialiseOut calls and returns
// hrResult.
class Sandwich : public QebObject<IXSerializable, QEB::OnStackNoRefCnt> {
 public:
  QEB_BEGIN_INTERFACE_MAP(Sandwich)
  QEB_INTERFACE_ENTRY(IID_IXSerializable, IXSerializable)
  QEB_END_INTERFACE_MAP()
  QebClass* GetClass() override { return &TEmpty::c_class; }
  // The results of the single writes are ignored, so a failure in a nested object reaches the
  // caller only if the writer itself remembers it. The markers on both sides of the nested object
  // show whether its bytes got mixed into this record.
  HRESULT SerialiseOut(IXObjectOutputStream* s) override {
    ++uCalls;
    s->WriteInt32(uMarker, "A", false);
    s->WriteObject(pFirst, "First");
    s->WriteInt32(uMarker + 1, "B", false);
    s->WriteString(strName, "Name", false);
    s->WriteObject(pShared, "Shared");
    s->WriteObject(nullptr, "Null");
    s->WriteInt32(uMarker + 2, "C", false);
    return hrResult;
  }
  HRESULT SerialiseIn(IXObjectInputStream*) override { return S_OK; }
  int32_t uMarker = 0;
  // Both objects are plain pointers without a reference; the test keeps the objects on its stack
  // until the save is over.
  IXSerializable* pFirst = nullptr;
  IXSerializable* pShared = nullptr;
  XString strName;
  HRESULT hrResult = S_OK;
  uint32_t uCalls = 0;
};

// Builds the 16 bytes expected for one Sandwich: three 4-byte markers at 0, 5 and 12, and between
// them the ids and the name's index in one byte each. That holds for numbers below 128. The 0 at
// 11 is the null object.
std::vector<uint8_t> SandwichRecord(int32_t iMarker, uint8_t uFirst, uint8_t uName, uint8_t uShared) {
  std::vector<uint8_t> b(4 * 3 + 4);
  sys::StoreLE32(b.data(), static_cast<uint32_t>(iMarker));
  b[4] = uFirst;
  sys::StoreLE32(b.data() + 5, static_cast<uint32_t>(iMarker + 1));
  b[9] = uName;
  b[10] = uShared;
  b[11] = 0;
  sys::StoreLE32(b.data() + 12, static_cast<uint32_t>(iMarker + 2));
  return b;
}

}  // namespace

TEST_F(XBinaryObjectOutTest, ARecordMetInsideAnotherIsStoredApartWithTheFinalIdsAndIndices) {
  // root -> first: child (met inside the root's record) -> first: leaf (met
  // inside the child's); the child shares the root, the root shares the
  // leaf. Names are met "m", "b", "a": their sorted indices are 2, 1, 0.
  Sandwich root, child, leaf;
  root.uMarker = 0x100;
  child.uMarker = 0x200;
  leaf.uMarker = 0x300;
  root.pFirst = &child;
  child.pFirst = &leaf;
  child.pShared = &root;
  root.pShared = &leaf;
  root.strName = "m";
  child.strName = "b";
  leaf.strName = "a";
  const std::vector<uint8_t> b = Write(&root);
  // One call for each object shows that the final numbers are filled in without serialising
  // anything a second time, even though the root and the child refer to each other.
  for (const Sandwich* p : {&root, &child, &leaf}) EXPECT_EQ(p->uCalls, 1u) << p->uMarker;

  ASSERT_EQ(U32(b, 28), 3u);
  EXPECT_EQ(U32(b, 32), 1u);  // the walk's order: root 1, child 2, leaf 3
  const size_t at = OutStringChunkAt(b);
  ASSERT_EQ(U32(b, at + 4), 3u);
  // The chunk's head, three offsets and the 6 bytes of three one-letter strings come before the
  // records.
  const size_t uRecords = at + 12 + 3 * 4 + U32(b, at + 8);
  // The root's record comes first and whole: child 2, name index 2 for "m", shared leaf 3. The
  // child's has leaf 3, index 1 and root 1; the leaf refers to no object.
  std::vector<uint8_t> expected = SandwichRecord(0x100, 2, 2, 3);
  for (const auto& r : {SandwichRecord(0x200, 3, 1, 1), SandwichRecord(0x300, 0, 0, 0)})
    expected.insert(expected.end(), r.begin(), r.end());
  ASSERT_EQ(b.size(), uRecords + expected.size());
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(uRecords), b.end()), expected);
}

// The child has id 2 and the leaf id 3, so E_INVALIDARG from the child wins over the leaf's
// E_NOTIMPL, although the leaf is nested deeper and finishes earlier. S_FALSE is a success code
// and does not fail the save; the caller gets S_OK.
TEST_F(XBinaryObjectOutTest, AFailingSerialiseOutFailsTheSaveWithTheFirstFailureInIdOrder) {
  // The leaf's SerialiseOut returns first, but the child comes first in the
  // file.
  struct Case {
    HRESULT hrChild;
    HRESULT hrLeaf;
    HRESULT hrSave;
  } const kCases[] = {
      {S_OK, S_OK, S_OK},
      {S_OK, E_NOTIMPL, E_NOTIMPL},
      {E_INVALIDARG, E_NOTIMPL, E_INVALIDARG},
      {S_FALSE, S_OK, S_OK},
  };
  for (const Case& c : kCases) {
    Sandwich root, child, leaf;
    root.pFirst = &child;
    child.pFirst = &leaf;
    child.hrResult = c.hrChild;
    leaf.hrResult = c.hrLeaf;
    DebugCapture capture;
    HRESULT hr = S_OK;
    Write(&root, &hr);
    EXPECT_EQ(hr, c.hrSave) << c.hrChild << " " << c.hrLeaf;
    // The writer is shared by all cases, so it must be idle again after a failed save for the next
    // one to start.
    EXPECT_EQ(m_pWriter->GetState(), XBinaryObjectOut::kStateIdle);
  }
}
