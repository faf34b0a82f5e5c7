// The event-system text reader against the JSON library's reader: the same
// verdict and the same values, for plain text read by our own reader and for
// text it hands on.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_Json.h"
#include "common/eventsystem/ES_System.h"
#include "qeb/stream/XMemoryStream.h"

namespace {

// Both readers over the text: equal verdicts, and equal values (of equal
// JSON types, which the library's comparison requires) when read; ours with
// member names of their own and with names shared in a table.
void ExpectSameAsLibrary(const std::string& strText) {
  Json::Value library;
  Json::Reader reader;
  const bool bLibrary = reader.parse(strText.data(), strText.data() + strText.size(), library, false);
  for (const bool bTable : {false, true}) {
    ES_Json::NameTable names;
    Json::Value ours(Json::objectValue);
    std::string strErrors;
    const char* pBegin = strText.data();
    const char* pEnd = pBegin + strText.size();
    const bool bOurs = bTable ? ES_Json::ParseText(pBegin, pEnd, ours, strErrors, names)
                              : ES_Json::ParseText(pBegin, pEnd, ours, strErrors);
    ASSERT_EQ(bOurs, bLibrary) << strText << (bTable ? " (names in a table)" : "");
    if (bLibrary) {
      EXPECT_EQ(ours, library) << strText << (bTable ? " (names in a table)" : "");
      EXPECT_EQ(ours.type(), library.type()) << strText;
    } else {
      EXPECT_EQ(strErrors, reader.getFormattedErrorMessages()) << strText;
    }
  }
}

TEST(ES_JsonTest, ParseTextReadsAsTheLibraryReaderDoes) {
  using namespace std::string_literals;
  const std::vector<std::string> texts = {
      // Plain forms.
      R"({"a":1,"b":[true,false,null],"c":{"d":"e f","g":[]},"h":{}})",
      " \t\r\n{ \"a\" : [ 1 , -2 , 3 ] }\n ",
      "[]", "{}", "\"alone\"", "7", "-7", "true", "null",
      // Repeated names: the later value, also where the earlier one was an object.
      R"({"a":{"x":1},"a":2})", R"({"a":2,"a":{"x":1},"b":[1],"b":[]})",
      // Whole numbers: zero forms, leading zeros, the 18- and 19-digit edges,
      // the 64-bit limits and beyond.
      "[0,-0,007,-007]", "[2147483647,2147483648,-2147483648,-2147483649,4294967296]",
      "[999999999999999999,-999999999999999999]",
      "[1000000000000000000,-1000000000000000000]",
      "[9223372036854775807,-9223372036854775808,18446744073709551615,18446744073709551616]",
      // Reals, exponents and loose numbers the library reads its own way.
      "[1.5,-0.25,1e3,1E-2,2.]", "[1e,-,+1,.5]", "-", "1.",
      // Escapes and raw bytes in strings and names.
      R"({"a\nb":"\u00e9\t\"","c":"\ud83d\ude00"})", "{\"a\0b\":\"c\0d\"}"s,
      "{\"\x01\":\"\xff\xfe\x7f\"}",
      // Comments, kept out.
      "/* lead */ {\"a\": 1 // tail\n}", "{\"a\":1}/",
      // Trailing text after the root value, which the library ignores.
      "{\"a\":1} {\"b\":2}", "{\"a\":1} x", "1 2",
      // Malformed: trailing and missing separators, open ends, bad literals.
      "{\"a\":1,}", "[1,]", "{,}", "{\"a\" 1}", "{\"a\":1 \"b\":2}", "[1 2]", "{\"a\":", "[", "{\"a",
      "\"open", "tru", "nul", "falsey", "", "  ", "{1:2}", "{'a':1}", "[1,,2]",
  };
  for (const std::string& strText : texts) ExpectSameAsLibrary(strText);
}

TEST(ES_JsonTest, DeepNestingIsReadOrRefusedAsTheLibraryDoes) {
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
  std::string strErrors;
  EXPECT_ANY_THROW(Json::Reader().parse(strTooDeep.data(), strTooDeep.data() + strTooDeep.size(), v, false));
  EXPECT_ANY_THROW(ES_Json::ParseText(strTooDeep.data(), strTooDeep.data() + strTooDeep.size(), v, strErrors));
}

