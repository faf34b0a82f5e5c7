// The event system's files: the JSON form of world files and the
// length-prefixed form of baked worlds, read back and written again, and
// what malformed files turn into.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_System.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/eventsystem/ES_TestFunctions.h"

namespace {

// Gives each test a freshly started system with the test functions registered beside the built-in
// control flow ones. The system is a singleton, so it is destroyed both before and after a test;
// otherwise sequences and registrations would carry over.
class ES_SystemFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ES_System::DestroyInstance();
    m_pSystem = ES_System::GetInstance();
    ASSERT_TRUE(m_pSystem->Initialise());
    // Has to come before any read: a file entry whose type and index are not registered creates no
    // function.
    estest::RegisterTestFunctions(m_pSystem->GetAvatarRegistry());
  }
  void TearDown() override { ES_System::DestroyInstance(); }

  // Creates the function through the registry, hands it to a new event at the end of the sequence
  // and sets when it runs. The event owns the function, so the returned pointer dies with the
  // event, for example when a later read replaces the sequences.
  ES_BaseFunction* AddFunction(ES_EventSequence* pSequence, uint16_t uFamily, uint16_t uIndex, int32_t iType) {
    ES_EventBase* pEvent =
        pSequence->AddEvent(m_pSystem->GetAvatarRegistry().CreateFunction(uFamily, uIndex));
    pEvent->SetEventType(iType);
    return pEvent->GetFunction();
  }
  // JsonCpp keeps object members sorted by key and FastWriter puts everything on one line ended by
  // a line feed, so equal systems give equal text and a plain string comparison is enough.
  std::string Write() const {
    Json::Value v;
    m_pSystem->SerialiserOut(v);
    return Json::FastWriter().write(v);
  }
  // Parses without collecting comments, then replaces the system's content. The fatal check leaves
  // only this helper, not the calling test, which goes on with the old content.
  void Read(const std::string& strText) {
    Json::Value v;
    ASSERT_TRUE(Json::Reader().parse(strText, v, false)) << strText;
    EXPECT_TRUE(m_pSystem->SerialiserIn(v));
  }
  // The bytes of a binary block: the length as given, then the text.
  static std::vector<uint8_t> Block(uint32_t uLength, const std::string& strText) {
    // Lowest byte first, whatever the host's byte order: 300, or 0x12C, becomes 2C 01 00 00. The
    // length is not taken from the text, so a test can pass one that disagrees with it.
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(uLength), static_cast<uint8_t>(uLength >> 8),
                                  static_cast<uint8_t>(uLength >> 16), static_cast<uint8_t>(uLength >> 24)};
    bytes.insert(bytes.end(), strText.begin(), strText.end());
    return bytes;
  }
  bool ReadBinary(const std::vector<uint8_t>& bytes) {
    IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const bool bRead = m_pSystem->SerialiseInBinary(pStream);
    pStream->Release();
    return bRead;
  }

  ES_System* m_pSystem = nullptr;
};

// The expected text, with keys in byte order, so capitals come before small letters. An id is its
// type times 65536 plus its index: 917569537 is event type 14001 with index 1, and 917635073 is
// sequence type 14002 with index 1. Event types are stored as numbers; 3 is ES_EVENT_TURN_START
// and 1 is ES_EVENT_IN_TURN.
constexpr const char* kTwoSequences =
    R"({"ES_System":{"EventSequence[0]":{"ES_EventSequence":{"EventCount":2,"Event[0]":{"ES_EventBase":{)"
    R"("Jump":{"MetaDataCount":1,"MetaData[0]":{"ES_GenericArg":{"m_Name":"NextIndex","m_Size":4,)"
    R"("m_Type":"int32","m_bIsEnum":false,"value":2}}},"m_eEventType":3},"Index":1,"Type":14006,)"
    R"("WSIDBase":{"m_ID":917569537}},"Event[1]":{"ES_EventBase":{"Restart":{"MetaDataCount":0},)"
    R"("m_eEventType":1},"Index":2,"Type":14006,"WSIDBase":{"m_ID":917569538}}},"Name":"Intro",)"
    R"("WSIDBase":{"m_ID":917635073}},"EventSequence[1]":{"ES_EventSequence":{"EventCount":0},)"
    R"("Name":"Outro","WSIDBase":{"m_ID":917635074}},"EventSequencesCount":2}})"
    "\n";

