/*
 * Writes small object graphs through the XML object writer and compares the text with literal
 * fragments, then saves one graph to a named file and loads it back. Write makes a fresh writer
 * for a call, so options and ids do not carry over from one call to the next. The fixture
 * registers the test classes first and counts live nodes at the end, so a test has to give back
 * the references it takes.
 */
#include "qeb/stream/XXmlObjectOut.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "ObjectStreamTestSupport.h"
#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/xbase/QebStorageAccess.h"

using namespace objtest;

namespace {

class XXmlObjectOutTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestClasses(); }
  void TearDown() override {
    // The links are cut before the count is taken, because the sample graph holds a node that
    // links to itself and releases alone may not bring the count to zero.
    TNode::UnlinkAll();
    EXPECT_EQ(TNode::LiveCount(), 0u);
  }
  static std::string Write(IXSerializable* pRoot, bool bOmitDefaults = true, XXmlObjectIdGenerator* pIds = nullptr,
                           HRESULT* phr = nullptr) {
    QebPtr<XXmlObjectOut> pWriter = XXmlObjectOut::Create();
    pWriter->SetOmitDefaults(bOmitDefaults);
    // With a null generator the writer numbers the objects itself: id-0 for the root, then id-1
    // and so on.
    pWriter->SetIdGenerator(pIds);
    const std::vector<uint8_t> b = WriteWith(pWriter, pRoot, phr);
    return std::string(b.begin(), b.end());
  }
};

}  // namespace

TEST_F(XXmlObjectOutTest, AnObjectWithoutFieldsIsTheBareDocument) {
  IXSerializable* pEmpty = static_cast<IXSerializable*>(TEmpty::c_class.CreateInstance());
  pEmpty->AddRef();
  EXPECT_EQ(Write(pEmpty),
            "<?xml version='1.0' ?>\n<qebArchive>\n  <qebObjects>\n"
            "    <TEmpty id='id-0'>\n    </TEmpty>\n"
            "  </qebObjects>\n</qebArchive>\n");
  pEmpty->Release();
}

TEST_F(XXmlObjectOutTest, ValueTexts) {
  SampleGraph g;
  g.pB->strName = "a<b&c>";
  g.pB->dValue = 1234567.0;
  const std::string text = Write(g.pRoot);
  // The fragments are searched for one by one, so their order in the text is not checked.
  // Adjacency is tested just inside a fragment that spans several lines, such as the three
  // Children.
  for (const char* pszLine : {
           "    <TNode id='id-0'>\n",
           "      <Value>-123456</Value>\n",
           "      <Scale>0.1</Scale>\n",
           "      <Precise>2.5</Precise>\n",
           "      <Name>root</Name>\n",
           "      <Label text='a&lt;b&amp;c&apos;&quot;' count='200' />\n",
           "      <Id>{01234567-89AB-CDEF-0123-456789ABCDEF}</Id>\n",
           "      <I8>-100</I8>\n",
           "      <U16>65000</U16>\n",
           "      <I16>-32000</I16>\n",
           "      <U32>4294967280</U32>\n",
           "      <U64>18364758544493064720</U64>\n",
           "      <I64>-20015998343868</I64>\n",
           "      <Flag>true</Flag>\n",
           "      <Mode>Slow</Mode>\n",
           "      <Children href='id-1'/>\n      <Children href='id-2'/>\n      <Children href='Null'/>\n",
           "      <Link href='id-1'/>\n",
           "    <TLeaf id='id-1'>\n",
           "      <Name>a&lt;b&amp;c&gt;</Name>\n",
           "      <Precise>1.23457e+06</Precise>\n",
           "      <Link href='id-2'/>\n    </TNode>\n",  // b links to itself
       })
    EXPECT_NE(text.find(pszLine), std::string::npos) << pszLine;
  // 100 bytes: base64 of the count 100 (64 00 00 00), then of the bytes, in
  // lines of 80 characters.
  const size_t at = text.find("      <Data><![CDATA[\nZAAAAA==AAcOFRwjKjE4P0ZNVFtiaXB3foWMk5qhqK");
  ASSERT_NE(at, std::string::npos);
  const size_t uEnd = text.find("]]>\n      </Data>\n", at);
  ASSERT_NE(uEnd, std::string::npos);
  // The offset 21 is six spaces of indent, six characters of the Data tag and nine of the CDATA
  // opener, so the piece begins with the newline after it.
  const std::string encoded = text.substr(at + 21, uEnd - at - 21);  // after "<![CDATA["
  // The 4 count bytes encode to 8 characters and the 100 data bytes to 34 groups of 4, which is
  // 136. Together that is 144, split as 80 and 64.
  EXPECT_EQ(encoded.size(), 8u + 136 + 2);                             // two lines: 80 + 64, each after "\n"
  EXPECT_EQ(encoded[0], '\n');
  EXPECT_EQ(encoded[81], '\n');

  size_t uPrefix = 0;
  // The names of the table share a prefix of 6 characters, which is dropped from the result and
  // whose length is handed back.
  EXPECT_STREQ(XXmlObjectOut::EnumName(1, g_apszModes, &uPrefix), "Slow");
  EXPECT_EQ(uPrefix, 6u);
  const char* const kOne[] = {"kOnly", nullptr};
  // A single name has no other to share a prefix with, so it is returned whole.
  EXPECT_STREQ(XXmlObjectOut::EnumName(0, kOne, nullptr), "kOnly");
  EXPECT_EQ(XXmlObjectOut::EnumName(2, g_apszModes, nullptr), nullptr);
}

