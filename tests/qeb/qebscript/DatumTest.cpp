/*
 * Covers the in-memory tree: lookup by name, path and sorted order, child list editing, cloning,
 * tags, node accounting and use from several threads. Most tests build a small tree by hand and
 * hold its root in a QebPtr, so leaving the scope releases the nodes. The accounting tests read
 * g_DatumLock, which rises by one per live node, and the fixture compares it again after each
 * test. Misuse is checked through an assert capture that must be in scope while the faulty call
 * runs.
 */
#include "qeb/qebscript/Datum.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "tests/qeb/qebscript/DatumTestSupport.h"

using namespace QebScript;
using datumtest::DatumFixture;

namespace {

class DatumTest : public DatumFixture {
 protected:
  static std::vector<std::string> Names(const Datum* d) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < d->GetChildCount(); ++i) out.emplace_back(d->GetChild(i)->GetNameText());
    return out;
  }
};

TEST_F(DatumTest, NewNodeAndInsertedValues) {
  QebPtr<Datum> root(new Datum());
  EXPECT_EQ(root->GetRefCount(), 1);
  EXPECT_STREQ(root->GetNameText(), "");
  EXPECT_EQ(root->GetLine(), 0);
  EXPECT_EQ(root->GetTagInt32(), 0);
  Datum* speed = root->Insert("Speed", "10");
  EXPECT_EQ(speed->GetValue().GetType(), kToken_Text);
  EXPECT_EQ(speed->GetName().GetType(), kToken_Text);
  EXPECT_STREQ(speed->GetValueText(), "10");
  Datum* empty = root->Insert("Empty", static_cast<const char*>(nullptr));
  EXPECT_EQ(empty->GetValueLength(), 0u);
}

TEST_F(DatumTest, FindChildIteratesCaseInsensitively) {
  QebPtr<Datum> root(new Datum());
  for (const char* n : {"Team", "team", "Other", "TEAM"}) root->Insert(n, "");
  std::vector<Datum*> hits;
  // The signed iterator starts at -1 and holds the index of the last hit, so the search goes on
  // behind it. The hits are 0, 1 and 3; the failing fourth call leaves it at the child count, 4.
  int it = -1;
  while (Datum* d = root->FindChild("team", &it)) hits.push_back(d);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0], root->GetChild(0));
  EXPECT_EQ(hits[1], root->GetChild(1));
  EXPECT_EQ(hits[2], root->GetChild(3));
  EXPECT_EQ(it, 4);
  EXPECT_EQ(root->FindIndex("TEAM"), 0);
  EXPECT_EQ(root->FindIndex("none"), -1);

  // The unsigned iterator starts at 0 and holds the next index to try, so it reads 1 after the hit
  // at 0.
  uint32_t uit = 0;
  Token name;
  name.Set(kToken_Ident, "TEAM");
  EXPECT_EQ(root->FindChild(name, &uit), root->GetChild(0));
  EXPECT_EQ(uit, 1u);
  EXPECT_EQ(root->FindChild(name, &uit), root->GetChild(1));
  EXPECT_EQ(root->FindChild("other"), root->GetChild(2));

  QebAssertCapture capture;
  // GetChild by name treats a missing child as an error and asserts, while FindChild just returns
  // null.
  EXPECT_EQ(root->GetChild("missing", nullptr), nullptr);
  EXPECT_TRUE(capture.HasExpression("Child != 0"));
}

TEST_F(DatumTest, FindByDottedPath) {
  QebPtr<Datum> root(new Datum());
  Datum* a = root->Insert("a", "");
  Datum* b = a->Insert("b", "");
  Datum* c = b->Insert("c", "1");
  // A child with an empty name can be reached only by an empty part between two dots, as in a..x.
  // The trailing dot in "a." does not select it and yields a itself. An empty path yields the
  // starting node.
  Datum* emptyName = a->Insert("", "");
  Datum* x = emptyName->Insert("x", "");
  const Datum* croot = root;
  EXPECT_EQ(root->Find(""), root.Get());
  EXPECT_EQ(root->Find("a."), a);
  EXPECT_EQ(root->Find("a"), a);
  EXPECT_EQ(root->Find("A.B"), b);
  EXPECT_EQ(croot->Find("a.b.c"), c);
  EXPECT_EQ(root->Find("a.x"), nullptr);
  EXPECT_EQ(root->Find("a..x"), x);
  // Parts must match whole names: neither a prefix nor a longer name will do.
  EXPECT_EQ(root->Find("ab"), nullptr);
  EXPECT_EQ(root->Find("a.bc"), nullptr);
  EXPECT_EQ(root->Find("a.b.c.d"), nullptr);
}

