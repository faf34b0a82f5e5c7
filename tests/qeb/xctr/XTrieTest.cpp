/*
 * Checks a trie that finds caller-owned items by name, one symbol per character, with letter case
 * folded and some punctuation merged. Insert takes a pointer and Find hands one back, so the items
 * have to outlive their use through the trie. The tests cover lookup, duplicate and invalid names,
 * the ban on inserting during ForEach, and the fixed supply of nodes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XTrie.h"

namespace XTrieTestItems {

struct Named {
  std::string m_Name;
  int m_Id;
};
struct NameOf {
  // The pointer leads into m_Name, so it holds only while the item lives and its name is
  // unchanged.
  const char* operator()(const Named& item) const { return item.m_Name.c_str(); }
};
using Trie = XTrie<Named, NameOf>;

}  // namespace XTrieTestItems

using XTrieTestItems::Named;
using XTrieTestItems::Trie;

TEST(XTrie, FindsNamesIgnoringLetterCaseAndRefusesOthers) {
  Trie trie;
  // "Baz" goes in after "Bazooka", so its item has to land on a node in the middle of an existing
  // path.
  Named items[] = {{"Bazooka", 0}, {"GoldenBazooka", 36}, {"Sheep On-A_Rope", 7}, {"KX7", 45}, {"Baz", 3}};
  for (Named& n : items) EXPECT_EQ(trie.Insert(&n), Trie::kResult_Success) << n.m_Name;
  EXPECT_EQ(trie.GetCount(), 5u);

  struct Case {
    const char* pszName;
    Trie::Result eResult;
    int iId;
  };
  const Case kCases[] = {
      {"bazooka", Trie::kResult_Success, 0},
      {"BAZOOKA", Trie::kResult_Success, 0},
      {"baz", Trie::kResult_Success, 3},
      {"Ba", Trie::kResult_NotFound, -1},        // a path without an item
      {"Bazookas", Trie::kResult_NotFound, -1},  // no such path
      {"Bazooka$", Trie::kResult_InvalidName, -1},
      {"kx7", Trie::kResult_Success, 45},
      // space, '-' and '_' share one symbol
      {"Sheep_On A-Rope", Trie::kResult_Success, 7},
      {"SheepOnARope", Trie::kResult_NotFound, -1},
      {"B\xc3\xa4z", Trie::kResult_InvalidName, -1},
      {"", Trie::kResult_NotFound, -1},
  };
  for (const Case& c : kCases) {
    Named* pFound = nullptr;
    EXPECT_EQ(trie.Find(c.pszName, pFound), c.eResult) << c.pszName;
    if (c.eResult == Trie::kResult_Success) {
      ASSERT_NE(pFound, nullptr);
      EXPECT_EQ(pFound->m_Id, c.iId) << c.pszName;
    } else {
      EXPECT_EQ(pFound, nullptr) << c.pszName;
    }
  }
}

TEST(XTrie, KeepsTheFirstItemOfANameAndRefusesInvalidNamesWithoutChange) {
  Trie trie;
  Named first{"Sheep", 1}, second{"SHEEP", 2}, bad{"Sh$eep", 3};
  EXPECT_EQ(trie.Insert(&first), Trie::kResult_Success);
  // "SHEEP" folds to the same path as "Sheep", so the second item is turned away and the first
  // stays.
  EXPECT_EQ(trie.Insert(&second), Trie::kResult_AlreadyStored);
  const uint32_t uNodes = trie.GetNodeCount();
  EXPECT_EQ(trie.Insert(&bad), Trie::kResult_InvalidName);
  EXPECT_EQ(trie.GetNodeCount(), uNodes);
  EXPECT_EQ(trie.GetCount(), 1u);
  Named* pFound = nullptr;
  ASSERT_EQ(trie.Find("sheep", pFound), Trie::kResult_Success);
  EXPECT_EQ(pFound->m_Id, 1);
}

TEST(XTrie, RefusesChangesWhileEnumerating) {
  Trie trie;
  Named a{"A", 1}, b{"B", 2}, c{"C", 3};
  // B goes in before A, so the order {1, 2} below shows that ForEach follows the symbols, not the
  // order of insertion.
  trie.Insert(&b);
  trie.Insert(&a);
  QebAssertCapture asserts;
  std::vector<int> order;
  trie.ForEach([&](Named& n) {
    order.push_back(n.m_Id);
    EXPECT_EQ(trie.Insert(&c), Trie::kResult_Enumerating);
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(asserts.HasExpression("You can't modify the contents of a trie whilst enumerating it"));
  EXPECT_EQ(trie.Insert(&c), Trie::kResult_Success);
}

TEST(XTrie, ReportsWhenItsBanksRunOut) {
  Trie trie;
  // Each 1000-character name of its own first letter and digits takes 1000
  // fresh nodes; 128 banks of 1024 hold 131072 nodes.
  std::vector<Named> names;
  names.reserve(200);
  for (int i = 0; i < 200; ++i) {
    std::string s(1000, 'a' + (i % 26));
    // The index is spelled with its lowest digit first: 123 gives "321" followed by 't', so no two
    // names are equal.
    s[0] = char('0' + i % 10);
    s[1] = char('0' + (i / 10) % 10);
    s[2] = char('0' + i / 100);
    names.push_back({s, i});
  }
  QebAssertCapture asserts;
  int nStored = 0;
  Trie::Result eLast = Trie::kResult_Success;
  // The vector is complete before the first Insert, so it cannot move the items whose addresses
  // are handed over.
  for (Named& n : names) {
    eLast = trie.Insert(&n);
    if (eLast == Trie::kResult_Success) ++nStored;
  }
  EXPECT_EQ(eLast, Trie::kResult_OutOfNodes);
  EXPECT_LT(nStored, 200);
  // The count stands at full capacity, so the nodes a name took before the supply ended stay in
  // use although that name was not stored.
  EXPECT_EQ(trie.GetNodeCount(), Trie::kNodesPerBank * Trie::kMaxBanks);
  EXPECT_TRUE(asserts.HasExpression("You've run out of nodes!"));
  Named* pFound = nullptr;
  EXPECT_EQ(trie.Find(names[0].m_Name.c_str(), pFound), Trie::kResult_Success);
}
