/*
 * Feeds XML archives to XXmlObjectIn and checks the object graph, the callbacks or the error text
 * that results. Valid input comes from XXmlObjectOut or is written by hand, while broken input has
 * to give E_FAIL and a null root. The fixture clears the shared post-load log before each test and
 * afterwards requires that no TNode is left alive, so a test must drop each root it reads.
 */
#include "qeb/stream/XXmlObjectIn.h"

#include <gtest/gtest.h>

#include "ObjectStreamTestSupport.h"
#include "qeb/stream/XXmlObjectOut.h"

using namespace objtest;

namespace {

// Keeps what the reader reports as plain strings, so a test can look up single entries without
// depending on their order.
struct RecordingHook : IXObjectInputHook {
  std::vector<std::string> unread;
  std::vector<std::string> missing;
  void OnUnreadField(IXSerializable* pObject, const char* pszName, const char* pszValue) override {
    // The cast holds only for archives made of TNode objects. The name is the one the object has
    // at the time of the call, so an object without a name gives entries such as ".id=second".
    unread.push_back(std::string(static_cast<TNode*>(pObject)->strName.c_str()) + "." + pszName + "=" + pszValue);
  }
  void OnMissingField(IXSerializable*, const char* pszName) override { missing.push_back(pszName); }
};

class XXmlObjectInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestClasses();
    // The log is static and would otherwise still hold the entries of the previous test.
    TNode::s_PostLoadLog.clear();
  }
  void TearDown() override {
    // Links are cut before the count is taken, because the graphs read here can contain cycles,
    // such as two nodes that link to each other.
    TNode::UnlinkAll();
    EXPECT_EQ(TNode::LiveCount(), 0u);
  }
  // Each call uses a new reader, so object ids from one archive cannot meet those of another.
  static HRESULT Read(const std::string& text, IXSerializable** ppRoot, IXObjectInputHook* pHook = nullptr) {
    QebPtr<XXmlObjectIn> pReader = XXmlObjectIn::Create();
    pReader->SetObjectHook(pHook);
    return ReadWith(pReader, text.data(), text.size(), ppRoot);
  }
  static std::string Write(IXSerializable* pRoot) {
    QebPtr<XXmlObjectOut> pWriter = XXmlObjectOut::Create();
    const std::vector<uint8_t> b = WriteWith(pWriter, pRoot);
    return std::string(b.begin(), b.end());
  }
};

}  // namespace

TEST_F(XXmlObjectInTest, RoundTripKeepsValuesSharedAndSelfReferences) {
  // The graph is local to the test body and is destroyed before TearDown, so the live count there
  // covers both it and the copy read back.
  SampleGraph g;
  IXSerializable* pRoot = nullptr;
  ASSERT_EQ(Read(Write(g.pRoot), &pRoot), S_OK);
  g.ExpectEqual(pRoot);  // 100 raw bytes among them
  Drop(pRoot);
}

TEST_F(XXmlObjectInTest, HandWrittenArchives) {
  const std::string text =
      "<?xml version='1.0'?>\n"
      "<qebArchive>\n"
      " <qebArchiveHeader><unit name='Test'><class name='TNode' instancecount='2' baseid='0'/></unit>"
      "</qebArchiveHeader>\n"
      " <qebObjects>\n"
      "  <TNode id='first' Value='5'>\n"
      "   <Name>one</Name><Flag>yes</Flag><U16>12</U16>\n"
      "   <Children href='Null'/><Children href=\"obj-0\"/>\n"
      "   <Link href='second'/><Extra>1</Extra><Label/>\n"
      "  </TNode>\n"
      "  <TNode id='second'><Name></Name><Label text='x&amp;y'/><Link href='first'/></TNode>\n"
      " </qebObjects>\n"
      "</qebArchive>\n";
  RecordingHook hook;
  IXSerializable* pRoot = nullptr;
  ASSERT_EQ(Read(text, &pRoot, &hook), S_OK);
  TNode* pFirst = AsNode(pRoot);
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(pFirst->strName, XString("one"));  // the first object element is the root
  EXPECT_EQ(pFirst->iValue, 5);                 // a field given as an attribute of the object
  EXPECT_EQ(pFirst->u16, 12);
  EXPECT_FALSE(pFirst->bFlag);                  // "yes" is not a Boolean: unchanged
  // A reference to "Null" or "obj-0" still takes its place in the list as a null entry, which
  // keeps the positions of the other children.
  ASSERT_EQ(pFirst->children.size(), 2u);
  EXPECT_EQ(pFirst->children[0], nullptr);
  EXPECT_EQ(pFirst->children[1], nullptr);
  // The link names an object that appears later in the text, so it can only be filled in once that
  // object is known.
  ASSERT_NE(pFirst->pLink, nullptr);
  TNode* pSecond = pFirst->pLink;
  EXPECT_EQ(pSecond->pLink, pFirst);
  // The value comes from the text attribute of the field element, with its entity decoded, and not
  // from element content.
  EXPECT_EQ(pSecond->strLabel, XString("x&y"));
  EXPECT_EQ(pSecond->iValue, TNode::kDefaultValue);  // absent: unchanged
  // Unread fields and attributes go to the hook, the empty Name as well.
  for (const char* psz : {"one.Extra=1", "one.id=first", ".Name=", ".id=second"})
    EXPECT_NE(std::find(hook.unread.begin(), hook.unread.end(), psz), hook.unread.end()) << psz;
  // Neither object gives a Scale, so the reader has to report the field as missing while the read
  // as a whole succeeds.
  EXPECT_NE(std::find(hook.missing.begin(), hook.missing.end(), "Scale"), hook.missing.end());
  Drop(pRoot);
}