// Existing parts are reused whatever their case, so X.Y.Z adds nothing. A value passed along is
// set on the node even if it was already there.
TEST_F(DatumTest, FindOrCreateMakesMissingNodesOnce) {
  QebPtr<Datum> root(new Datum());
  Datum* z = root->FindOrCreate("x.y.z");
  ASSERT_NE(z, nullptr);
  EXPECT_STREQ(z->GetNameText(), "z");
  EXPECT_EQ(root->GetChildCount(), 1u);
  EXPECT_EQ(root->Find("x.y.z"), z);
  EXPECT_EQ(root->FindOrCreate("X.Y.Z"), z);
  EXPECT_EQ(root->GetChild(0u)->GetChildCount(), 1u);
  EXPECT_EQ(root->FindOrCreate("x.y.z", "7"), z);
  EXPECT_STREQ(z->GetValueText(), "7");
  EXPECT_EQ(root->FindOrCreate(""), root.Get());
}

TEST_F(DatumTest, ChildListGrowthAndRemoval) {
  QebPtr<Datum> root(new Datum());
  EXPECT_EQ(root->GetChildCapacity(), 0u);
  // A full list grows from n to 2n + 1 slots; the eighth child no longer fits into 7, which gives
  // 15.
  for (int i = 0; i < 8; ++i) root->Insert(std::to_string(i).c_str(), "");
  EXPECT_EQ(root->GetChildCapacity(), 15u);  // 0, 1, 3, 7, 15

  QebPtr<Datum> three(new Datum());
  for (const char* n : {"a", "b", "c"}) three->Insert(n, "");
  three->RemoveChild(0);
  EXPECT_EQ(Names(three), (std::vector<std::string>{"b", "c"}));
  three->InsertAt(1, "m", "");
  EXPECT_EQ(Names(three), (std::vector<std::string>{"b", "m", "c"}));
  three->RemoveChild("M");
  // Removing a name that is not there changes nothing.
  three->RemoveChild("nothing");
  EXPECT_EQ(Names(three), (std::vector<std::string>{"b", "c"}));

  QebPtr<Datum> other(new Datum());
  other->SetName("z");
  three->SetChild(0, other);
  // One reference belongs to the local pointer, the other to the child slot.
  EXPECT_EQ(other->GetRefCount(), 2);
  // The c node now sits in both slots, and the list has given up its reference to the replaced
  // node.
  three->ReplaceChild(other, three->GetChild(1));
  EXPECT_EQ(other->GetRefCount(), 1);
  EXPECT_EQ(Names(three), (std::vector<std::string>{"c", "c"}));
  three->RemoveAllChildren();
  EXPECT_EQ(three->GetChildCount(), 0u);
  // RemoveAllChildren keeps the slots for reuse; ClearChildren gives them up as well.
  EXPECT_EQ(three->GetChildCapacity(), 3u);
  three->ClearChildren();
  EXPECT_EQ(three->GetChildCapacity(), 0u);
}

// The signed overload checks both ends of the range and the unsigned one just the upper end, hence
// the two expressions. A refused call leaves the list as it was.
TEST_F(DatumTest, OutOfRangeIndicesAreReportedAndRefused) {
  QebPtr<Datum> root(new Datum());
  root->Insert("a", "");
  QebAssertCapture capture;
  EXPECT_EQ(root->GetChild(1), nullptr);
  EXPECT_EQ(root->GetChild(-1), nullptr);
  EXPECT_EQ(root->GetChild(5u), nullptr);
  root->RemoveChild(3);
  EXPECT_EQ(root->InsertAt(3, "b", ""), nullptr);
  EXPECT_EQ(root->GetChildCount(), 1u);
  EXPECT_TRUE(capture.HasExpression("(0 <= Index) && (Index < GetCount())"));
  EXPECT_TRUE(capture.HasExpression("Index < GetCount()"));
}

