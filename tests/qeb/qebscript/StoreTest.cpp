/*
 * Checks the store that maps name hashes to values owned by the caller: lookup, removal,
 * references and streaming. Entries are registered by address and Find returns that same address,
 * so the values must stay alive while the store is in use. Loading writes back into the registered
 * values and demands the same entries in the same order as when the stream was saved.
 */
#include "qeb/qebscript/Store.h"

#include <gtest/gtest.h>

#include "tests/qeb/qebscript/ScriptFixture.h"

using QebScript::NameKey;
using QebScript::Store;
using QebScript::Value;
using namespace QebScriptTest;

namespace {

class StoreTest : public SpoolFixture {};

HRESULT StoreNative(QebScript::Stack&, QebScript::Store&) { return S_OK; }

TEST_F(StoreTest, InsertFindRemoveAndSort) {
  Store store;
  Value a, b, c;
  ASSERT_EQ(store.Insert(NameKey::FromHash(30), &a), S_OK);
  ASSERT_EQ(store.Insert(NameKey::FromHash(10), &b), S_OK);
  ASSERT_EQ(store.Insert(NameKey::FromHash(20), &c), S_OK);
  EXPECT_EQ(store.GetCapacity(), 64u);
  EXPECT_EQ(store.Find(NameKey::FromHash(10)), &b);  // found without sorting
  EXPECT_EQ(store.Insert(NameKey::FromHash(10), &a), E_FAIL);
  EXPECT_TRUE(SpoolHas("the value '0x0000000A' is already in the data segment"));
  EXPECT_EQ(store.GetCount(), 3u);
  store.Sort();
  EXPECT_EQ(store.GetSortedCount(), 3u);
  EXPECT_EQ(store.GetKey(0).GetHash(), 10u);
  Value d;
  // Inserted after the sort, 5 goes behind the sorted part: 10, 20, 30, then 5. Find has to search
  // both parts.
  store.Insert(NameKey::FromHash(5), &d);
  EXPECT_EQ(store.Find(NameKey::FromHash(20)), &c);
  EXPECT_EQ(store.Find(NameKey::FromHash(5)), &d);
  EXPECT_EQ(store.Find(NameKey::FromHash(6)), nullptr);
  ASSERT_EQ(store.Remove(NameKey::FromHash(20)), S_OK);  // from the middle of the sorted part
  EXPECT_EQ(store.GetCount(), 3u);
  // Removing 20 shrinks the sorted part from 3 to 2 and keeps the order, leaving 10, 30 and the
  // unsorted 5.
  EXPECT_EQ(store.GetSortedCount(), 2u);
  EXPECT_EQ(store.GetKey(0).GetHash(), 10u);
  EXPECT_EQ(store.GetKey(1).GetHash(), 30u);
  EXPECT_EQ(store.GetKey(2).GetHash(), 5u);
  EXPECT_EQ(store.Find(NameKey::FromHash(30)), &a);
  EXPECT_EQ(store.Remove(NameKey::FromHash(20)), E_FAIL);
  EXPECT_TRUE(SpoolHas("the value '0x00000014' is not in the data segment"));
  Value ref;
  store.Get(ref, NameKey::FromHash(30));
  Value* px = nullptr;
  ASSERT_EQ(ref.GetXref(px), S_OK);
  EXPECT_EQ(px, &a);
  store.Get(ref, "nothing");
  EXPECT_EQ(ref.GetType(), Value::kType_Undef);
}

TEST_F(StoreTest, SaveLoadRestoresValuesAndRefusesOtherStructures) {
  Value a, b, trap;
  a.SetUint(1);
  b.SetText("two");
  trap.SetMethod(&StoreNative);
  Store store;
  store.Insert(NameKey("a"), &a);
  // A native between two plain values must not stop the save, and must still be a native after the
  // load.
  store.Insert(NameKey("t"), &trap);
  store.Insert(NameKey("b"), &b);
  MemoryWriter w;
  ASSERT_EQ(store.Save(w.Get()), S_OK);
  // Both values are changed after saving, so the checks below pass only if Load really restores
  // them.
  a.SetUint(99);
  b.Clear();
  {
    MemoryReader r(w.Bytes());
    ASSERT_EQ(store.Load(r.Get()), S_OK);
  }
  EXPECT_EQ(a.RawUint(), 1u);
  EXPECT_STREQ(b.RawText(), "two");
  EXPECT_TRUE(trap.Is(Value::kType_Trap));

  // One more entry, or the same entries in another order, is out of synch.
  Value extra;
  Store bigger;
  bigger.Insert(NameKey("a"), &a);
  bigger.Insert(NameKey("t"), &trap);
  bigger.Insert(NameKey("b"), &b);
  bigger.Insert(NameKey("c"), &extra);
  Store reordered;
  reordered.Insert(NameKey("b"), &b);
  reordered.Insert(NameKey("t"), &trap);
  reordered.Insert(NameKey("a"), &a);
  for (Store* other : {&bigger, &reordered}) {
    MemoryReader r(w.Bytes());
    EXPECT_EQ(other->Load(r.Get()), E_FAIL);
  }
  EXPECT_TRUE(SpoolHas("the structure of the stream's store is not in synch with the local structure"));

  // A stream that fails half way changes nothing.
  std::vector<uint8_t> cut = w.Bytes();
  cut.resize(cut.size() - 2);
  // a was inserted first and the cut is at the end of the stream, so writing values while still
  // reading would already have replaced this 5.
  a.SetUint(5);
  MemoryReader r(cut);
  EXPECT_TRUE(FAILED(store.Load(r.Get())));
  EXPECT_EQ(a.RawUint(), 5u);
}

}  // namespace
