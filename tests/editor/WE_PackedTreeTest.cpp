// Packed JSON trees: every value type comes back as it went in (an
// unsigned stays unsigned, a double bit for bit, strings with zero bytes
// whole, members in order), and bytes that are not a whole packed tree are
// refused with a null tree.
#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "editor/WE_PackedTree.h"

namespace {

Json::Value Sample() {
  Json::Value tree(Json::objectValue);
  tree["int"] = Json::Value(-5);
  tree["small_uint"] = Json::Value(5u);
  tree["big_uint"] = Json::Value(std::numeric_limits<Json::UInt64>::max());
  tree["min_int"] = Json::Value(std::numeric_limits<Json::Int64>::min());
  tree["real"] = Json::Value(0.1);
  tree["negative_zero"] = Json::Value(-0.0);
  tree["text"] = Json::Value(std::string("a\0b", 3));
  tree["empty_text"] = Json::Value("");
  tree["yes"] = Json::Value(true);
  tree["no"] = Json::Value(false);
  tree["nothing"] = Json::Value();
  tree["empty_array"] = Json::Value(Json::arrayValue);
  tree["empty_object"] = Json::Value(Json::objectValue);
  Json::Value& nested = tree["nested"];
  for (int i = 0; i < 3; ++i) {
    Json::Value row(Json::objectValue);
    row["id"] = i;
    row["list"].append(Json::Value(static_cast<double>(i) / 3.0));
    nested.append(row);
  }
  return tree;
}

// Equal and of the same type all the way down (the tree's own equality
// lets some types pass for others).
void ExpectSame(const Json::Value& expected, const Json::Value& actual, const std::string& path) {
  ASSERT_EQ(expected.type(), actual.type()) << path;
  switch (expected.type()) {
    case Json::realValue: {
      const double dExpected = expected.asDouble();
      const double dActual = actual.asDouble();
      EXPECT_EQ(std::memcmp(&dExpected, &dActual, sizeof(double)), 0) << path;
      break;
    }
    case Json::arrayValue:
      ASSERT_EQ(expected.size(), actual.size()) << path;
      for (Json::ArrayIndex i = 0; i < expected.size(); ++i)
        ExpectSame(expected[i], actual[i], path + "[" + std::to_string(i) + "]");
      break;
    case Json::objectValue:
      ASSERT_EQ(expected.getMemberNames(), actual.getMemberNames()) << path;
      for (const std::string& name : expected.getMemberNames())
        ExpectSame(expected[name], actual[name], path + "." + name);
      break;
    default:
      EXPECT_EQ(expected, actual) << path;
  }
}

TEST(WE_PackedTreeTest, EveryValueComesBackWithItsType) {
  const Json::Value tree = Sample();
  const QByteArray packed = WE_PackedTree::Pack(tree);
  ASSERT_FALSE(packed.isEmpty());
  Json::Value read(Json::arrayValue);
  ASSERT_TRUE(WE_PackedTree::Unpack(packed, read));
  ExpectSame(tree, read, "");
  EXPECT_TRUE(std::signbit(read["negative_zero"].asDouble()));

  // A lone value, not only objects.
  for (const Json::Value& value : {Json::Value(), Json::Value(7u), Json::Value("x"), Json::Value(2.5)}) {
    Json::Value back;
    ASSERT_TRUE(WE_PackedTree::Unpack(WE_PackedTree::Pack(value), back));
    ExpectSame(value, back, "lone");
  }
}

TEST(WE_PackedTreeTest, BytesThatAreNoWholeTreeAreRefused) {
  const QByteArray packed = WE_PackedTree::Pack(Sample());
  const QByteArray raw = qUncompress(packed);
  ASSERT_FALSE(raw.isEmpty());
  struct Case {
    const char* pszName;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"empty", QByteArray()},
      {"not deflated", QByteArray("not a packed tree")},
      {"cut short", qCompress(raw.left(raw.size() / 2))},
      {"one byte too many", qCompress(raw + QByteArray(1, '\0'))},
      {"unknown tag", qCompress(QByteArray(1, '\x2A'))},
      // An array claiming more elements than there are bytes.
      {"huge count", qCompress(QByteArray("\x07\xFF\xFF\xFF\x7F", 5))},
      // Arrays nested deeper than any world.
      {"too deep", qCompress(QByteArray(5000, '\x07').append(QByteArray(4, '\x01')))},
  };
  for (const Case& c : cases) {
    Json::Value tree(Json::objectValue);
    tree["kept"] = 1;
    EXPECT_FALSE(WE_PackedTree::Unpack(c.bytes, tree)) << c.pszName;
    EXPECT_TRUE(tree.isNull()) << c.pszName;
  }
}

}  // namespace
