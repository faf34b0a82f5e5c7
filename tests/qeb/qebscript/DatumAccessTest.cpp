/*
 * Exercises the helpers that read, convert, change and insert values in a Datum tree. SetUp parses
 * a fresh tree for each test, so changes made by the setter test do not reach the others, and
 * paths are relative to the Options node that m_Root holds. Failures are observed in three ways:
 * the returned HRESULT, the last message in the spool, and assertions recorded by
 * QebAssertCapture. Many tests put a marker value in the output first, to show what a failed call
 * leaves alone.
 */
#include "qeb/qebscript/DatumAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xmath/XVector4.h"
#include "tests/qeb/qebscript/DatumTestSupport.h"

using namespace QebScript;
using datumtest::DatumFixture;
using datumtest::LastSpoolMessage;

namespace {

class DatumAccessTest : public DatumFixture {
 protected:
  void SetUp() override {
    DatumFixture::SetUp();
    // Several entries sit on an edge: Big is 2 to the power 32, one more than a uint32_t holds;
    // alpha = 256 is one more than a byte holds; Pos lists y before x, so components must be found
    // by name and not by position.
    m_Root = ParseText(
        "Options = {\n"
        "  Speed = 12; Count = 5; Quoted = \"5\"; Big = 4294967296; Ratio = 0.5; Neg = -3;\n"
        "  Sound = { Enabled = true; Loud = \"TRUE\"; Bad = 1; }\n"
        "  Pos = { y = 2; x = 1; }  OnlyX = { x = 3; }\n"
        "  Colour = { red = 0.25; green = 1; blue = 0; alpha = 0.5; }\n"
        "  Bytes = { red = 255; green = 16; blue = 0; alpha = 256; }\n"
        "  Quality = medium;\n"
        "  Id = \"{01234567-89AB-CDEF-0123456789ABCDEF}\";\n"
        "  Hex = \"0A,ff, 10\"; HexGaps = \",,0x1F,,zz,\";\n"
        "  List = { a = 1; b = 2; c = 3; } Floats = { a = 1.5; b = -2; }\n"
        "  Points = { p = { x = 1; y = 2; z = 3; } q = { x = 4; y = 5; z = 6; } }\n"
        "  Match = { Turns = 45; Label = words; Fast = true; Gravity = 9.5; }\n"
        "}\n");
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can use m_Root
    // without checking it.
    ASSERT_TRUE(m_Root);
  }
  void TearDown() override {
    // Releases the tree while the base fixture is still set up; the base TearDown comes last.
    m_Root = nullptr;
    DatumFixture::TearDown();
  }
  QebPtr<Datum> m_Root;
};

TEST_F(DatumAccessTest, PrefixesDecideHowAMissingEntryIsReported) {
  uint32_t u = 77;
  // Taken before the first call, so an unchanged count proves that the "?" form spooled nothing.
  const uint32_t before = Spool::GetCount();
  {
    QebAssertCapture capture;
    EXPECT_EQ(ToNumber(m_Root, "?Missing", u), E_FAIL);
    EXPECT_EQ(Spool::GetCount(), before);
    EXPECT_EQ(capture.Count(), 0u);

    // Without a prefix the miss is spooled but raises no assertion. With "+" it does both, and the
    // message keeps the prefix in the name.
    EXPECT_EQ(ToNumber(m_Root, "Missing", u), E_FAIL);
    EXPECT_EQ(LastSpoolMessage(),
              "QebScript::ToNumber : *** FAILURE ***\n\t...the datum 'Missing' is undefined in 'Options'\n");
    EXPECT_EQ(capture.Count(), 0u);

    EXPECT_EQ(ToNumber(m_Root, "+Missing", u), E_FAIL);
    EXPECT_EQ(LastSpoolMessage(),
              "QebScript::ToNumber : *** FAILURE ***\n\t...the datum '+Missing' is undefined in 'Options'\n");
    // Must be fatal, because the next lines index the first record.
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Records()[0].strExpression, "!IsAssert(Path)");
    EXPECT_EQ(capture.Records()[0].strFile, "Utils");
  }
  // None of the three failed reads wrote to the output.
  EXPECT_EQ(u, 77u);

