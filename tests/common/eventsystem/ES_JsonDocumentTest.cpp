// The event-system text tree against the JSON library: the same verdict and
// the same values as the library's reader, for plain text read by our own
// reader and for text it hands on; member lookups and number readers that
// answer what the library's value answers.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_JsonDocument.h"
#include "common/eventsystem/ES_System.h"
#include "qeb/stream/XMemoryStream.h"

namespace {

Json::Value ValueOf(const ES_JsonDocument::Node& node) {
  Json::Value v;
  ES_JsonDocument::ToValue(node, v);
  return v;
}

// Our tree and the library's reader over the text: equal verdicts, equal
// values (of equal JSON types, which the library's comparison requires)
// when read, the same messages when not; and the library's value copied
// into a tree gives that value back.
void ExpectSameAsLibrary(const std::string& strText) {
  Json::Value library;
  Json::Reader reader;
  const char* pBegin = strText.data();
  const char* pEnd = pBegin + strText.size();
  const bool bLibrary = reader.parse(pBegin, pEnd, library, false);
  ES_JsonDocument ours;
  std::string strErrors;
  ASSERT_EQ(ours.Parse(pBegin, pEnd, strErrors), bLibrary) << strText;
  if (bLibrary) {
    EXPECT_EQ(ValueOf(ours.GetRoot()), library) << strText;
    EXPECT_EQ(ValueOf(ours.GetRoot()).type(), library.type()) << strText;
    ES_JsonDocument copy;
    copy.Assign(library);
    EXPECT_EQ(ValueOf(copy.GetRoot()), library) << strText;
  } else {
    EXPECT_EQ(strErrors, reader.getFormattedErrorMessages()) << strText;
    EXPECT_TRUE(ours.GetRoot().IsNull()) << strText;
  }
}

TEST(ES_JsonDocumentTest, ParseReadsAsTheLibraryReaderDoes) {
  using namespace std::string_literals;
  const std::vector<std::string> texts = {
      // Plain forms.
      R"({"a":1,"b":[true,false,null],"c":{"d":"e f","g":[]},"h":{}})",
      " \t\r\n{ \"a\" : [ 1 , -2 , 3 ] }\n ",
      "[]",
      "{}",
      "\"alone\"",
      "7",
      "-7",
      "true",
      "null",
      "[[[]],[{}],{\"a\":[{\"b\":[]}]}]",
      // Repeated names: the later value, also where the earlier one was an object.
      R"({"a":{"x":1},"a":2})",
      R"({"a":2,"a":{"x":1},"b":[1],"b":[]})",
      // Whole numbers: zero forms, leading zeros, the 18- and 19-digit edges,
      // the 64-bit limits and beyond.
      "[0,-0,007,-007]",
      "[2147483647,2147483648,-2147483648,-2147483649,4294967296]",
      "[999999999999999999,-999999999999999999]",
      "[1000000000000000000,-1000000000000000000]",
      "[9223372036854775807,-9223372036854775808,18446744073709551615,18446744073709551616]",
      // Reals, exponents and loose numbers the library reads its own way.
      "[1.5,-0.25,1e3,1E-2,2.]",
      "[1e,-,+1,.5]",
      "-",
      "1.",
      // Escapes and raw bytes in strings and names.
      R"({"a\nb":"\u00e9\t\"","c":"\ud83d\ude00"})",
      "{\"a\0b\":\"c\0d\"}"s,
      "{\"\x01\":\"\xff\xfe\x7f\"}",
      "[\"\",{\"\":\"\"}]",
      // Comments, kept out.
      "/* lead */ {\"a\": 1 // tail\n}",
      "{\"a\":1}/",
      // Trailing text after the root value, which the library ignores.
      "{\"a\":1} {\"b\":2}",
      "{\"a\":1} x",
      "1 2",
      // Malformed: trailing and missing separators, open ends, bad literals.
      "{\"a\":1,}",
      "[1,]",
      "{,}",
      "{\"a\" 1}",
      "{\"a\":1 \"b\":2}",
      "[1 2]",
      "{\"a\":",
      "[",
      "{\"a",
      "\"open",
      "tru",
      "nul",
      "falsey",
      "",
      "  ",
      "{1:2}",
      "{'a':1}",
      "[1,,2]",
  };
  for (const std::string& strText : texts) ExpectSameAsLibrary(strText);
}