TEST(ES_JsonTest, MembersReadWithANameTableShareItsNames) {
  using namespace std::string_literals;
  // "name" twice and repeated within one object; a name with a NUL byte is
  // the member's own copy.
  const std::string strText = "[{\"name\":1,\"x\":2},{\"name\":3,\"name\":4},{\"a\0b\":5}]"s;
  ES_Json::NameTable names;
  Json::Value v;
  std::string strErrors;
  ASSERT_TRUE(ES_Json::ParseText(strText.data(), strText.data() + strText.size(), v, strErrors, names));
  // Where the first member's name lies.
  const auto nameAt = [](const Json::Value& o) {
    const char* pEnd = nullptr;
    return o.begin().memberName(&pEnd);
  };
  const char* pszShared = names.Intern("name", "name" + 4);
  EXPECT_EQ(nameAt(v[0]), pszShared);
  EXPECT_EQ(nameAt(v[1]), pszShared);
  EXPECT_EQ(v[1].size(), 1u);
  EXPECT_EQ(v[1]["name"].asInt(), 4);
  EXPECT_EQ(v[0]["x"].asInt(), 2);
  const std::string strNul("a\0b", 3);
  const char* pszNulName = names.Intern(strNul.data(), strNul.data() + 3);
  EXPECT_NE(nameAt(v[2]), pszNulName);
  EXPECT_EQ(v[2].begin().name(), strNul);
  EXPECT_EQ(v[2][strNul].asInt(), 5);
}

TEST(ES_JsonTest, IndexedMembersAreTheMembersFoundOneByOne) {
  using namespace std::string_literals;
  // Names near the indexed form: leading zeros, signs, spaces, other cases,
  // NUL bytes, indices past the count, and a repeated index.
  Json::Value v(Json::objectValue);
  const std::vector<std::string> names = {
      "Event[0]", "Event[2]", "Event[10]", "Event[01]", "Event[-1]", "Event[ 3]", "Event[3] ", "event[4]",
      "Event[]", "Event[5", "Event5]", "Event[12]", "Event[4294967297]", "Event[6]\0"s, "Event[7\0]"s, "Events[8]",
      "Event[9]",
  };
  for (size_t i = 0; i < names.size(); ++i) v[names[i]] = static_cast<int>(i);
  v["Event[9]"] = 99;  // set again: one member
  for (const Json::Value& object : {v, Json::Value(Json::arrayValue), Json::Value(3), Json::Value(Json::objectValue)}) {
    for (const uint32_t uCount : {0u, 1u, 11u, 12u}) {
      const std::vector<const Json::Value*> members = ES_Json::IndexedMembers(object, "Event", uCount);
      ASSERT_EQ(members.size(), uCount);
      for (uint32_t i = 0; i < uCount; ++i) {
        const std::string strKey = "Event[" + std::to_string(i) + "]";
        EXPECT_EQ(members[i], &ES_Json::Member(object, strKey.c_str())) << strKey << " of " << uCount;
      }
    }
  }
  // Found, for the record: 0, 2, 9 and 10 of 11.
  const std::vector<const Json::Value*> members = ES_Json::IndexedMembers(v, "Event", 11);
  EXPECT_EQ(members[0]->asInt(), 0);
  EXPECT_EQ(members[2]->asInt(), 1);
  EXPECT_EQ(members[9]->asInt(), 99);
  EXPECT_EQ(members[10]->asInt(), 2);
  EXPECT_TRUE(members[1]->isNull());
}

// Each shipped world file whole, and its event system as the baked world
// writes it (filled with sequences so that the text is not trivial).
TEST(ES_JsonTest, TheShippedWorldsAndTheirEventTextReadAsTheLibraryReadsThem) {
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
    ExpectSameAsLibrary(std::string(reinterpret_cast<const char*>(block.GetData()) + 4, block.GetDataSize() - 5));
    ES_System::DestroyInstance();
  }
  EXPECT_GT(iWorlds, 0);
}

}  // namespace