  // The prefix is only looked at, never part of the lookup.
  EXPECT_EQ(ToNumber(m_Root, "?Speed", u), S_OK);
  EXPECT_EQ(u, 12u);
  EXPECT_EQ(ToNumber(m_Root, "+Match.Turns", u), S_OK);
  EXPECT_EQ(u, 45u);

  bool b = false;
  EXPECT_EQ(ToBool(m_Root, "Sound.Missing", b), E_FAIL);
  EXPECT_EQ(LastSpoolMessage(),
            "QebScript::ToBool : *** FAILURE ***\n\t...the datum 'Sound.Missing' is undefined in 'Options'\n");
}

TEST_F(DatumAccessTest, ScalarConversions) {
  bool b = false;
  EXPECT_EQ(ToBool(m_Root, "Sound.Enabled", b), S_OK);
  EXPECT_TRUE(b);
  b = false;
  EXPECT_EQ(ToBool(m_Root, "Sound.Loud", b), S_OK);
  EXPECT_TRUE(b);
  // The bare number 1 is not accepted as a boolean, while the quoted "TRUE" above is, whatever its
  // case.
  EXPECT_EQ(ToBool(m_Root, "Sound.Bad", b), E_FAIL);
  EXPECT_EQ(LastSpoolMessage(), "QebScript::Token::ToBool : *** FAILURE ***\n\t...Invalid boolean value in token '1'\n");

  int32_t i = 0;
  // S_FALSE is a success code: the value is stored, but a caller comparing with S_OK would take
  // this read for a failure. SUCCEEDED accepts both.
  EXPECT_EQ(ToNumber(m_Root, "Count", i), S_FALSE);
  EXPECT_EQ(i, 5);
  uint32_t u = 0;
  // A quoted "5" is text and is not converted, and Big does not fit in 32 bits.
  EXPECT_EQ(ToNumber(m_Root, "Quoted", u), E_FAIL);
  EXPECT_EQ(ToNumber(m_Root, "Big", u), E_FAIL);
  int8_t i8 = 0;
  EXPECT_EQ(ToNumber(m_Root, "Neg", i8), S_OK);
  EXPECT_EQ(i8, -3);
  float f = 0;
  EXPECT_EQ(ToNumber(m_Root, "Ratio", f), S_OK);
  EXPECT_EQ(f, 0.5f);
  uint64_t u64 = 0;
  EXPECT_EQ(ToNumber(m_Root, "Speed", u64), S_OK);
  EXPECT_EQ(u64, 12u);

  const char* text = nullptr;
  EXPECT_EQ(AsText(m_Root, "Quality", text), S_OK);
  EXPECT_STREQ(text, "medium");
  XString s;
  EXPECT_EQ(ToString(m_Root, "Match.Label", s), S_OK);
  EXPECT_STREQ(s.c_str(), "words");
  GUID g{};
  EXPECT_EQ(ToGuid(m_Root, "Id", g), S_OK);
  EXPECT_EQ(g.Data1, 0x01234567u);

  // Node forms.
  EXPECT_EQ(ToNumber(m_Root->Find("Speed"), u), S_OK);
  EXPECT_EQ(u, 12u);
  QebAssertCapture capture;
  // The cast picks the overload for a node, as a bare nullptr would not name a type. A null node
  // gives E_FAIL and an assertion, caught by the capture declared just before.
  EXPECT_EQ(ToNumber(static_cast<const Datum*>(nullptr), u), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("Thing"));
}