TEST_F(ES_SystemFilesTest, TheJsonFormUsesItsKeysAndRoundTripsToTheSameText) {
  ES_EventSequence* pIntro = m_pSystem->AddSequence("Intro");
  ES_BaseFunction* pJump = AddFunction(pIntro, ES_Types::ES_TYPE_FUNC_FLOW, 1, ES_EVENT_TURN_START);
  *static_cast<int32_t*>(pJump->GetArgs()[0].GetValue()) = 2;
  AddFunction(pIntro, ES_Types::ES_TYPE_FUNC_FLOW, 2, ES_EVENT_IN_TURN);
  m_pSystem->AddSequence("Outro");
  ASSERT_EQ(Write(), kTwoSequences);

  Read(kTwoSequences);
  ASSERT_EQ(m_pSystem->GetSequenceCount(), 2u);
  ES_EventSequence* pRead = m_pSystem->GetSequence(0);
  EXPECT_STREQ(pRead->GetName(), "Intro");
  EXPECT_EQ(pRead->GetID().ToU32(), 917635073u);
  ASSERT_EQ(pRead->GetEventCount(), 2u);
  EXPECT_EQ(pRead->GetEvent(0)->GetEventType(), ES_EVENT_TURN_START);
  EXPECT_EQ(pRead->GetEvent(0)->GetFunction()->GetJumpIndex(), 2);
  EXPECT_EQ(pRead->GetEvent(1)->GetID(), XID(ES_Types::ES_TYPE_EVENT, 2));
  EXPECT_EQ(Write(), kTwoSequences);
}

TEST_F(ES_SystemFilesTest, TheBinaryFormIsALengthThatCountsTheLineFeedThenTheText) {
  ES_EventSequence* pIntro = m_pSystem->AddSequence("Intro");
  *static_cast<int32_t*>(
      AddFunction(pIntro, ES_Types::ES_TYPE_FUNC_FLOW, 1, ES_EVENT_TURN_START)->GetArgs()[0].GetValue()) = 2;
  AddFunction(pIntro, ES_Types::ES_TYPE_FUNC_FLOW, 2, ES_EVENT_IN_TURN);
  m_pSystem->AddSequence("Outro");

  XLocalMemoryStream stream;
  ASSERT_TRUE(m_pSystem->SerialiseOutBinary(&stream));
  const std::string strText = kTwoSequences;
  // Four bytes of length, then the text with its line feed and no terminating NUL. The stored
  // length covers the line feed, so a writer that left it out would fail both this size and the
  // byte comparison.
  ASSERT_EQ(stream.GetDataSize(), 4 + strText.size());
  EXPECT_EQ(std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetDataSize()),
            Block(static_cast<uint32_t>(strText.size()), strText));

  m_pSystem->Clear();
  EXPECT_TRUE(ReadBinary(Block(static_cast<uint32_t>(strText.size()), strText)));
  EXPECT_EQ(m_pSystem->GetSequenceCount(), 2u);
  EXPECT_EQ(Write(), kTwoSequences);
}