TEST(ES_JsonDocumentTest, DeepNestingIsReadOrRefusedAsTheLibraryDoes) {
  // Past our own reader's depth the library reads it; past the library's
  // limit both throw.
  for (const int iDepth : {255, 256, 257, 300}) {
    ExpectSameAsLibrary(std::string(iDepth, '[') + std::string(iDepth, ']'));
    std::string strObjects;
    for (int i = 0; i < iDepth; ++i) strObjects += "{\"a\":";
    ExpectSameAsLibrary(strObjects + "1" + std::string(iDepth, '}'));
  }
  const std::string strTooDeep = std::string(2000, '[') + std::string(2000, ']');
  Json::Value v;
  EXPECT_ANY_THROW(Json::Reader().parse(strTooDeep.data(), strTooDeep.data() + strTooDeep.size(), v, false));
  ES_JsonDocument document;
  std::string strErrors;
  EXPECT_ANY_THROW(document.Parse(strTooDeep.data(), strTooDeep.data() + strTooDeep.size(), strErrors));
}

TEST(ES_JsonDocumentTest, MembersAreFoundByTheirWholeNameAndTheLaterOfARepeatedName) {
  using namespace std::string_literals;
  // Plain text (our reader) and the same with an escape (the library's).
  for (const std::string& strText :
       {"{\"name\":1,\"x\":{\"y\":2},\"name\":3,\"a\0b\":4,\"\":5}"s,
        "{\"name\":1,\"x\":{\"y\":2},\"name\":3,\"a\\u0000b\":4,\"\":5,\"e\":\"\\n\"}"s}) {
    ES_JsonDocument document;
    std::string strErrors;
    ASSERT_TRUE(document.Parse(strText.data(), strText.data() + strText.size(), strErrors)) << strText;
    const ES_JsonDocument::Node& root = document.GetRoot();
    EXPECT_EQ(root.GetMember("name").AsI32(0), 3) << strText;
    EXPECT_EQ(root.GetMember("x").GetMember("y").AsI32(0), 2) << strText;
    EXPECT_EQ(root.GetMember("a\0b"s).AsI32(0), 4) << strText;
    EXPECT_EQ(root.GetMember("").AsI32(0), 5) << strText;
    // A prefix, a longer name, a member of a number, of an array, of null.
    for (const char* pszMissing : {"a", "nam", "names", "y"})
      EXPECT_TRUE(root.GetMember(pszMissing).IsNull());
    EXPECT_TRUE(root.GetMember("name").GetMember("name").IsNull());
    EXPECT_TRUE(ES_JsonDocument::Null().GetMember("").IsNull());
  }
  // Members in the order of the text, the repeated name twice.
  ES_JsonDocument document;
  const std::string strText = R"({"b":1,"a":[7,8],"b":2})";
  std::string strErrors;
  ASSERT_TRUE(document.Parse(strText.data(), strText.data() + strText.size(), strErrors));
  std::vector<std::string> names;
  for (const ES_JsonDocument::Member& member : document.GetRoot()) names.emplace_back(member.GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "b"}));
  const ES_JsonDocument::Node& array = document.GetRoot().GetMember("a");
  ASSERT_EQ(array.GetCount(), 2u);
  EXPECT_EQ(array.begin()[1].GetValue().AsI32(0), 8);
  EXPECT_TRUE(array.GetMember("0").IsNull());
}