TEST_F(DatumAccessTest, VectorsAndColours) {
  XVector2f v2;
  EXPECT_EQ(ToVector(m_Root, "Pos", v2), S_OK);
  EXPECT_EQ(v2.x, 1.0f);
  EXPECT_EQ(v2.y, 2.0f);

  XVector2f partial;
  // x is found and stored before the missing y ends the call, so callers must not use the output
  // after a failure.
  EXPECT_EQ(ToVector(m_Root, "OnlyX", partial), E_FAIL);
  EXPECT_EQ(partial.x, 3.0f);  // components before the failure keep their values
  EXPECT_EQ(LastSpoolMessage(), "QebScript::ToVector : *** FAILURE ***\n\t...Invalid vector value in token 'OnlyX'\n");
  XVector3f v3;
  // Pos has no z. In the same way, Points.q below has no fourth component for the XVector4f.
  EXPECT_EQ(ToVector(m_Root, "Pos", v3), E_FAIL);
  EXPECT_EQ(ToVector(m_Root, "Points.q", v3), S_OK);
  EXPECT_EQ(v3.z, 6.0f);
  XVector4f v4;
  EXPECT_EQ(ToVector(m_Root, "Points.q", v4), E_FAIL);

  XColor4f c4;
  EXPECT_EQ(ToColour(m_Root, "Colour", c4), S_OK);
  EXPECT_EQ(c4.r, 0.25f);
  EXPECT_EQ(c4.a, 0.5f);
  XColor3ub c3;
  // A three-part colour does not read alpha, so the 256 that fails the four-part read below does
  // no harm here.
  EXPECT_EQ(ToColour(m_Root, "Bytes", c3), S_OK);
  EXPECT_EQ(c3.r, 255);
  EXPECT_EQ(c3.g, 16);
  XColor4ub c4ub;
  EXPECT_EQ(ToColour(m_Root, "Bytes", c4ub), E_FAIL);  // alpha 256 is out of range
  XColor3f c3f;
  EXPECT_EQ(ToColour(m_Root, "Pos", c3f), E_FAIL);
  EXPECT_EQ(LastSpoolMessage(), "QebScript::ToColour : *** FAILURE ***\n\t...Invalid colour value in token 'Pos'\n");
}

TEST_F(DatumAccessTest, IndexAndArrays) {
  uint32_t index = 9;
  // The entry holds "medium" and the list "Medium", so the match ignores case. The result is the
  // position in the list, 1.
  EXPECT_EQ(ToIndex(m_Root, "Quality", index, {"Low", "Medium", "High"}), S_OK);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(ToIndex(m_Root, "Quality", index, {"Low", "High"}), E_FAIL);
  EXPECT_EQ(LastSpoolMessage(), "QebScript::ToIndex : *** FAILURE ***\n\t...the datum 'Quality' is undefined for 'medium'\n");

  // The asserted condition, tested further down, is a strict less-than. The arrays in these first
  // three calls therefore have one more slot than there are children: 4 for 3, 3 for 2 and 3 for
  // 2.
  uint32_t values[4] = {0, 0, 0, 0};
  uint32_t count = 0;
  EXPECT_EQ(ToArray(m_Root, "List", count, values, 4), S_OK);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(values[2], 3u);

  float floats[3] = {0, 0, 0};
  EXPECT_EQ(ToArray(m_Root, "Floats", count, floats, 3), S_OK);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(floats[1], -2.0f);

  XVector3f points[3];
  EXPECT_EQ(ToArray(m_Root, "Points", count, points, 3), S_OK);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(points[1].y, 5.0f);

  // Too many children: reported, and never more than the limit written.
  uint32_t small[3] = {0, 0, 99};
  QebAssertCapture capture;
  count = 0;
  // Too many children still returns S_OK with the first two stored; the assertion is the one sign
  // that the third was dropped.
  EXPECT_EQ(ToArray(m_Root, "List", count, small, 2), S_OK);
  EXPECT_TRUE(capture.HasExpression("Thing->GetCount() < Limit"));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(small[2], 99u);

  count = 7;
  EXPECT_EQ(ToArray(m_Root, "Match", count, values, 8), E_FAIL);  // "words" does not convert
  // The count is left at 7 on failure, so it cannot be read as the number of elements converted.
  EXPECT_EQ(count, 7u);
}

