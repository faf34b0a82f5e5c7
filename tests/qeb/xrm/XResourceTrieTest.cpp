#include "qeb/xrm/XResourceTrie.h"

#include <gtest/gtest.h>

#include <string>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

struct TrieTestValue {
  std::string name;
  const char* GetId() const { return name.c_str(); }
};

TEST(XResourceTrieTest, CaseAndPunctuationDoNotTellNamesApart) {
  XResourceTrie<TrieTestValue> trie;
  TrieTestValue first{"Foo_Bar"};
  TrieTestValue second{"foo.bar"};
  ASSERT_EQ(trie.Insert(&first), 0);
  EXPECT_EQ(trie.Insert(&second), E_FAIL);  // the same entry: the first stays
  TrieTestValue* pFound = nullptr;
  for (const char* pszName : {"Foo_Bar", "foo.bar", "FOO BAR", "fOo/BaR"}) {
    EXPECT_EQ(trie.Find(pszName, &pFound), 0) << pszName;
    EXPECT_EQ(pFound, &first) << pszName;
  }
  EXPECT_EQ(trie.GetEntryCount(), 1u);
  EXPECT_EQ(trie.Find("Foo+Bar", &pFound), E_FAIL);
  EXPECT_EQ(trie.Find("Foo,Bar", &pFound), E_FAIL);
  EXPECT_EQ(pFound, nullptr);
  EXPECT_EQ(trie.Find("Foo", &pFound), 1);  // a node without a value
  EXPECT_EQ(trie.Find("Foo_Bars", &pFound), 1);
}

TEST(XResourceTrieTest, AnInsertWithACharacterOutsideTheAlphabetCreatesNoNode) {
  XResourceTrie<TrieTestValue> trie;
  const uint32_t uNodes = trie.GetNodeCount();
  TrieTestValue bad{"Mesh+Zarn"};
  EXPECT_EQ(trie.Insert(&bad), E_FAIL);
  EXPECT_EQ(trie.GetNodeCount(), uNodes);
  EXPECT_EQ(trie.GetEntryCount(), 0u);
  TrieTestValue* pFound = nullptr;
  EXPECT_EQ(trie.Find("Mesh", &pFound), 1);
}

TEST(XResourceTrieTest, RemovingTheOnlyNameFreesEveryNodeAndALaterInsertWorks) {
  XResourceTrie<TrieTestValue> trie;
  TrieTestValue a{"Zarn"};
  ASSERT_EQ(trie.Insert(&a), 0);
  EXPECT_EQ(trie.GetNodeCount(), 5u);  // the root and one node per character
  EXPECT_EQ(trie.Remove("ZARN"), 0);
  EXPECT_EQ(trie.GetNodeCount(), 1u);  // a new root
  EXPECT_EQ(trie.Remove("Zarn"), 1);
  EXPECT_EQ(trie.Remove("+arn"), E_FAIL);
  TrieTestValue b{"Zarnage"};
  ASSERT_EQ(trie.Insert(&b), 0);
  TrieTestValue* pFound = nullptr;
  EXPECT_EQ(trie.Find("zarnage", &pFound), 0);
  EXPECT_EQ(pFound, &b);
  // Removing a longer name keeps the shorter one's nodes.
  ASSERT_EQ(trie.Insert(&a), 0);
  EXPECT_EQ(trie.Remove("Zarnage"), 0);
  EXPECT_EQ(trie.Find("Zarn", &pFound), 0);
  EXPECT_EQ(trie.GetNodeCount(), 5u);
}

TEST(XResourceTrieTest, AFullBankLeavesTheTrieUnchanged) {
  XResourceTrie<TrieTestValue> trie;
  trie.SetBankLimit(1);
  // The root and a chain of 1023 nodes fill the one bank.
  TrieTestValue chain{std::string(1023, 'A')};
  ASSERT_EQ(trie.Insert(&chain), 0);
  EXPECT_EQ(trie.GetNodeCount(), 1024u);
  TrieTestValue extra{"Q"};
  QebAssertCapture asserts;
  EXPECT_EQ(trie.Insert(&extra), E_FAIL);
  EXPECT_EQ(trie.GetNodeCount(), 1024u);
  EXPECT_EQ(trie.GetEntryCount(), 1u);
  TrieTestValue* pFound = nullptr;
  EXPECT_EQ(trie.Find("Q", &pFound), 1);
  // A name whose nodes exist already still goes in.
  TrieTestValue prefix{std::string(10, 'a')};
  EXPECT_EQ(trie.Insert(&prefix), 0);
}

TEST(XResourceTrieTest, PrefixSearchFindsTheFirstNameHoldingTheTokenPastThePrefix) {
  XResourceTrie<TrieTestValue> trie;
  TrieTestValue plain{"Explosion"};
  TrieTestValue big{"Explosion_Big_Red"};
  TrieTestValue small{"Explosion_Small_Red"};
  for (auto* p : {&plain, &big, &small}) ASSERT_EQ(trie.Insert(p), 0);
  TrieTestValue* pFound = nullptr;
  EXPECT_EQ(trie.FindByPrefix("Explosion", "Small", &pFound), 0);
  EXPECT_EQ(pFound, &small);
  EXPECT_EQ(trie.FindByPrefix("Explosion", "Red", &pFound), 0);
  EXPECT_EQ(pFound, &big);  // children in symbol order: B before S
  EXPECT_EQ(trie.FindByPrefix("Explosion_Huge", "Red", &pFound), 1);
  // A walk that leaves the trie at a node with a value searches from there.
  EXPECT_EQ(trie.FindByPrefix("ExplosionXY", "Red", &pFound), 0);
  EXPECT_EQ(pFound, &big);  // "Explosion_Big_Red" past 11 characters: "g_Red"
  EXPECT_EQ(trie.FindByPrefix("Explo+sion", "Red", &pFound), E_INVALIDARG);
}

}  // namespace