TEST(ES_JsonDocumentTest, IndexedMembersAreTheMembersFoundOneByOne) {
  using namespace std::string_literals;
  // Names near the indexed form: leading zeros, signs, spaces, other cases,
  // NUL bytes, indices past the count, and a repeated index.
  Json::Value v(Json::objectValue);
  const std::vector<std::string> names = {
      "Event[0]",          "Event[2]",    "Event[10]",   "Event[01]", "Event[-1]", "Event[ 3]",
      "Event[3] ",         "event[4]",    "Event[]",     "Event[5",   "Event5]",   "Event[12]",
      "Event[4294967297]", "Event[6]\0"s, "Event[7\0]"s, "Events[8]", "Event[9]",
  };
  for (size_t i = 0; i < names.size(); ++i) v[names[i]] = static_cast<int>(i);
  ES_JsonDocument copied;
  copied.Assign(v);
  // And plain text with "Event[9]" twice.
  const std::string strText = R"({"Event[9]":1,"Event[1]":5,"Event[9]":99,"Event[0]":[]})";
  ES_JsonDocument parsed;
  std::string strErrors;
  ASSERT_TRUE(parsed.Parse(strText.data(), strText.data() + strText.size(), strErrors));
  ES_JsonDocument array;
  array.Assign(Json::Value(Json::arrayValue));
  ES_JsonDocument number;
  number.Assign(Json::Value(3));
  for (const ES_JsonDocument* pDocument : {&copied, &parsed, &array, &number}) {
    const ES_JsonDocument::Node& object = pDocument->GetRoot();
    for (const uint32_t uCount : {0u, 1u, 11u, 12u}) {
      const std::vector<const ES_JsonDocument::Node*> members = object.GetIndexedMembers("Event", uCount);
      ASSERT_EQ(members.size(), uCount);
      for (uint32_t i = 0; i < uCount; ++i) {
        const std::string strKey = "Event[" + std::to_string(i) + "]";
        EXPECT_EQ(members[i], &object.GetMember(strKey)) << strKey << " of " << uCount;
      }
    }
  }
  // Found, for the record: 0, 2 and 10 of 11 copied; the later 9 parsed.
  const std::vector<const ES_JsonDocument::Node*> members = copied.GetRoot().GetIndexedMembers("Event", 11);
  EXPECT_EQ(members[0]->AsI32(-1), 0);
  EXPECT_EQ(members[2]->AsI32(-1), 1);
  EXPECT_EQ(members[10]->AsI32(-1), 2);
  EXPECT_TRUE(members[1]->IsNull());
  EXPECT_EQ(parsed.GetRoot().GetIndexedMembers("Event", 10)[9]->AsI32(0), 99);
}