TEST_F(DatumAccessTest, HexBuffer) {
  // The 0xEE in the last byte marks the end of what the calls with limits 2 and 3 may touch.
  uint8_t buffer[4] = {0, 0, 0, 0xEE};
  uint32_t count = 0;
  {
    QebAssertCapture capture;
    // Three pieces against a limit of 2: 0A and ff are stored, the third aborts the call. Unlike
    // ToArray, this overflow returns E_FAIL, though the count still reports the two bytes written.
    EXPECT_EQ(ToHexBuffer(m_Root, "Hex", &count, buffer, 2), E_FAIL);
    EXPECT_TRUE(capture.HasExpression("*Count < Limit"));
  }
  EXPECT_EQ(LastSpoolMessage(), "QebScript::ToHexBuffer : Buffer overflow - aborted\n");
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(buffer[0], 0x0A);
  EXPECT_EQ(buffer[1], 0xFF);
  EXPECT_EQ(buffer[2], 0);

  count = 0;
  // An exact fit passes, because the count is compared before each byte is stored: 0, 1 and 2 are
  // all below 3. The blank before "10" is ignored.
  EXPECT_EQ(ToHexBuffer(m_Root, "Hex", &count, buffer, 3), S_OK);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(buffer[2], 0x10);
  EXPECT_EQ(buffer[3], 0xEE);

  // Empty pieces are skipped; "0x" is accepted; a piece that is not hex is 0.
  EXPECT_EQ(ToHexBuffer(m_Root, "HexGaps", nullptr, buffer, 4), S_OK);
  EXPECT_EQ(buffer[0], 0x1F);
  EXPECT_EQ(buffer[1], 0x00);
  EXPECT_EQ(ToHexBuffer(m_Root, "?None", nullptr, buffer, 4), E_FAIL);
}

TEST_F(DatumAccessTest, SettersChangeExistingEntriesOnly) {
  EXPECT_EQ(SetNumber(m_Root, "Ratio", 1.5f), S_OK);
  // The number is stored as text with six decimals, and the token type follows the setter used.
  EXPECT_STREQ(m_Root->Find("Ratio")->GetValueText(), "1.500000");
  EXPECT_EQ(m_Root->Find("Ratio")->GetValue().GetType(), kToken_Real);
  EXPECT_EQ(SetNumber(m_Root, "Speed", 40u), S_OK);
  EXPECT_EQ(m_Root->Find("Speed")->GetValue().GetType(), kToken_Unsigned);
  // A uint8_t must be formatted as the number "7" and not as the character with that code.
  EXPECT_EQ(SetNumber(m_Root, "Speed", uint8_t(7)), S_OK);
  EXPECT_STREQ(m_Root->Find("Speed")->GetValueText(), "7");
  EXPECT_EQ(SetBool(m_Root, "Sound.Enabled", false), S_OK);
  EXPECT_STREQ(m_Root->Find("Sound.Enabled")->GetValueText(), "false");
  EXPECT_EQ(SetText(m_Root, "Quality", "high"), S_OK);
  // Quality was parsed from a bare word; after SetText its token type is kToken_Text.
  EXPECT_EQ(m_Root->Find("Quality")->GetValue().GetType(), kToken_Text);

  const uint32_t before = Spool::GetCount();
  // The unchanged number of children shows that a setter does not create the entry it fails to
  // find.
  const uint32_t children = m_Root->GetChildCount();
  EXPECT_EQ(SetText(m_Root, "?Missing", "x"), E_FAIL);
  EXPECT_EQ(Spool::GetCount(), before);
  EXPECT_EQ(m_Root->GetChildCount(), children);
  EXPECT_EQ(SetNumber(m_Root, "Missing", 1u), E_FAIL);
  EXPECT_EQ(LastSpoolMessage(),
            "QebScript::SetNumber : *** FAILURE ***\n\t...the datum 'Missing' is undefined in 'Options'\n");
}

