/*
 * Checks the import of JSON, both from text and from a ready Json::Value, into children of a Datum
 * node. Each case imports below a fresh parent, then compares the flattened tree or, for refused
 * input, the result code and the child count.
 */
#include "qeb/qebscript/DatumJson.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "tests/qeb/qebscript/DatumTestSupport.h"

using namespace QebScript;
using datumtest::DatumFixture;

namespace {

class DatumJsonTest : public DatumFixture {
 protected:
  static std::string Shape(const Datum* d) {
    std::string s = d->GetNameText();
    if (d->GetValueLength()) s += "=" + std::string(d->GetValueText()) + "#" + std::to_string(d->GetValue().GetType());
    if (d->GetChildCount()) {
      s += "{";
      for (uint32_t i = 0; i < d->GetChildCount(); ++i) s += (i ? "," : "") + Shape(d->GetChild(i));
      s += "}";
    }
    return s;
  }
  static HRESULT Import(Datum* parent, const char* name, const std::string& text) {
    return FromJsonText(parent, name, text.data(), uint32_t(text.size()));
  }
};

// The boolean makes no node but still uses up its index, so "x" becomes Index1 with no Index0
// beside it. A null member stays as a node without a value.
TEST_F(DatumJsonTest, MembersInByteOrderAndTypedLeaves) {
  QebPtr<Datum> parent(new Datum());
  ASSERT_EQ(Import(parent, "Reply", R"({"b": 1, "a": [true, "x"], "c": null})"), S_OK);
  EXPECT_EQ(Shape(parent), "{Reply{a{Index1=x#3},b=1#5,c}}");

  QebPtr<Datum> numbers(new Datum());
  ASSERT_EQ(Import(numbers, nullptr,
                   R"(// comment
                   {"neg": -1, "big": 4294967297, "real": 0.5, "Z": "upper", "nested": {"k": [1, [2]]}})"),
            S_OK);
  // With a null name the members go directly onto the parent. Integers are cut to 32 unsigned
  // bits: 4294967297 is 2^32 + 1 and gives 1, and -1 gives 4294967295. Byte order puts Z before b.
  EXPECT_EQ(Shape(numbers),
            "{Z=upper#3,big=1#5,neg=4294967295#5,nested{k{Index0=1#5,Index1{Index0=2#5}}},real=0.500000#6}");
}

TEST_F(DatumJsonTest, BadInputAddsNothing) {
  QebPtr<Datum> parent(new Datum());
  EXPECT_EQ(FromJsonText(parent, "R", "{}", 0), E_FAIL);
  EXPECT_EQ(FromJsonText(parent, "R", nullptr, 4), E_FAIL);
  EXPECT_EQ(FromJsonText(nullptr, "R", "{}", 2), E_FAIL);
  for (const char* bad : {"{", "{\"a\": }", "[1, 2", "not json"}) {
    EXPECT_EQ(Import(parent, "R", bad), E_FAIL) << bad;
  }
  EXPECT_EQ(parent->GetChildCount(), 0u);

  std::string deep(100000, '[');
  EXPECT_EQ(Import(parent, "R", deep), E_FAIL);
  // Here the brackets balance, so only the depth can be the reason for refusal.
  std::string deepClosed = std::string(5000, '[') + std::string(5000, ']');
  EXPECT_EQ(Import(parent, "R", deepClosed), E_FAIL);
  EXPECT_EQ(parent->GetChildCount(), 0u);
}

TEST_F(DatumJsonTest, FromJsonValueDirectly) {
  Json::Value v(Json::objectValue);
  v["name"] = "zarn";
  v["hp"] = 100;
  v["alive"] = true;
  QebPtr<Datum> parent(new Datum());
  EXPECT_EQ(FromJson(parent, "Unit", v), S_OK);
  EXPECT_EQ(Shape(parent), "{Unit{hp=100#5,name=zarn#3}}");

  // A deeper value than the reader allows is refused.
  Json::Value deep(Json::arrayValue);
  // The pointer follows the innermost array down, adding one level per pass.
  Json::Value* p = &deep;
  for (int i = 0; i < Datum::kMaxNesting + 5; ++i) {
    (*p)[0] = Json::Value(Json::arrayValue);
    p = &(*p)[0];
  }
  QebPtr<Datum> sink(new Datum());
  EXPECT_EQ(FromJson(sink, "D", deep), E_FAIL);
}

}  // namespace