// The readers against what the library's own tests of the value answer
// (isUInt then asUInt, and so on), over the edges of each range and each
// JSON type.
TEST(ES_JsonDocumentTest, TheReadersAnswerAsTheLibrarysValue) {
  const std::vector<Json::Value> values = {
      Json::Value(0),
      Json::Value(-1),
      Json::Value(INT32_MIN),
      Json::Value(INT32_MAX),
      Json::Value(static_cast<Json::UInt>(INT32_MAX) + 1u),
      Json::Value(UINT32_MAX),
      Json::Value(static_cast<Json::Int64>(UINT32_MAX) + 1),
      Json::Value(static_cast<Json::Int64>(INT32_MIN) - 1),
      Json::Value(static_cast<Json::UInt64>(UINT32_MAX) + 1),
      Json::Value(INT64_MIN),
      Json::Value(UINT64_MAX),
      Json::Value(1.5),
      Json::Value(-1.0),
      Json::Value(-0.0),
      Json::Value(4294967295.0),
      Json::Value(4294967296.0),
      Json::Value(-2147483648.0),
      Json::Value(-2147483649.0),
      Json::Value(2147483648.0),
      Json::Value(3e38),
      Json::Value(-3.5e38),
      Json::Value(1e300),
      Json::Value(1e-300),
      Json::Value(true),
      Json::Value(false),
      Json::Value("text"),
      Json::Value(""),
      Json::Value(),
      Json::Value(Json::arrayValue),
      Json::Value(Json::objectValue),
  };
  const auto u32 = [](const Json::Value& v) {
    return v.isUInt() ? v.asUInt() : v.isInt() ? static_cast<uint32_t>(v.asInt()) : 77u;
  };
  const auto i32 = [](const Json::Value& v) {
    return v.isInt() ? v.asInt() : v.isUInt() ? static_cast<int32_t>(v.asUInt()) : -77;
  };
  const auto f32 = [](const Json::Value& v) {
    const double d = v.isDouble() ? v.asDouble() : 0.0;
    return v.isDouble() && d >= -static_cast<double>(FLT_MAX) && d <= static_cast<double>(FLT_MAX)
               ? static_cast<float>(d)
               : 7.5f;
  };
  const auto b = [](const Json::Value& v) {
    return v.isBool() ? v.asBool() : v.isDouble() ? v.asDouble() != 0 : true;
  };
  for (const Json::Value& value : values) {
    // Each value copied, and each as our reader reads its text (reals and
    // big numbers are then the library's).
    ES_JsonDocument copied;
    copied.Assign(value);
    const std::string strText = Json::FastWriter().write(value);
    ES_JsonDocument parsed;
    std::string strErrors;
    ASSERT_TRUE(parsed.Parse(strText.data(), strText.data() + strText.size(), strErrors)) << strText;
    Json::Value reread;
    ASSERT_TRUE(Json::Reader().parse(strText, reread, false));
    for (const auto& [pNode, pValue] :
         {std::pair{&copied.GetRoot(), &value},
          std::pair{&parsed.GetRoot(), static_cast<const Json::Value*>(&reread)}}) {
      const Json::Value& v = *pValue;
      EXPECT_EQ(pNode->AsU32(77u), u32(v)) << strText;
      EXPECT_EQ(pNode->AsI32(-77), i32(v)) << strText;
      EXPECT_EQ(pNode->AsFloat(7.5f), f32(v)) << strText;
      EXPECT_EQ(pNode->AsBool(true), b(v)) << strText;
      EXPECT_EQ(pNode->AsString("none"), v.isString() ? v.asString() : "none") << strText;
      EXPECT_EQ(pNode->IsNull(), v.isNull()) << strText;
    }
  }
}

// Each shipped world file whole, and its event system as the baked world
// writes it (filled with sequences so that the text is not trivial).
TEST(ES_JsonDocumentTest, TheShippedWorldsAndTheirEventTextReadAsTheLibraryReadsThem) {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  ASSERT_NE(pszSource, nullptr);
  int iWorlds = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(pszSource) + "/data")) {
    if (entry.path().extension() != ".wld") continue;
    ++iWorlds;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ExpectSameAsLibrary(strText);

    Json::Value document;
    ASSERT_TRUE(Json::Reader().parse(strText, document, false)) << entry.path();
    ASSERT_TRUE(document.isMember("EventSystem")) << entry.path();
    ES_System::DestroyInstance();
    ES_System* pSystem = ES_System::GetInstance();
    ASSERT_TRUE(pSystem->SerialiserIn(document["EventSystem"]));
    for (int s = 0; s < 3; ++s) {
      ES_EventSequence* pSequence = pSystem->AddSequence("Shipped plus");
      pSequence->AddEvent(pSystem->GetAvatarRegistry().CreateFunction(ES_Types::ES_TYPE_FUNC_FLOW, 1));
    }
    XLocalMemoryStream block;
    ASSERT_TRUE(pSystem->SerialiseOutBinary(&block));
    ASSERT_GT(block.GetDataSize(), 5u);
    // The text after the length, without its closing line feed.
    ExpectSameAsLibrary(
        std::string(reinterpret_cast<const char*>(block.GetData()) + 4, block.GetDataSize() - 5));
    ES_System::DestroyInstance();
  }
  EXPECT_GT(iWorlds, 0);
}

}  // namespace
