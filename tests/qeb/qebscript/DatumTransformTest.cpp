/*
 * Checks the operations that reshape or summarize whole trees: ApplySwitch, MergeChildren, Merge
 * and GetDigest. Inputs are written as text and parsed, and most results are compared as flattened
 * strings, so child order is part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/XString.h"
#include "tests/qeb/qebscript/DatumTestSupport.h"

using namespace QebScript;
using datumtest::DatumFixture;

namespace {

class DatumTransformTest : public DatumFixture {
 protected:
  static std::string Shape(const Datum* d) {
    std::string s = d->GetNameText();
    if (d->GetValueLength()) s += "=" + std::string(d->GetValueText());
    if (d->GetChildCount()) {
      s += "{";
      for (uint32_t i = 0; i < d->GetChildCount(); ++i) s += (i ? "," : "") + Shape(d->GetChild(i));
      s += "}";
    }
    return s;
  }
  static QebPtr<Datum> Tree(const char* text) {
    QebPtr<Datum> d = ParseText(text);
    // Non-fatal, because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(d) << text;
    return d;
  }
};

TEST_F(DatumTransformTest, ApplySwitchLiftsTheSelectedBlock) {
  QebPtr<Datum> switches = Tree("Switches = { PC; Console; Mobile; }");
  const Datum* pc = switches->GetChild(0u);

  // The block named after the selected switch disappears and its children go to the end in reverse
  // order: p and q arrive as q, p behind A and B.
  QebPtr<Datum> n = Tree("N = { A; PC = { p; q; } B; }");
  n->ApplySwitch(pc, switches);
  EXPECT_EQ(Shape(n), "N{A,B,q,p}");

  // Blocks named after the other switches are dropped with their content, at deeper levels too, as
  // Mobile inside B shows.
  QebPtr<Datum> other = Tree("N = { A; Console = { c; } B = { Mobile = { m; } x; } }");
  other->ApplySwitch(pc, switches);
  EXPECT_EQ(Shape(other), "N{A,B{x}}");

  // Nested: a non-selected block inside the selected one goes after the
  // lift; a selected block inside it is lifted too.
  QebPtr<Datum> nested = Tree("N = { PC = { Console = { c; } PC = { inner; } keep; } }");
  nested->ApplySwitch(pc, switches);
  EXPECT_EQ(Shape(nested), "N{keep,inner}");

  QebPtr<Datum> empty = Tree("N = { A; PC = { } }");
  empty->ApplySwitch(pc, switches);
  EXPECT_EQ(Shape(empty), "N{A}");

  QebPtr<Datum> plain = Tree("N = { A = 1; B = { C; } }");
  plain->ApplySwitch(pc, switches);
  EXPECT_EQ(Shape(plain), "N{A=1,B{C}}");
}

TEST_F(DatumTransformTest, MergeChildrenFoldsIntoTheLastBlock) {
  // The last block survives with its own spelling and its own children first; earlier blocks
  // follow from nearest to farthest, giving c, b, a. Children with other names stay.
  QebPtr<Datum> n = Tree("N = { Group = { a; } X; group = { b; } Y; GROUP = { c; } }");
  n->MergeChildren("Group");
  ASSERT_EQ(n->GetChildCount(), 3u);
  const Datum* g = n->FindChild("group");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Shape(g), "GROUP{c,b,a}");
  EXPECT_NE(n->FindChild("X"), nullptr);
  EXPECT_NE(n->FindChild("Y"), nullptr);

  QebPtr<Datum> single = Tree("N = { A; Group = { a; } B; }");
  single->MergeChildren("Group");
  EXPECT_EQ(Shape(single), "N{A,Group{a},B}");

  QebPtr<Datum> viaToken = Tree("N = { G = { a; } G = { b; } }");
  // The name passed in belongs to a child that the merge itself folds away, so it has to stay
  // usable during the call.
  viaToken->MergeChildren(viaToken->GetChild(0u)->GetName());
  EXPECT_EQ(Shape(viaToken), "N{G{b,a}}");
}

// The name comes from the first tree, and the value from the second if it has one, else from the
// first. Children of the same name are merged in turn, so a ends up with both x and y.
TEST_F(DatumTransformTest, MergeTwoTrees) {
  QebPtr<Datum> base = Tree("Base = 1 { b = 2; a = { x = 1; } c = 3; }");
  QebPtr<Datum> over = Tree("Over = 9 { a = { y = 2; } c = 4; d; }");
  QebPtr<Datum> dest(new Datum());
  Datum::Merge(dest, base, over);
  EXPECT_STREQ(dest->GetNameText(), "Base");
  EXPECT_STREQ(dest->GetValueText(), "9");
  ASSERT_EQ(dest->GetChildCount(), 4u);
  // The children come in name order (by hash), one per name.
  for (uint32_t i = 1; i < dest->GetChildCount(); ++i)
    EXPECT_LE(Token::CompareNames(dest->GetChild(i - 1)->GetName(), dest->GetChild(i)->GetName()), 0);
  const Datum* a = dest->FindChild("a");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a->FindChild("x"), nullptr);
  EXPECT_NE(a->FindChild("y"), nullptr);
  const Datum* c = dest->FindChild("c");
  // Which of the two values wins for c is left open here.
  EXPECT_TRUE(std::string(c->GetValueText()) == "3" || std::string(c->GetValueText()) == "4");
  EXPECT_NE(dest->FindChild("d"), nullptr);
  // The sources are unchanged.
  EXPECT_EQ(Shape(base), "Base=1{b=2,a{x=1},c=3}");

  QebPtr<Datum> alone(new Datum());
  Datum::Merge(alone, base, nullptr);
  EXPECT_STREQ(alone->GetValueText(), "1");
  EXPECT_EQ(alone->GetChildCount(), 3u);

  QebPtr<Datum> kept(new Datum());
  QebPtr<Datum> noValue = Tree("E;");
  Datum::Merge(kept, base, noValue);
  EXPECT_STREQ(kept->GetValueText(), "1");
}

// The type of a value does not count, so 5 and "5" agree, but the case of a name does, although
// lookups ignore it.
TEST_F(DatumTransformTest, DigestCoversNamesAndValuesOnly) {
  QebPtr<Datum> number = Tree("R = { v = 5; }");
  QebPtr<Datum> text = Tree("R = { v = \"5\"; }");
  XString d1, d2;
  number->GetDigest(d1);
  text->GetDigest(d2);
  EXPECT_EQ(d1.GetLength(), 48u);
  EXPECT_STREQ(d1.c_str(), d2.c_str());

  QebPtr<Datum> cased = Tree("R = { V = 5; }");
  XString d3;
  cased->GetDigest(d3);
  EXPECT_STRNE(d1.c_str(), d3.c_str());

  // Nothing separates the pieces.
  QebPtr<Datum> ab(new Datum());
  // Both nodes feed the same run of characters, abc, into the digest, so different trees can share
  // one.
  ab->SetName("ab");
  ab->SetValueText("c");
  QebPtr<Datum> a(new Datum());
  a->SetName("a");
  a->SetValueText("bc");
  XString e1, e2;
  ab->GetDigest(e1);
  a->GetDigest(e2);
  EXPECT_STREQ(e1.c_str(), e2.c_str());
}

}  // namespace