// Sets eleven arguments of differing kinds, checks how some appear in JSON, then moves entries
// about and alters two of them. Name and type tie an entry to its argument; the number in its
// MetaData key does not.
TEST_F(ES_SystemFilesTest, ArgumentsMatchByNameAndTypeAndKeepTheirJsonForms) {
  ES_EventSequence* pSequence = m_pSystem->AddSequence("Args");
  auto* pArgs = static_cast<estest::AllArgs*>(
      AddFunction(pSequence, estest::AllArgs::kFamily, estest::AllArgs::kIndex, ES_EVENT_TURN_END));
  // 0.1f has no exact binary form, but a float widened to the double JsonCpp stores and narrowed
  // again is the same float, so the checks after the read can compare for equality.
  pArgs->fScale = 0.1f;
  pArgs->afOffset[1] = -2.5f;
  pArgs->afPosition[2] = 3.25f;
  pArgs->afColour[3] = 1.0f / 3.0f;
  pArgs->bEnabled = true;
  // Above the int32 limit of 2147483647, so it would be lost if it passed through a signed 32-bit
  // value.
  pArgs->uCount = 4000000000u;
  pArgs->iTurn = -7;
  pArgs->id = XID::FromU32(917635073u);
  pArgs->strText = "Hello";
  pArgs->uMessage = 3;
  pArgs->iWeapon = -3;
  const std::string strFirst = Write();

  Json::Value v;
  m_pSystem->SerialiserOut(v);
  const Json::Value& meta = v["ES_System"]["EventSequence[0]"]["ES_EventSequence"]["Event[0]"]["ES_EventBase"]
                             ["Test All Args"];
  EXPECT_EQ(meta["MetaDataCount"].asInt(), 11);
  EXPECT_TRUE(meta["MetaData[4]"]["ES_GenericArg"]["value"].isBool());
  const Json::Value& weapon = meta["MetaData[10]"]["ES_GenericArg"];
  EXPECT_EQ(weapon["m_Type"].asString(), "EquipEnum");
  EXPECT_TRUE(weapon["m_bIsEnum"].asBool());
  EXPECT_EQ(weapon["value"].asInt(), -3);
  EXPECT_EQ(meta["MetaData[7]"]["ES_GenericArg"]["value"].asUInt(), 917635073u);
  EXPECT_TRUE(meta["MetaData[1]"]["ES_GenericArg"]["value"].isObject());

  // Stored in another order: every value still reaches its argument.
  Json::Value shuffled = v;
  Json::Value& rMeta = shuffled["ES_System"]["EventSequence[0]"]["ES_EventSequence"]["Event[0]"]["ES_EventBase"]
                                ["Test All Args"];
  std::swap(rMeta["MetaData[0]"], rMeta["MetaData[10]"]);
  std::swap(rMeta["MetaData[3]"], rMeta["MetaData[7]"]);
  EXPECT_TRUE(m_pSystem->SerialiserIn(shuffled));
  // pArgs belongs to the events that the read replaced, so the function is fetched anew.
  auto* pRead = static_cast<estest::AllArgs*>(m_pSystem->GetSequence(0)->GetEvent(0)->GetFunction());
  EXPECT_EQ(pRead->fScale, 0.1f);
  EXPECT_EQ(pRead->afOffset[1], -2.5f);
  EXPECT_EQ(pRead->afPosition[2], 3.25f);
  EXPECT_EQ(pRead->afColour[3], 1.0f / 3.0f);
  EXPECT_TRUE(pRead->bEnabled);
  EXPECT_EQ(pRead->uCount, 4000000000u);
  EXPECT_EQ(pRead->iTurn, -7);
  EXPECT_EQ(pRead->id.ToU32(), 917635073u);
  EXPECT_STREQ(pRead->strText.c_str(), "Hello");
  EXPECT_EQ(pRead->uMessage, 3u);
  EXPECT_EQ(pRead->iWeapon, -3);
  // The order of entries comes from the function, not from the file, so the shuffled document is
  // written in the first order again.
  EXPECT_EQ(Write(), strFirst);

  // An entry whose type differs from the argument of that name is skipped;
  // an entry of an argument that no longer exists is ignored.
  rMeta["MetaData[5]"]["ES_GenericArg"]["m_Type"] = "int32";
  rMeta["MetaData[6]"]["ES_GenericArg"]["m_Name"] = "Gone";
  {
    QebAssertCapture asserts;
    m_pSystem->SerialiserIn(shuffled);
    EXPECT_EQ(asserts.Count(), 0u);
  }
  pRead = static_cast<estest::AllArgs*>(m_pSystem->GetSequence(0)->GetEvent(0)->GetFunction());
  // A new function starts from its defaults, so the skipped entries leave 0 instead of the earlier
  // 4000000000 and -7, while iWeapon still finds its entry under MetaData[0].
  EXPECT_EQ(pRead->uCount, 0u);
  EXPECT_EQ(pRead->iTurn, 0);
  EXPECT_EQ(pRead->iWeapon, -3);
}