TEST_F(XXmlObjectInTest, StructureErrorsFailTheWholeRead) {
  // Pairs each broken archive with the text that must appear in the debug output, so a case cannot
  // pass by failing for some other reason.
  const struct {
    const char* pszText;
    const char* pszMessage;
  } kCases[] = {
      {"<qebArchive><qebObjects><TNode id='a'><Name>x<b/></Name></TNode></qebObjects></qebArchive>",
       "Parse Error: 'Elements not allowed inside field elements\n'\n"},
      {"<other/>", "Parse Error: 'Not a QEB archive'\n"},
      {"<qebArchive><junk/></qebArchive>", "Parse Error: 'Unknown qebArchive element!'\n"},
      {"<qebArchive><qebArchiveHeader><x/></qebArchiveHeader></qebArchive>", "Parse Error: 'Unknown header element'\n"},
      {"<qebArchive><qebObjects><Nope id='a'></Nope></qebObjects></qebArchive>",
       "Parse Error: 'Unable to resolve type 'Nope''\n"},
      {"<qebArchive><qebObjects><TService id='a'></TService></qebObjects></qebArchive>",
       "Parse Error: 'Type 'TService' cannot be created from an archive'\n"},
      {"<qebArchive><qebObjects><TPlain id='a'></TPlain></qebObjects></qebArchive>",
       "Parse Error: 'Object could not be created'\n"},
      {"<qebArchive><qebObjects><TNode id='a'></TNodeX></qebObjects></qebArchive>", "XML parser error: 'mismatched tag'\n"},
      {"<qebArchive><qebObjects><TNode></TNode></qebObjects></qebArchive>", "Parse Error: 'Object element without id'\n"},
      {"<qebArchive><qebObjects><TNode id='a'/><TNode id='a'/></qebObjects></qebArchive>",
       "Parse Error: 'Duplicate object id'\n"},
      {"<qebArchive><qebObjects><TNode id='a'><Link href='b'/></TNode></qebObjects></qebArchive>",
       "Parse Error: 'Unknown object reference'\n"},
      {"<?xml version='1.0'?><!DOCTYPE qebArchive [<!ENTITY a 'aaaa'>]><qebArchive/>",
       "Parse Error: 'Document type declarations are not allowed'\n"},
      {"<qebArchive><qebObjects><TNode id='a'><Data><![CDATA[!!!!]]></Data></TNode></qebObjects></qebArchive>",
       "Parse Error: 'Bad encoded data'\n"},
      {"<qebArchive><qebObjects>", "XML parser error: 'no element found'\n"},
  };
  for (const auto& c : kCases) {
    // A new capture for each case keeps the message of an earlier archive from satisfying a later
    // check.
    DebugCapture capture;
    IXSerializable* pRoot = nullptr;
    EXPECT_EQ(Read(c.pszText, &pRoot), E_FAIL) << c.pszText;
    // The root stays null even where objects were made before the error was met, as with the
    // duplicate id, whose first element is valid.
    EXPECT_EQ(pRoot, nullptr);
    EXPECT_NE(capture.Text().find(c.pszMessage), std::string::npos) << capture.Text();
    Drop(pRoot);
  }
  // The live count in TearDown covers only TNode, so the class that may not be created from an
  // archive is checked through its own instance counter.
  EXPECT_EQ(TService::c_class.GetInstanceCount(), 0u);
}

TEST_F(XXmlObjectInTest, BytesNeverReadPastTheirDecodedData) {
  // The count says 100 bytes, the data holds 3: ReadCount and ReadBytes
  // stop at 3, the rest of the buffer is left as it was.
  const std::string text =
      "<qebArchive><qebObjects><TNode id='a'><Data><![CDATA[\nZAAAAA==AQID\n]]></Data></TNode>"
      "</qebObjects></qebArchive>";
  IXSerializable* pRoot = nullptr;
  ASSERT_EQ(Read(text, &pRoot), S_OK);
  // The vector has 3 elements and not the announced 100, and the read still succeeds: a count
  // larger than the remaining data is cut down and is not an error.
  EXPECT_EQ(AsNode(pRoot)->bytes, (std::vector<uint8_t>{1, 2, 3}));
  Drop(pRoot);
}

TEST_F(XXmlObjectInTest, PostLoadCallbacksRunByPriority) {
  const std::string text =
      "<qebArchive><qebObjects>"
      "<TNode id='a'><Name>a0</Name><Priority>0</Priority><Children href='b'/><Children href='c'/>"
      "<Children href='d'/></TNode>"
      "<TNode id='b'><Name>b5</Name><Priority>5</Priority></TNode>"
      "<TNode id='c'><Name>c10</Name><Priority>10</Priority></TNode>"
      "<TNode id='d'><Name>d0</Name><Priority>0</Priority></TNode>"
      "</qebObjects></qebArchive>";
  IXSerializable* pRoot = nullptr;
  ASSERT_EQ(Read(text, &pRoot), S_OK);
  // Higher priorities run first, and equal ones keep the order of the archive. The root a0 is
  // first in the text but runs third, after 10 and 5, and comes before d0, which shares its
  // priority of 0.
  EXPECT_EQ(TNode::s_PostLoadLog, (std::vector<std::string>{"c10", "b5", "a0", "d0"}));
  Drop(pRoot);
}