TEST_F(DatumTest, CloneSharesOrCopiesText) {
  QebPtr<Datum> root(new Datum());
  root->SetName("Root");
  root->SetTag(int32_t(42));
  Datum* v = root->Insert("v", "1");
  v->Insert("w", "2");
  QebPtr<Datum> shared = root->Clone(false);
  EXPECT_EQ(shared->GetRefCount(), 1);
  // EXPECT_EQ on two C strings compares addresses, so this proves shared storage and not merely
  // equal text.
  EXPECT_EQ(shared->GetNameText(), root->GetNameText());
  EXPECT_EQ(shared->GetTagInt32(), 42);
  EXPECT_EQ(shared->GetChild(0u)->GetValueText(), v->GetValueText());
  EXPECT_EQ(shared->GetChildCapacity(), root->GetChildCapacity());
  // The nodes are separate even when their text is shared: a new value in the clone must not show
  // in the original.
  shared->GetChild(0u)->SetValueText("changed");
  EXPECT_STREQ(v->GetValueText(), "1");
  EXPECT_STREQ(shared->Find("v.w")->GetValueText(), "2");

  QebPtr<Datum> copied = root->Clone(true);
  EXPECT_NE(copied->GetNameText(), root->GetNameText());
  EXPECT_STREQ(copied->GetNameText(), "Root");
}

TEST_F(DatumTest, SortedLookupAndTags) {
  QebPtr<Datum> root(new Datum());
  const char* names[] = {"delta", "Alpha", "charlie", "bravo", "echo"};
  int32_t tag = 5;
  // Tags run from 5 down to 1 in insertion order, so sorting by tag later gives the names in
  // reverse.
  for (const char* n : names) root->Insert(n, "")->SetTag(tag--);
  // FindSorted relies on this order, which is the one CompareNames defines and need not be
  // alphabetical.
  root->SortChildrenByName();
  for (const char* n : names) {
    Datum* d = root->FindSorted(n);
    ASSERT_NE(d, nullptr) << n;
    EXPECT_STREQ(d->GetNameText(), n);
  }
  EXPECT_NE(root->FindSorted("ALPHA"), nullptr);
  EXPECT_EQ(root->FindSorted("zulu"), nullptr);
  for (uint32_t i = 1; i < root->GetChildCount(); ++i)
    EXPECT_LE(Token::CompareNames(root->GetChild(i - 1)->GetName(), root->GetChild(i)->GetName()), 0);
  root->SortChildrenByTag();
  EXPECT_EQ(Names(root), (std::vector<std::string>{"echo", "bravo", "charlie", "Alpha", "delta"}));

  Datum* d = root->GetChild(0u);
  d->SetTag(1.5f);
  EXPECT_EQ(d->GetTagFloat(), 1.5f);
  // The int32 reading must be 200 as well, so nothing of the earlier 1.5f may show through.
  d->SetTag(uint8_t(200));
  EXPECT_EQ(d->GetTagUint8(), 200);
  EXPECT_EQ(d->GetTagInt32(), 200);
}

TEST_F(DatumTest, ReleasingTheRootReturnsEveryBlock) {
  const int32_t before = g_DatumLock;
  {
    QebPtr<Datum> root(new Datum());
    for (int i = 0; i < 3000; ++i) root->Insert("n", "v")->Insert("m", "w");
    // One root plus 3000 pairs of n and m.
    EXPECT_EQ(g_DatumLock, before + 1 + 6000);
  }
  EXPECT_EQ(g_DatumLock, before);
}