// A level's text that is no UTF-8 is held as the files write it (each bad
// byte a replacement character), then cut: saving it again changes nothing.
TEST_F(ES_SystemFilesTest, ATextThatIsNoUtf8ReadsBackAsItselfOnceWritten) {
  ES_EventSequence* pSequence = m_pSystem->AddSequence("Text");
  AddFunction(pSequence, estest::AllArgs::kFamily, estest::AllArgs::kIndex, ES_EVENT_TURN_END);
  Json::Value v;
  m_pSystem->SerialiserOut(v);
  Json::Value& text = v["ES_System"]["EventSequence[0]"]["ES_EventSequence"]["Event[0]"]["ES_EventBase"]
                       ["Test All Args"]["MetaData[8]"]["ES_GenericArg"];
  ASSERT_EQ(text["m_Name"].asString(), "Text");
  // 21 plain bytes, 100 bytes that cannot occur in UTF-8, and 2 more. Each bad byte becomes the 3
  // bytes EF BF BD, so the text would grow from 123 to 323 bytes. Replacing before cutting
  // matters: a raw text cut to fit would grow past the limit when written and be cut differently
  // on the next read.
  text["value"] = "A crate is coming dow" + std::string(100, '\xFF') + "n!";
  ASSERT_TRUE(m_pSystem->SerialiserIn(v));
  const auto* pRead = static_cast<estest::AllArgs*>(m_pSystem->GetSequence(0)->GetEvent(0)->GetFunction());
  const std::string strHeld = pRead->strText.c_str();
  EXPECT_LE(strHeld.size(), ES_GenericArg::kMaxTextBytes);
  EXPECT_EQ(strHeld.compare(0, 21, "A crate is coming dow"), 0);
  EXPECT_EQ(strHeld.compare(21, 3, "\xEF\xBF\xBD"), 0);  // U+FFFD
  const std::string strFirst = Write();
  Json::Value again;
  ASSERT_TRUE(Json::Reader().parse(strFirst, again, false));
  ASSERT_TRUE(m_pSystem->SerialiserIn(again));
  EXPECT_EQ(Write(), strFirst);
}

