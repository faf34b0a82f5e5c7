/*
 * Exercises a clip library through its life: filled by hand, sorted and culled, written to a byte
 * stream and read back. Most tests start from one deliberately disordered hero, cat or walk-style
 * library and check where each attribute, clip and channel ends up, or the exact bytes saved.
 * Attributes are set before clips are added, because AddClip hands out one channel per attribute,
 * and a library is optimised before it is saved. Streams in the older layout and damaged ones are
 * built by hand or by patching valid bytes. The last test checks the stillness answer against
 * sampled curve values.
 */
#include "qeb/xsanim/XAnimClipLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xsanim/XAnimCurve.h"
#include "tests/qeb/xbase/TestObjectStream.h"

namespace {

// A counted library that releases itself.
struct XAnimClipLibraryTestRef {
  // The pointer owns one reference, taken in the constructor and dropped in the destructor.
  // Copying the struct would copy the pointer without a second AddRef, so pass lib.p instead.
  XAnimClipLibrary* p;
  XAnimClipLibraryTestRef() : p(static_cast<XAnimClipLibrary*>(QebCreateTracked<XAnimClipLibrary>())) { p->AddRef(); }
  ~XAnimClipLibraryTestRef() { p->Release(); }
  XAnimClipLibrary* operator->() const { return p; }
};

// The in tangent is (1, 2) and the out tangent (3, 4). Four different numbers make a swapped pair
// visible after a round trip.
XAnimKey XAnimClipLibraryTestKey(float t, float v) { return XAnimKey{t, v, 1.0f, 2.0f, 3.0f, 4.0f}; }

// Two attributes out of order ("b" before "a"), three clips out of order:
// "walk" animates both, "idle" only its second channel (the first has no
// keys), "empty" nothing that contributes.
void XAnimClipLibraryTestBuild(XAnimClipLibrary* pLib) {
  pLib->SetName("hero");
  // The count comes first: GetAttribute needs the slots, and each AddClip below yields a channel
  // for every one of them. The attribute fields are path, field id, sub-entry and flags.
  pLib->SetAttributeCount(3);
  *pLib->GetAttribute(0) = XAnimAttribute{"root|b", 3, 1, 0x10};
  *pLib->GetAttribute(1) = XAnimAttribute{"root|a", 2, 0, 0x20};
  *pLib->GetAttribute(2) = XAnimAttribute{"root|a", 1, 0, 0x30};
  // Each AddClip points this at the new clip's channels, so a clip must be filled before the next
  // one is added.
  XAnimChannelArray* pCh = nullptr;
  pLib->AddClip(XAnimClipInfo{"walk", 1.5f}, &pCh);
  // The first key's value is the channel's original index, which lets a test tell after sorting
  // where a channel came from.
  for (uint32_t i = 0; i < 3; ++i) (*pCh)[i].keys = {XAnimClipLibraryTestKey(0.0f, float(i)), XAnimClipLibraryTestKey(1.0f, 2.0f)};
  (*pCh)[0].SetInfinity(kInfinityOscillate, kInfinityInvalid);
  // Channel 0 stays keyless, and channel 2 has a key but loses its contribute flag below, so both
  // grounds for culling occur in one clip.
  pLib->AddClip(XAnimClipInfo{"idle", 0.5f}, &pCh);
  (*pCh)[1].keys = {XAnimClipLibraryTestKey(0.25f, 7.0f)};
  (*pCh)[2].keys = {XAnimClipLibraryTestKey(0.25f, 7.0f)};
  (*pCh)[2].uFlags = 0;
  // Assigning kIsStatic alone clears kMustContribute, so channel 0 is culled although it has a
  // key. Channels 1 and 2 have no keys.
  pLib->AddClip(XAnimClipInfo{"empty", 0.0f}, &pCh);
  (*pCh)[0].uFlags = XAnimChannelRecord::kIsStatic;
  (*pCh)[0].keys = {XAnimClipLibraryTestKey(0.0f, 1.0f)};
}

TEST(XAnimClipLibraryTest, OptimiseSortsSharesAndCulls) {
  XAnimClipLibraryTestRef lib;
  XAnimClipLibraryTestBuild(lib.p);
  lib->Optimise();
  ASSERT_TRUE(lib->IsCulled());
  // Attributes by path, then field id.
  EXPECT_STREQ(lib->GetAttribute(0)->path.c_str(), "root|a");
  // The sort reverses the order here: original attributes 2, 1 and 0 land at positions 0, 1 and 2.
  EXPECT_EQ(lib->GetAttribute(0)->uFieldId, 1);
  EXPECT_EQ(lib->GetAttribute(1)->uFieldId, 2);
  EXPECT_STREQ(lib->GetAttribute(2)->path.c_str(), "root|b");
  // EXPECT_EQ on two char pointers compares addresses, not text, which is what proves the sharing.
  // EXPECT_STREQ would also pass for two equal copies.
  EXPECT_EQ(lib->GetAttribute(0)->path.c_str(), lib->GetAttribute(1)->path.c_str()) << "equal paths share a body";
  // Clips by name; culled channels carry their attribute index.
  ASSERT_EQ(lib->GetLibraryInfo()->m_nClipCount, 3);
  EXPECT_STREQ(lib->GetClipInfo(0)->name.c_str(), "empty");
  EXPECT_STREQ(lib->GetClipInfo(1)->name.c_str(), "idle");
  EXPECT_STREQ(lib->GetClipInfo(2)->name.c_str(), "walk");
  // A clip that loses all its channels stays in the library with an empty array, so the clip count
  // remains 3.
  EXPECT_TRUE(lib->GetChannels(0)->empty());
  ASSERT_EQ(lib->GetChannels(1)->size(), 1u);
  // idle's kept channel animated "root|a" field 2: sorted position 1.
  EXPECT_EQ((*lib->GetChannels(1))[0].uAttribute, 1);
  ASSERT_EQ(lib->GetChannels(2)->size(), 3u);
  // The oscillating channel was built at index 0 for "root|b". That attribute sorted to position
  // 2, and the channel moved with it.
  EXPECT_EQ((*lib->GetChannels(2))[2].PreInfinity(), kInfinityOscillate);
  // Value 0 is the original index written by the builder, confirming that the keys moved along
  // with the infinity modes.
  EXPECT_EQ((*lib->GetChannels(2))[2].keys[0].fValue, 0.0f);
  // A second Optimise on a culled library changes nothing and reads nothing
  // past the channels.
  lib->Optimise();
  EXPECT_EQ(lib->GetChannels(1)->size(), 1u);
  QebAssertCapture asserts;
  // Index 3 equals the clip count, the first one out of range. The capture is created beforehand
  // so that the assertion is recorded.
  EXPECT_EQ(lib->GetClipInfo(3), nullptr);
  EXPECT_TRUE(asserts.HasExpression("nClip < m_ClipInfoArray.size()"));
}

// Users that keep clip indices see the clips where they were added; the
// attributes are still sorted and the channels culled and renumbered.
TEST(XAnimClipLibraryTest, OptimiseKeepingClipOrderLeavesEveryClipAtItsIndex) {
  XAnimClipLibraryTestRef lib;
  XAnimClipLibraryTestBuild(lib.p);
  lib->OptimiseKeepingClipOrder();
  ASSERT_TRUE(lib->IsCulled());
  ASSERT_EQ(lib->GetLibraryInfo()->m_nClipCount, 3);
  // Sorting by name would put "empty" here; "walk" was added first and keeps index 0.
  EXPECT_STREQ(lib->GetClipInfo(0)->name.c_str(), "walk");
  EXPECT_EQ(lib->GetClipInfo(0)->fLength, 1.5f);
  EXPECT_STREQ(lib->GetClipInfo(1)->name.c_str(), "idle");
  EXPECT_STREQ(lib->GetClipInfo(2)->name.c_str(), "empty");
  EXPECT_STREQ(lib->GetAttribute(0)->path.c_str(), "root|a");
  ASSERT_EQ(lib->GetChannels(0)->size(), 3u);
  ASSERT_EQ(lib->GetChannels(1)->size(), 1u);
  // The array position and the attribute index differ: the channel is alone at position 0 after
  // culling but still names attribute 1.
  EXPECT_EQ((*lib->GetChannels(1))[0].uAttribute, 1);
  EXPECT_TRUE(lib->GetChannels(2)->empty());
}

TEST(XAnimClipLibraryTest, CulledStreamLayoutAndBitExactRoundTrip) {
  XAnimClipLibraryTestRef lib;
  XAnimClipLibraryTestBuild(lib.p);
  lib->Optimise();
  TestObjectStream out;
  ASSERT_EQ(lib->SerialiseOut(&out), S_OK);
  // The first string: "XCULLED" and the name.
  uint32_t uLen = 0;
  std::memcpy(&uLen, out.bytes.data(), 4);
  // 7 characters of tag plus 4 of name, with no terminator counted.
  ASSERT_EQ(uLen, 11u);
  EXPECT_EQ(std::memcmp(out.bytes.data() + 4, "XCULLEDhero", 11), 0);
  // The first attribute: U8 field, U16 flags, U8 sub-entry, then the path.
  const uint8_t* pA = out.bytes.data() + 15 + 4;
  // pA skips the 15 bytes of the name string (4 + 11) and the 4-byte attribute count. Field 1 with
  // flags 0x30 is the attribute that was added last.
  EXPECT_EQ(pA[0], 1);
  EXPECT_EQ(pA[1] | (pA[2] << 8), 0x30);
  EXPECT_EQ(pA[3], 0);

  XAnimClipLibraryTestRef back;
  out.Rewind();
  ASSERT_EQ(back->SerialiseIn(&out), S_OK);
  // Reading must use up the stream exactly; a leftover would mean that reader and writer disagree
  // on the layout.
  EXPECT_EQ(out.uReadPos, out.bytes.size());
  EXPECT_TRUE(back->IsCulled());
  EXPECT_STREQ(back->GetLibraryInfo()->name.c_str(), "hero");
  const XAnimChannelRecord& ch = (*back->GetChannels(2))[2];
  EXPECT_EQ(ch.PreInfinity(), kInfinityOscillate);
  EXPECT_EQ(ch.PostInfinity(), kInfinityInvalid);
  // The builder leaves the flags of "walk" alone, so these three are what a newly added channel
  // carries.
  EXPECT_EQ(ch.uFlags, XAnimChannelRecord::kMustContribute | XAnimChannelRecord::kIsWeighted | XAnimChannelRecord::kIsLinear);
  EXPECT_EQ(ch.keys[1].fTime, 1.0f);
  EXPECT_EQ(ch.keys[1].fInTanY, 2.0f);
  TestObjectStream again;
  ASSERT_EQ(back->SerialiseOut(&again), S_OK);
  // Comparing whole streams also covers the fields that are not checked one by one above.
  EXPECT_EQ(again.bytes, out.bytes);
}

TEST(XAnimClipLibraryTest, BooleansInfinitiesAndKeysTravelInTheirOrder) {
  XAnimClipLibraryTestRef lib;
  lib->SetAttributeCount(1);
  XAnimChannelArray* pCh = nullptr;
  lib->AddClip(XAnimClipInfo{"c", 1.0f}, &pCh);
  (*pCh)[0].uFlags = XAnimChannelRecord::kMustContribute | XAnimChannelRecord::kIsStatic;
  (*pCh)[0].SetInfinity(kInfinityCycle, kInfinityOscillate);
  (*pCh)[0].keys = {XAnimKey{10.0f, 11.0f, 1.0f, 2.0f, 3.0f, 4.0f}};
  // Needed even with one attribute and one clip, since saving is refused until the library is
  // culled.
  lib->Optimise();
  TestObjectStream out;
  ASSERT_EQ(lib->SerialiseOut(&out), S_OK);
  // The channel is the last 4 + 2 + 4 + 4 + 4 + 24 bytes.
  const uint8_t* p = out.bytes.data() + out.bytes.size() - 42;
  // Each boolean takes a whole byte, and the order differs from what the flag names might suggest:
  // linear comes before static.
  EXPECT_EQ(p[0], 1);  // MustContribute
  EXPECT_EQ(p[1], 0);  // IsLinear
  EXPECT_EQ(p[2], 1);  // IsStatic
  EXPECT_EQ(p[3], 0);  // IsWeighted
  // The post side is stored before the pre side. After 4 booleans and a 2-byte index, post is at
  // 6, pre at 10, the key count at 14 and the first key at 18.
  int32_t iPost = 0, iPre = 0;
  std::memcpy(&iPost, p + 6, 4);
  std::memcpy(&iPre, p + 10, 4);
  // Oscillate is stored here as -4, a signed number; the read at the end of this test must turn it
  // back into kInfinityOscillate.
  EXPECT_EQ(iPost, -4);
  EXPECT_EQ(iPre, 2);
  float f[6];
  std::memcpy(f, p + 18, 24);
  // In the stream a key's four tangent numbers precede its time and value, whereas XAnimKey starts
  // with time 10 and value 11.
  const float kExpected[6] = {1.0f, 2.0f, 3.0f, 4.0f, 10.0f, 11.0f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f[i], kExpected[i]) << i;
  XAnimClipLibraryTestRef back;
  out.Rewind();
  ASSERT_EQ(back->SerialiseIn(&out), S_OK);
  EXPECT_EQ((*back->GetChannels(0))[0].PostInfinity(), kInfinityOscillate);
}

TEST(XAnimClipLibraryTest, SavingANonCulledLibraryWritesNothing) {
  XAnimClipLibraryTestRef lib;
  XAnimClipLibraryTestBuild(lib.p);
  TestObjectStream out;
  QebAssertCapture asserts;
  // 0x80004001 is E_NOTIMPL. The cast is there because the literal is unsigned and HRESULT is
  // signed.
  EXPECT_EQ(lib->SerialiseOut(&out), static_cast<HRESULT>(0x80004001));
  EXPECT_TRUE(out.bytes.empty());
  EXPECT_TRUE(asserts.HasExpression("make sure you call Optimise before saving"));
}

TEST(XAnimClipLibraryTest, EmptyLibrarySavesTagAttributesAndNoClips) {
  XAnimClipLibraryTestRef lib;
  lib->Optimise();
  TestObjectStream out;
  ASSERT_EQ(lib->SerialiseOut(&out), S_OK);
  // A length of 7, the bare tag, then two 32-bit zeros for the attribute and clip counts: 4 + 7 +
  // 4 + 4 = 19 bytes.
  const std::vector<uint8_t> kExpected = {7, 0, 0, 0, 'X', 'C', 'U', 'L', 'L', 'E', 'D', 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(out.bytes, kExpected);
  XAnimClipLibraryTestRef back;
  out.Rewind();
  ASSERT_EQ(back->SerialiseIn(&out), S_OK);
  EXPECT_EQ(back->GetLibraryInfo()->m_nClipCount, 0);
  // The tag is stripped on reading, so an unnamed library gets an empty name back and not
  // "XCULLED".
  EXPECT_STREQ(back->GetLibraryInfo()->name.c_str(), "");
}

// The older layout: one channel per attribute, no attribute index, unsigned
// infinities.
void XAnimClipLibraryTestLegacyChannel(TestObjectStream& s, bool bContribute, uint32_t uKeys) {
  // The same order as in the culled layout: contribute, linear, static, weighted.
  const uint8_t b[4] = {bContribute, 1, 0, 1};
  s.WriteBools(b, 4, nullptr);
  // Post comes first here too, so Linear is the post side and Cycle the pre side.
  s.WriteUint32(kInfinityLinear, nullptr, false);
  s.WriteUint32(kInfinityCycle, nullptr, false);
  s.WriteUint32(uKeys, nullptr, false);
  for (uint32_t k = 0; k < uKeys; ++k) {
    // Tangents first, then time k and value 5, so the second key has time 1.
    const float f[6] = {0, 0, 0, 0, float(k), 5.0f};
    s.WriteFloat32s(f, 6, nullptr);
  }
}

TEST(XAnimClipLibraryTest, LegacyStreamIsCulledWhileRead) {
  TestObjectStream s;
  // The name lacks the "XCULLED" prefix, which is what marks a stream as the older layout.
  s.WriteString(XString("old"), nullptr, false);
  s.WriteUint32(2, nullptr, false);
  for (int i = 0; i < 2; ++i) {
    s.WriteUint8(0, nullptr, false);
    s.WriteUint16(0, nullptr, false);
    // The two attributes share path and field and differ in their sub-entry, 0 or 1.
    s.WriteUint8(static_cast<uint8_t>(i), nullptr, false);
    s.WriteString(XString("n"), nullptr, false);
  }
  s.WriteUint32(3, nullptr, false);
  // Clip "a": attribute 0 keyless, attribute 1 kept with two keys.
  s.WriteFloat32(1.0f, nullptr, false);
  s.WriteString(XString("a"), nullptr, false);
  // With no index stored, a channel belongs to the attribute at its position. Keyless channels
  // must therefore be written too, or the later ones would shift.
  XAnimClipLibraryTestLegacyChannel(s, true, 0);
  XAnimClipLibraryTestLegacyChannel(s, true, 2);
  // Clip "b": nothing contributes, so the clip goes.
  s.WriteFloat32(2.0f, nullptr, false);
  s.WriteString(XString("b"), nullptr, false);
  // These three keys are dropped, but the reader still has to step over their 72 bytes to find the
  // next channel.
  XAnimClipLibraryTestLegacyChannel(s, false, 3);
  XAnimClipLibraryTestLegacyChannel(s, true, 0);
  // Clip "c": attribute 0 kept.
  s.WriteFloat32(3.0f, nullptr, false);
  s.WriteString(XString("c"), nullptr, false);
  XAnimClipLibraryTestLegacyChannel(s, true, 1);
  XAnimClipLibraryTestLegacyChannel(s, false, 1);

  XAnimClipLibraryTestRef lib;
  ASSERT_EQ(lib->SerialiseIn(&s), S_OK);
  EXPECT_EQ(s.uReadPos, s.bytes.size());
  EXPECT_TRUE(lib->IsCulled());
  EXPECT_STREQ(lib->GetLibraryInfo()->name.c_str(), "old");
  // Unlike Optimise, which keeps a clip with no channels left, reading this layout removes "b", so
  // "c" moves to index 1.
  ASSERT_EQ(lib->GetLibraryInfo()->m_nClipCount, 2);
  EXPECT_STREQ(lib->GetClipInfo(1)->name.c_str(), "c");
  const XAnimChannelRecord& ch = (*lib->GetChannels(0))[0];
  // Attribute 0 was keyless and culled, so the first kept channel takes index 1 from its place in
  // the stream.
  EXPECT_EQ(ch.uAttribute, 1);
  EXPECT_EQ(ch.PreInfinity(), kInfinityCycle);
  EXPECT_EQ(ch.PostInfinity(), kInfinityLinear);
  ASSERT_EQ(ch.keys.size(), 2u);
  EXPECT_EQ(ch.keys[1].fTime, 1.0f);
  EXPECT_EQ((*lib->GetChannels(1))[0].uAttribute, 0);
  // A legacy library is saved in the culled layout at once.
  TestObjectStream out;
  // Saving succeeds without a call to Optimise because the read already left the library culled.
  EXPECT_EQ(lib->SerialiseOut(&out), S_OK);
}

// Culled streams that must be refused, each a tweak of a valid one.
TEST(XAnimClipLibraryTest, CorruptCulledStreamsFailAndLeaveTheLibraryEmpty) {
  XAnimClipLibraryTestRef good;
  XAnimClipLibraryTestBuild(good.p);
  good->Optimise();
  TestObjectStream valid;
  ASSERT_EQ(good->SerialiseOut(&valid), S_OK);
  // Offsets: name string 4 + 11, attribute count at 15.
  const size_t uAttrCount = 15;
  // 15 bytes of name and 4 of count lead to the first attribute at 19; its field byte and two flag
  // bytes come before the sub-entry.
  const size_t uFirstSubEntry = 19 + 3;
  // Overwrites four bytes in place, so later offsets stay valid. memcpy is used because the
  // offset, such as 15, need not be aligned.
  auto Put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  struct Case {
    const char* pszWhat;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    Case c{"attribute count above 65535", valid.bytes};
    // 0x10000 is 65536, the smallest count over the limit.
    Put32(c.bytes, uAttrCount, 0x10000);
    cases.push_back(c);
  }
  {
    Case c{"sub-entry of 32", valid.bytes};
    c.bytes[uFirstSubEntry] = 32;
    cases.push_back(c);
  }
  {
    // Three attributes: a channel naming attribute 3 is out of range. The
    // last channel's attribute index sits 4 + 4 + 4 + 2 * 24 bytes before
    // the end, after its four booleans.
    Case c{"attribute index not below the count", valid.bytes};
    const size_t at = c.bytes.size() - 48 - 12 - 2;
    // Written low byte first. With three attributes the valid indices are 0 to 2, so 3 is the
    // first bad one.
    c.bytes[at] = 3;
    c.bytes[at + 1] = 0;
    cases.push_back(c);
  }
  {
    Case c{"key count beyond the bytes left", valid.bytes};
    // The count sits just before the last 48 bytes of keys. At 24 bytes a key, 0x40000000 keys
    // make a size that wraps to 0 in 32 bits, so the check has to hold without such overflow.
    Put32(c.bytes, c.bytes.size() - 48 - 4, 0x40000000);
    cases.push_back(c);
  }
  {
    Case c{"short read", valid.bytes};
    // Cuts into the last float, leaving one of its four bytes, so that the failure comes at the
    // very end, after everything else was read.
    c.bytes.resize(c.bytes.size() - 3);
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    TestObjectStream in;
    in.bytes = c.bytes;
    XAnimClipLibraryTestRef lib;
    EXPECT_EQ(lib->SerialiseIn(&in), E_FAIL);
    // Clips and attributes read before the error must be gone too, since a caller could otherwise
    // use half a library.
    EXPECT_EQ(lib->GetLibraryInfo()->m_nClipCount, 0);
    EXPECT_EQ(lib->GetLibraryInfo()->m_nAttributeCount, 0);
    EXPECT_EQ(lib->GetChannels(0), nullptr);
  }
}

}  // namespace

// Whether a clip poses the same at every time, on a table of one-channel
// clips (each beside a static second channel, or a moving one), checked
// against the curves' own values: a still clip's contributing channels
// answer one value at every sampled time, any other's somewhere differ.
// The answer holds in memory, once culled and once read back from a
// stream; a clip added after a question is answered too.
TEST(XAnimClipLibraryTest, AStillClipIsOneWhoseContributingChannelsAllHoldOneValue) {
  constexpr uint8_t kMC = XAnimChannelRecord::kMustContribute;
  constexpr uint8_t kWeighted = XAnimChannelRecord::kIsWeighted;
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Row i describes channel 0 of clip i. bSecondMoves selects what channel 1 does, and bStill is
  // the expected answer for the clip as a whole.
  struct Row {
    const char* pszWhat;
    uint8_t uFlags;
    std::vector<XAnimKey> keys;  // time, value, in x, in y, out x, out y
    InfinityType ePre, ePost;
    bool bSecondMoves;
    bool bStill;
  };
  // Both keys hold value 2 with tangents of slope 0, so the segment between them is constant.
  const XAnimKey flat0{0.0f, 2.0f, 1.0f, 0.0f, 1.0f, 0.0f}, flat1{1.0f, 2.0f, 1.0f, 0.0f, 1.0f, 0.0f};
  // Several rows come in pairs that differ in one thing, such as the weighted flag or the infinity
  // mode, to show which input decides the answer. Equal key values alone are not enough: tangents
  // can bend the curve between them, and a linear side can leave the value outside them.
  const std::vector<Row> kRows = {
      {"static, whatever its keys",
       kMC | XAnimChannelRecord::kIsStatic,
       {{0.0f, 1.0f, 1.0f, 2.0f, 1.0f, 2.0f}, {1.0f, 5.0f, 1.0f, 2.0f, 1.0f, 2.0f}},
       kInfinityConstant,
       kInfinityConstant,
       false,
       true},
      {"no keys", kMC, {}, kInfinityConstant, kInfinityConstant, false, true},
      {"equal keys, flat tangents", kMC, {flat0, flat1}, kInfinityConstant, kInfinityConstant, false, true},
      {"equal keys, a rising out tangent",
       kMC,
       {{0.0f, 2.0f, 1.0f, 0.0f, 1.0f, 3.0f}, flat1},
       kInfinityConstant,
       kInfinityConstant,
       false,
       false},
      {"equal keys, a falling in tangent",
       kMC,
       {flat0, {1.0f, 2.0f, 1.0f, -2.0f, 1.0f, 0.0f}},
       kInfinityConstant,
       kInfinityConstant,
       false,
       false},
      {"equal keys, an in tangent without time (vertical)",
       kMC,
       {flat0, {1.0f, 2.0f, 0.0f, 0.0f, 1.0f, 0.0f}},
       kInfinityConstant,
       kInfinityConstant,
       false,
       false},
      {"the same keys weighted",
       kMC | kWeighted,
       {flat0, {1.0f, 2.0f, 0.0f, 0.0f, 1.0f, 0.0f}},
       kInfinityConstant,
       kInfinityConstant,
       false,
       true},
      {"equal steps",
       kMC,
       {{0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
       kInfinityConstant,
       kInfinityConstant,
       false,
       true},
      {"a step to another value",
       kMC,
       {{0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
       kInfinityConstant,
       kInfinityConstant,
       false,
       false},
      {"flat keys, a linear side along a rising tangent",
       kMC,
       {{0.5f, 2.0f, 1.0f, 3.0f, 1.0f, 0.0f}, flat1},
       kInfinityLinear,
       kInfinityConstant,
       false,
       false},
      {"the same keys, constant sides",
       kMC,
       {{0.5f, 2.0f, 1.0f, 3.0f, 1.0f, 0.0f}, flat1},
       kInfinityConstant,
       kInfinityConstant,
       false,
       true},
      {"flat keys, relative cycles and oscillation",
       kMC,
       {{0.5f, 2.0f, 1.0f, 0.0f, 1.0f, 0.0f}, flat1},
       kInfinityOscillate,
       kInfinityCycleRelative,
       false,
       true},
      {"a moving channel that does not contribute",
       0,
       {{0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f}, flat1},
       kInfinityConstant,
       kInfinityConstant,
       false,
       true},
      {"a value that is not a number",
       kMC,
       {{0.0f, kNaN, 1.0f, 0.0f, 1.0f, 0.0f}, {1.0f, kNaN, 1.0f, 0.0f, 1.0f, 0.0f}},
       kInfinityConstant,
       kInfinityConstant,
       false,
       false},
      {"a still channel beside a moving one",
       kMC,
       {flat0, flat1},
       kInfinityConstant,
       kInfinityConstant,
       true,
       false},
  };
  XAnimClipLibraryTestRef lib;
  lib->SetAttributeCount(2);
  *lib->GetAttribute(0) = XAnimAttribute{"root|a", 1, 0, 0};
  *lib->GetAttribute(1) = XAnimAttribute{"root|b", 1, 0, 0};
  for (size_t i = 0; i < kRows.size(); ++i) {
    const Row& row = kRows[i];
    XAnimChannelArray* pCh = nullptr;
    // Names carry the row number, and as text "clip10" sorts before "clip2", so sorting by name
    // would break the match between rows and clips.
    lib->AddClip(XAnimClipInfo{XString(("clip" + std::to_string(i)).c_str()), 2.0f}, &pCh);
    (*pCh)[0].uFlags = row.uFlags;
    (*pCh)[0].keys = row.keys;
    (*pCh)[0].SetInfinity(row.ePre, row.ePost);
    (*pCh)[1].uFlags = row.bSecondMoves ? kMC : kMC | XAnimChannelRecord::kIsStatic;
    (*pCh)[1].keys = row.bSecondMoves ? std::vector<XAnimKey>{flat0, {1.0f, 4.0f, 1.0f, 0.0f, 1.0f, 0.0f}}
                                      : std::vector<XAnimKey>{{0.0f, 7.0f, 1.0f, 1.0f, 1.0f, 1.0f}};
  }
  // The rule against the values the curves give over the clip and beyond.
  for (size_t i = 0; i < kRows.size(); ++i) {
    const Row& row = kRows[i];
    // The row that does not contribute moves from 0 to 2 yet counts as still, so its raw curve
    // would contradict the table. NaN is unequal even to itself, so comparing samples would say
    // nothing about the curve.
    if (!(row.uFlags & kMC) || row.keys.empty() || std::isnan(row.keys[0].fValue)) continue;
    SCOPED_TRACE(row.pszWhat);
    bool bVaries = false;
    for (const XAnimChannelRecord& ch : *lib->GetChannels(static_cast<uint32_t>(i))) {
      AnimCurveSegment segment;
      const float fFirst = XAnimCurve::Evaluate(ch, -1.0f, segment);
      // 1/64 is exact in binary, so t gathers no rounding error and hits the key times 0, 0.5 and
      // 1 exactly. The range runs from before the first key to past the clip length of 2, covering
      // both infinity sides.
      for (float t = -1.0f; t <= 3.0f; t += 1.0f / 64.0f)
        bVaries |= XAnimCurve::Evaluate(ch, t, segment) != fFirst;
    }
    // Tests the table against the curves and not IsClipStill, so a wrong expectation shows up here
    // first.
    EXPECT_EQ(bVaries, !row.bStill) << "the table's expectation";
  }
  auto expectAnswers = [&](const XAnimClipLibrary& rLib, const char* pszForm) {
    SCOPED_TRACE(pszForm);
    for (size_t i = 0; i < kRows.size(); ++i)
      EXPECT_EQ(rLib.IsClipStill(static_cast<uint32_t>(i)), kRows[i].bStill) << kRows[i].pszWhat;
    EXPECT_FALSE(rLib.IsClipStill(static_cast<uint32_t>(kRows.size()))) << "past the end";
  };
  expectAnswers(*lib.p, "in memory");
  // The order must be kept because the answers are looked up by row number.
  lib->OptimiseKeepingClipOrder();
  expectAnswers(*lib.p, "culled");
  TestObjectStream out;
  ASSERT_EQ(lib->SerialiseOut(&out), S_OK);
  XAnimClipLibraryTestRef back;
  out.Rewind();
  ASSERT_EQ(back->SerialiseIn(&out), S_OK);
  expectAnswers(*back.p, "read back");
  // A clip added after the answers were given is answered.
  XAnimChannelArray* pCh = nullptr;
  // The library is culled by now, so a clip has its own channel count, here 1, and not one channel
  // per attribute.
  back->AddClipWithCount(XAnimClipInfo{"late", 1.0f}, &pCh, 1);
  (*pCh)[0].uFlags = kMC;
  (*pCh)[0].keys = {flat0, {1.0f, 3.0f, 1.0f, 0.0f, 1.0f, 0.0f}};
  EXPECT_FALSE(back->IsClipStill(static_cast<uint32_t>(kRows.size())));
  // The index that was past the end is now the late clip. It moves from 2 to 3, so the last check
  // in expectAnswers, which wants false there, still holds.
  expectAnswers(*back.p, "after a clip was added");
}