// A copy's nodes come from the pool under one hold of the lock, and a
// subtree someone still holds outlives the tree it was part of.
TEST_F(DatumTest, ACopysHeldSubtreeOutlivesItsTreeAndEveryBlockComesBack) {
  const int32_t before = g_DatumLock;
  {
    QebPtr<Datum> root(new Datum());
    for (int i = 0; i < 100; ++i) root->Insert("n", "v")->Insert("m", "w");
    QebPtr<Datum> held;
    {
      QebPtr<Datum> copy = root->Clone(false);
      // Original and copy have 1 + 100 * 2 nodes each.
      EXPECT_EQ(g_DatumLock, before + 2 * (1 + 200));
      held = QebPtr<Datum>(copy->GetChild(7u));
    }
    // The copy is gone except for the held n and its m, so 201 + 2 nodes remain.
    EXPECT_EQ(g_DatumLock, before + 1 + 200 + 2);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_STREQ(held->Find("m")->GetValueText(), "w");
    // The surviving m still shares its text with the original, though the tree that was cloned
    // from it no longer exists.
    EXPECT_TRUE(held->GetChild(0u)->GetValue().SharesRep(root->GetChild(7u)->GetChild(0u)->GetValue()));
  }
  EXPECT_EQ(g_DatumLock, before);
}

TEST_F(DatumTest, AllNodesVisitsDepthFirstAndStopsAtTheFirstFalse) {
  QebPtr<Datum> root(new Datum());
  root->SetName("r");
  Datum* a = root->Insert("a", "1");
  a->Insert("b", "2");
  root->Insert("c", "3");
  std::vector<std::string> seen;
  EXPECT_TRUE(root->AllNodes([&](const Token& name, const Token&) {
    seen.emplace_back(name.GetText());
    return true;
  }));
  EXPECT_EQ(seen, (std::vector<std::string>{"r", "a", "b", "c"}));
  seen.clear();
  // The false returned for b has to pass up through a, so c is not visited.
  EXPECT_FALSE(root->AllNodes([&](const Token& name, const Token& value) {
    seen.emplace_back(name.GetText());
    return std::string(value.GetText()) != "2";
  }));
  EXPECT_EQ(seen, (std::vector<std::string>{"r", "a", "b"}));
}

TEST_F(DatumTest, LastShutdownWithLiveNodesReportsAndKeepsThem) {
  QebPtr<Datum> root(new Datum());
  root->Insert("child", "value");
  // Only the fixture's own start may be open, otherwise the shutdown below would not be the last
  // one.
  ASSERT_EQ(g_DatumRefs, 1);
  {
    QebAssertCapture capture;
    Datum::ShutdownSystem();
    EXPECT_TRUE(capture.HasExpression("g_DatumLock == 0"));
  }
  // The pool was not freed under the live nodes.
  EXPECT_STREQ(root->Find("child")->GetValueText(), "value");
  // Balances the extra shutdown, so that root is released into a running system and TearDown has a
  // start to undo.
  Datum::InitSystem();
}

// All threads search the root's child list while each also adds its own t node to it, so lookups
// overlap with changes to the list.
TEST_F(DatumTest, TreesAreSharedBetweenThreads) {
  QebPtr<Datum> root(new Datum());
  for (int i = 0; i < 50; ++i) root->Insert(("k" + std::to_string(i)).c_str(), "v")->Insert("leaf", "1");
  std::atomic<int> found{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // The index stays within 0 to 49, so every lookup must hit: 4 threads times 200 rounds
        // gives 800.
        const std::string path = "k" + std::to_string((i + t) % 50) + ".leaf";
        if (Datum* d = root->Find(path.c_str())) {
          QebPtr<Datum> hold(d);
          found += d->GetValueText()[0] == '1';
        }
        Datum* mine = root->FindOrCreate(("t" + std::to_string(t)).c_str());
        mine->Insert("x", "y");
        mine->RemoveChild(0);
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(found.load(), 800);
  // The 50 k nodes plus one t node per thread; repeated FindOrCreate calls must not add
  // duplicates.
  EXPECT_EQ(root->GetChildCount(), 54u);
}

}  // namespace