TEST_F(ES_SystemFilesTest, MissingPartsReadAsTheirDefaults) {
  m_pSystem->AddSequence("Previous level");
  Read("{}");
  EXPECT_EQ(m_pSystem->GetSequenceCount(), 0u);
  EXPECT_TRUE(m_pSystem->IsInitialised());

  // Unnamed sequences are named after their key; ids keep what was read,
  // old type numbers converted.
  Read(R"({"ES_System":{"EventSequencesCount":4,"EventSequence[0]":{"WSIDBase":{"m_ID":327687}},)"
       R"("EventSequence[1]":{"Name":""},"EventSequence[2]":{"Name":"XIDBase::Not_Defined"},)"
       R"("EventSequence[3]":{"Name":"Named","ES_EventSequence":{"EventCount":1,"Event[0]":{"Type":14006,)"
       R"("Index":2}}}}})");
  ASSERT_EQ(m_pSystem->GetSequenceCount(), 4u);
  EXPECT_STREQ(m_pSystem->GetSequence(0)->GetName(), "EventSequence[0]");
  // 327687 is 5 times 65536 plus 7. The old type 5 becomes 2001 and the index 7 is kept: 2001
  // times 65536 plus 7 is 131137543.
  EXPECT_EQ(m_pSystem->GetSequence(0)->GetID().ToU32(), 131137543u);
  EXPECT_STREQ(m_pSystem->GetSequence(1)->GetName(), "EventSequence[1]");
  // The placeholder that unnamed objects report as their name counts as no name too.
  EXPECT_STREQ(m_pSystem->GetSequence(2)->GetName(), "EventSequence[2]");
  EXPECT_STREQ(m_pSystem->GetSequence(3)->GetName(), "Named");
  // An event without a type never runs.
  ASSERT_EQ(m_pSystem->GetSequence(3)->GetEventCount(), 1u);
  EXPECT_EQ(m_pSystem->GetSequence(3)->GetEvent(0)->GetEventType(), 0);
  // A name cut short by a NUL byte counts as empty, so that it reads back
  // the same after it is written.
  Read(R"({"ES_System":{"EventSequencesCount":1,"EventSequence[0]":{"Name":"\u0000tail"}}})");
  EXPECT_STREQ(m_pSystem->GetSequence(0)->GetName(), "EventSequence[0]");
  Read(R"({"ES_System":{"EventSequencesCount":4,"EventSequence[0]":{"WSIDBase":{"m_ID":327687}},)"
       R"("EventSequence[3]":{"Name":"Named"}}})");
  // Loaded ids are not reserved: the next sequence may take index 1 again.
  m_pSystem->GetSequence(0)->SetID(XID(ES_Types::ES_TYPE_EVENT_SEQUENCE, 1));
  // The loaded sequence was given index 1 by hand, and the new one gets 1 as well, so two
  // sequences can share an id after a load.
  EXPECT_EQ(m_pSystem->AddSequence("New")->GetID().GetIndex(), 1u);
}

TEST_F(ES_SystemFilesTest, AnEventNamingNoFunctionIsReportedAndDropped) {
  QebAssertCapture asserts;
  // Control flow has functions 1 and 2 only, so Event[0] names none, and neither does Event[1] in
  // family 14004. Event[2] is a Jump that would sit at position 2, but it ends up at 0 because the
  // others are dropped.
  Read(R"({"ES_System":{"EventSequencesCount":1,"EventSequence[0]":{"Name":"S","ES_EventSequence":{)"
       R"("EventCount":3,"Event[0]":{"Type":14006,"Index":3},"Event[1]":{"Type":14004,"Index":3},)"
       R"("Event[2]":{"Type":14006,"Index":1,"ES_EventBase":{"m_eEventType":2}}}}}})");
  EXPECT_TRUE(asserts.HasExpression("pBaseFunction!=0"));
  ASSERT_EQ(m_pSystem->GetSequenceCount(), 1u);
  ASSERT_EQ(m_pSystem->GetSequence(0)->GetEventCount(), 1u);
  EXPECT_STREQ(m_pSystem->GetSequence(0)->GetEvent(0)->GetName(), "Jump");
  EXPECT_EQ(m_pSystem->GetSequence(0)->GetEvent(0)->GetEventType(), ES_EVENT_TURN_END);
  // The function's argument data was missing: reported, defaults kept.
  EXPECT_TRUE(asserts.HasExpression("!myRoot.isNull( )"));
}