TEST_F(DatumAccessTest, GettersByName) {
  EXPECT_EQ(GetUint32(m_Root, "Match", "Turns"), 45u);
  // Label holds "words", which is no number, so the getter falls back to 0; GetBool falls back to
  // false. The result alone does not tell a failed read from a stored 0.
  EXPECT_EQ(GetUint32(m_Root, "Match", "Label"), 0u);
  EXPECT_TRUE(GetBool(m_Root, "Match", "Fast"));
  EXPECT_FALSE(GetBool(m_Root, "Match", "Label"));
  // A null name in the middle is skipped, so this reads Gravity directly under Match.
  EXPECT_EQ(GetFloat(m_Root, "Match", nullptr, "Gravity"), 9.5f);
  EXPECT_STREQ(GetString(m_Root, "Match", "Label").c_str(), "words");
  EXPECT_EQ(Lookup(m_Root, "Match", "Turns"), m_Root->Find("Match.Turns"));
  // The dotted string is taken as the name of one child, and there is none called that; Find is
  // the call that splits paths.
  EXPECT_EQ(Lookup(m_Root, "Match.Turns"), nullptr);  // names, not paths

  QebAssertCapture capture;
  // A missing entry gives the same 0 as a failed conversion, but also raises an assertion.
  EXPECT_EQ(GetUint32(m_Root, "Match", "Nothing"), 0u);
  EXPECT_TRUE(capture.HasExpression("Thing"));
  EXPECT_EQ(Lookup(nullptr, "x"), nullptr);
  EXPECT_TRUE(capture.HasExpression("pRoot"));
}

TEST_F(DatumAccessTest, Inserters) {
  QebPtr<Datum> node(new Datum());
  // Inserting does not look for an existing entry: the second call adds another "Id" beside the
  // first instead of replacing it.
  Datum* a = InsertNumber(node, "Id", 7);
  Datum* b = InsertNumber(node, "Id", 7);
  EXPECT_NE(a, b);
  EXPECT_EQ(node->GetChildCount(), 2u);
  EXPECT_EQ(a->GetValue().GetType(), kToken_Unsigned);
  // The value needs more than 32 bits, so its digits show that it was not cut down on the way to
  // text.
  EXPECT_STREQ(InsertNumber(node, "Big", uint64_t(12345678901ull))->GetValueText(), "12345678901");
  EXPECT_STREQ(InsertFloat(node, "F", 0.25f)->GetValueText(), "0.250000");
  EXPECT_EQ(node->Find("F")->GetValue().GetType(), kToken_Real);
  EXPECT_STREQ(InsertBool(node, "B", true)->GetValueText(), "true");
  EXPECT_EQ(InsertText(node, "T", "hi")->GetValue().GetType(), kToken_Text);
  // A null parent yields a null result instead of a new entry.
  EXPECT_EQ(InsertText(nullptr, "T", "hi"), nullptr);
}

// Game data is read by AI simulation jobs on several threads at once; every
// read copies and drops a token that shares the datum's text.
TEST_F(DatumAccessTest, ManyThreadsReadTheSameValuesAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  const Datum* pSpeed = m_Root->Find("Speed");
  ASSERT_NE(pSpeed, nullptr);
  std::vector<std::thread> threads;
  // One counter per thread, sized before any thread starts. Each thread writes just its own
  // element, so no lock is needed, and the checks run on the main thread after the join.
  std::vector<int> bad(kThreads, 0);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([this, t, pSpeed, &bad] {
      std::vector<Token> copies;
      for (int i = 0; i < kRounds; ++i) {
        // Holding 32 copies at a time and then dropping them makes the threads take and release
        // the shared text at overlapping moments: 8 threads, 2000 rounds and 32 copies make
        // 512,000 calls to GetValue.
        for (int c = 0; c < 32; ++c) copies.push_back(pSpeed->GetValue());
        copies.clear();
        float fSpeed = 0.0f;
        float fGravity = 0.0f;
        if (ToNumber(m_Root, "Speed", fSpeed) != S_OK || fSpeed != 12.0f) ++bad[t];
        if (ToNumber(m_Root, "Match.Gravity", fGravity) != S_OK || fGravity != 9.5f) ++bad[t];
      }
    });
  // The threads use bad, pSpeed and m_Root, so all must have ended before the counters are read
  // and before these go out of scope.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(bad[t], 0) << "thread " << t;
  // The shared text is still there, and its datum holds the only reference
  // left: a copy and its release bring the text back to where it was.
  const Token value = pSpeed->GetValue();
  EXPECT_STREQ(value.GetText(), "12");
}

}  // namespace