TEST_F(XXmlObjectOutTest, DefaultsAreLeftOutUnlessAsked) {
  TNode* pNode = New<TNode>();  // iValue is at its default
  EXPECT_EQ(Write(pNode).find("<Value>"), std::string::npos);
  EXPECT_NE(Write(pNode, false).find("      <Value>7</Value>\n"), std::string::npos);
  pNode->Release();
}

TEST_F(XXmlObjectOutTest, GeneratedIdsAreTakenAsGiven) {
  struct SameId : XXmlObjectIdGenerator {
    HRESULT GenerateId(XString& strId, IXSerializable*) override {
      strId = "x";
      return S_OK;
    }
  } ids;
  TNode* pRoot = New<TNode>();
  TNode* pChild = New<TNode>();
  pRoot->AddChild(pChild);
  // The child is still written after this release, so the parent must hold a reference of its own.
  pChild->Release();
  const std::string text = Write(pRoot, true, &ids);
  pRoot->Release();
  EXPECT_NE(text.find("    <TNode id='x'>\n"), std::string::npos);
  // The first and the last match lie at different places, which proves that the id was written
  // twice without being made unique.
  EXPECT_NE(text.find("    <TNode id='x'>\n"), text.rfind("    <TNode id='x'>\n"));  // both objects
}

TEST_F(XXmlObjectOutTest, ShortWritesFailTheSave) {
  SampleGraph g;
  const size_t uFull = Write(g.pRoot).size();
  DebugCapture capture;
  // The limits cover a stream that takes nothing, one that stops part way and one that lacks room
  // for just the last byte.
  for (uint32_t uLimit : {0u, 100u, static_cast<uint32_t>(uFull - 1)}) {
    LimitedStream shortStream(uLimit);
    QebPtr<XXmlObjectOut> pWriter = XXmlObjectOut::Create();
    pWriter->SetStream(&shortStream);
    EXPECT_LT(pWriter->WriteObject(g.pRoot, "root"), 0) << uLimit;
    pWriter->SetStream(nullptr);
  }
}

TEST_F(XXmlObjectOutTest, SavesAndLoadsNamedFiles) {
  SampleGraph g;
  const char* kFile = "XXmlObjectOutTest.xml";
  ASSERT_EQ(QebSaveObjectXml(kFile, g.pRoot), S_OK);
  QebPtr<IXUnknown> pLoaded;
  ASSERT_EQ(QebLoadObjectXml(kFile, pLoaded.GetAddressOf()), S_OK);
  IXSerializable* pRoot = nullptr;
  ASSERT_EQ(pLoaded->QueryInterface(IID_IXSerializable, reinterpret_cast<void**>(&pRoot)), S_OK);
  // The query gave pRoot its own reference, so the loaded graph outlives this pointer, which is
  // used again below for the missing file.
  pLoaded = nullptr;
  g.ExpectEqual(pRoot);
  Drop(pRoot);
  std::remove(kFile);

  DebugCapture capture;
  EXPECT_LT(QebLoadObjectXml("XXmlObjectOutTest.missing", pLoaded.GetAddressOf()), 0);
  EXPECT_NE(capture.Text().find("QebLoadObjectXml: failed to open file 'XXmlObjectOutTest.missing'!\n"),
            std::string::npos);
  QebReleaseDefaultFileSystem();
}