// JsonCpp throws when a value is asked for as a type it cannot become, such as an array as a
// number. The texts place wrong kinds at levels from the ES_System object down to a single
// argument's value.
TEST_F(ES_SystemFilesTest, MembersOfTheWrongTypeNeverThrowAndCountsAreCapped) {
  const char* const kTexts[] = {
      R"({"ES_System":[]})",
      R"({"ES_System":"text"})",
      R"({"ES_System":{"EventSequencesCount":"many"}})",
      R"({"ES_System":{"EventSequencesCount":-1.5}})",
      R"({"ES_System":{"EventSequencesCount":1,"EventSequence[0]":7}})",
      R"({"ES_System":{"EventSequencesCount":1,"EventSequence[0]":{"Name":[1],"WSIDBase":"x"}}})",
      R"({"ES_System":{"EventSequencesCount":1,"EventSequence[0]":{"WSIDBase":{"m_ID":-1}}}})",
      R"({"ES_System":{"EventSequencesCount":1,"EventSequence[0]":{"ES_EventSequence":[]}}})",
      R"({"ES_System":{"EventSequencesCount":1,"EventSequence[0]":{"ES_EventSequence":{"EventCount":{}}}}})",
      R"({"ES_System":{"EventSequencesCount":1,"EventSequence[0]":{"ES_EventSequence":{"EventCount":1,)"
      R"("Event[0]":{"Type":"14006","Index":1.5}}}}})",
      R"({"ES_System":{"EventSequencesCount":1,"EventSequence[0]":{"ES_EventSequence":{"EventCount":1,)"
      R"("Event[0]":{"Type":14006,"Index":1,"ES_EventBase":{"m_eEventType":"x","Jump":[]}}}}}})",
      R"({"ES_System":{"EventSequencesCount":1,"EventSequence[0]":{"ES_EventSequence":{"EventCount":1,)"
      R"("Event[0]":{"Type":14006,"Index":1,"ES_EventBase":{"Jump":{"MetaDataCount":"1"}}}}}}})",
      R"({"ES_System":{"EventSequencesCount":1,"EventSequence[0]":{"ES_EventSequence":{"EventCount":1,)"
      R"("Event[0]":{"Type":14006,"Index":1,"ES_EventBase":{"Jump":{"MetaDataCount":2,"MetaData[0]":4,)"
      R"("MetaData[1]":{"ES_GenericArg":{"m_Name":"NextIndex","m_Type":"int32","value":{"x":1}}}}}}}}}})",
      R"({"ES_System":{"EventSequencesCount":1,"EventSequence[0]":{"ES_EventSequence":{"EventCount":1,)"
      R"("Event[0]":{"Type":14004,"Index":91,"ES_EventBase":{"Test All Args":{"MetaDataCount":3,)"
      R"("MetaData[0]":{"ES_GenericArg":{"m_Name":"Scale","m_Type":"float32","value":1e300}},)"
      R"("MetaData[1]":{"ES_GenericArg":{"m_Name":"Offset","m_Type":"XVector2f","value":[1,2]}},)"
      R"("MetaData[2]":{"ES_GenericArg":{"m_Name":"Text","m_Type":"XString","value":12}}}}}}}}})",
  };
  // Order matters: the checks after the loop look at what the last text left behind, so a new case
  // belongs before it.
  for (const char* pszText : kTexts) {
    SCOPED_TRACE(pszText);
    QebAssertCapture asserts;
    EXPECT_NO_THROW(Read(pszText));
    EXPECT_NO_THROW(Write());
  }
  // The out-of-range float kept its default.
  ASSERT_EQ(m_pSystem->GetSequence(0)->GetEventCount(), 1u);
  // 1e300 is far beyond the largest float, about 3.4e38, so it is not converted and the argument
  // stays 0.
  EXPECT_EQ(static_cast<estest::AllArgs*>(m_pSystem->GetSequence(0)->GetEvent(0)->GetFunction())->fScale, 0.0f);

  // Counts far beyond the pools stop at 500.
  QebAssertCapture asserts;
  Read(R"({"ES_System":{"EventSequencesCount":4000000000,"EventSequence[0]":{"ES_EventSequence":{)"
       R"("EventCount":4000000000}}}})");
  // Sequences absent from the file are still created, up to the cap, whereas absent events name no
  // function and are not added.
  EXPECT_EQ(m_pSystem->GetSequenceCount(), ES_System::kMaxSequences);
  EXPECT_EQ(m_pSystem->GetSequence(0)->GetEventCount(), 0u);
}

TEST_F(ES_SystemFilesTest, ABadBinaryBlockIsRefusedBeforeAnythingIsAllocated) {
  m_pSystem->AddSequence("Kept");
  const std::string strText = "{\"ES_System\":{\"EventSequencesCount\":1}}\n";
  struct Case {
    const char* pszWhat;
    std::vector<uint8_t> bytes;
  };
  // Each case fails at the length: one byte more promised than follows, a length above what is
  // accepted, two of the four length bytes, and none at all. A refusal leaves the old content
  // alone, so Kept has to survive all four in a row.
  const Case refused[] = {
      {"length beyond the bytes", Block(static_cast<uint32_t>(strText.size()) + 1, strText)},
      {"length above the cap", Block(0xFFFFFFF0u, strText)},
      {"short length", {1, 0}},
      {"nothing", {}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.pszWhat);
    EXPECT_FALSE(ReadBinary(c.bytes));
    ASSERT_EQ(m_pSystem->GetSequenceCount(), 1u);
    EXPECT_STREQ(m_pSystem->GetSequence(0)->GetName(), "Kept");
  }
  // Length 0 reads as an empty system; text that does not parse too.
  EXPECT_TRUE(ReadBinary(Block(0, "")));
  EXPECT_EQ(m_pSystem->GetSequenceCount(), 0u);
  EXPECT_TRUE(ReadBinary(Block(static_cast<uint32_t>(strText.size()), strText)));
  EXPECT_EQ(m_pSystem->GetSequenceCount(), 1u);
  // The object is never closed, so it does not parse. Unlike a bad length this is a success with
  // nothing in it, and it discards the sequence read just before.
  EXPECT_TRUE(ReadBinary(Block(6, "{\"ES_S\n")));
  EXPECT_EQ(m_pSystem->GetSequenceCount(), 0u);
  // 5000 arrays opened and none closed: the nesting must end like a failed parse, with no
  // exception reaching the test.
  std::string strDeep(5000, '[');
  strDeep += "\n";
  EXPECT_TRUE(ReadBinary(Block(static_cast<uint32_t>(strDeep.size()), strDeep)));
  EXPECT_EQ(m_pSystem->GetSequenceCount(), 0u);
}

// A block read in place from memory leaves the stream just past its text,
// where the next block of a baked world starts.
TEST_F(ES_SystemFilesTest, ABlockReadFromMemoryLeavesTheStreamAfterIt) {
  const std::string strText = kTwoSequences;
  std::vector<uint8_t> bytes = Block(static_cast<uint32_t>(strText.size()), strText);
  const size_t uBlock = bytes.size();
  bytes.insert(bytes.end(), {'N', 'E', 'X', 'T'});
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_TRUE(m_pSystem->SerialiseInBinary(pStream));
  // Seeking by 0 from the current position moves nothing and reports where the stream stands: 4
  // plus the text size.
  uint32_t uPosition = 0;
  EXPECT_TRUE(SUCCEEDED(pStream->Seek(0, XSTREAM_SEEK_CUR, &uPosition)));
  EXPECT_EQ(uPosition, uBlock);
  char acNext[4] = {};
  uint32_t uRead = 0;
  EXPECT_TRUE(SUCCEEDED(pStream->Read(acNext, 4, &uRead)));
  EXPECT_EQ(std::string(acNext, uRead), "NEXT");
  pStream->Release();
  ASSERT_EQ(m_pSystem->GetSequenceCount(), 2u);
  EXPECT_STREQ(m_pSystem->GetSequence(1)->GetName(), "Outro");
  EXPECT_EQ(Write(), strText);
}

}  // namespace
