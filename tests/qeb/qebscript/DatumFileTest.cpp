/*
 * Checks the text form of a Datum tree in both directions: source text parsed into nodes, and
 * nodes written back as text to memory or to disk. Most cases parse a string through the fixture,
 * flatten the result with Shape and compare it with a literal. Refused input shows as a null
 * pointer, and the reason is read from the newest spool message, because earlier messages stay in
 * the spool. The load report test also installs an error callback and checks that the logged line
 * and the stored last failure agree.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/Lexer.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebErrorCallback.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XStringStream.h"
#include "qeb/xbase/XTextStream.h"
#include "tests/qeb/qebscript/DatumTestSupport.h"

using namespace QebScript;
using datumtest::DatumFixture;

namespace {

class DatumFileTest : public DatumFixture {
 protected:
  // The tree as nested text: name(type)=value{children}.
  static std::string Shape(const Datum* d) {
    std::string s = d->GetNameText();
    // The number after # is the raw token type, so renumbering that enum breaks the expected
    // strings. In the cases below a bare word prints 2, a quoted string 3, -5 prints 4, 5 and 0x1F
    // print 5, and 1.25 prints 6. An empty value prints nothing, so a node set to "" looks the
    // same as one without a value.
    if (d->GetValueLength()) s += "=" + std::string(d->GetValueText()) + "#" + std::to_string(d->GetValue().GetType());
    if (d->GetChildCount()) {
      s += "{";
      for (uint32_t i = 0; i < d->GetChildCount(); ++i) s += (i ? "," : "") + Shape(d->GetChild(i));
      s += "}";
    }
    return s;
  }
};

// A dotted name makes one node per part and the value lands on the last, so a.b.c = 1 gives three
// nested nodes. Repeated names are kept apart: a.x and a.y produce two separate a nodes. Doubled
// quotes inside a string stay doubled in the stored value, and numbers keep their spelling, as
// 0x1F shows.
TEST_F(DatumFileTest, StatementForms) {
  struct Case {
    const char* text;
    const char* shape;
  } cases[] = {
      {"Root;", "Root"},
      {"Root = 5;", "Root=5#5"},
      {"Root = { }", "Root"},
      {"Root = { a = 1; a = 2; }", "Root{a=1#5,a=2#5}"},
      {"Root = tag { x = 1; }", "Root=tag#2{x=1#5}"},
      {"a.b.c = 1;", "a{b{c=1#5}}"},
      {"Root = { a.x = 1; a.y = 2; }", "Root{a{x=1#5},a{y=2#5}}"},
      {"x = -5;", "x=-5#4"},
      {"x = 0x1F;", "x=0x1F#5"},
      {"x = 1.25;", "x=1.25#6"},
      {"x = \"two \"\"quotes\"\"\";", "x=two \"\"quotes\"\"#3"},
      {"x = \"line\nbreak\";", "x=line\nbreak#3"},
      {"x = \"\";", "x"},
      {"Root = { a; } // trailing\n", "Root{a}"},
      {"Root; Other;", "Root"},                  // only the root is read
      {"Root = { a = 1; }; ", "Root{a=1#5}"},   // a ";" after the root is ignored
      {"[Default] = { Team = x; }", "[Default]{Team=x#2}"},
  };
  for (const Case& c : cases) {
    QebPtr<Datum> root = ParseText(c.text);
    // Fatal on purpose: Shape dereferences the root, so a failed parse must end the test here.
    ASSERT_TRUE(root) << c.text;
    EXPECT_EQ(Shape(root), c.shape) << c.text;
  }
  // A successful parse must add nothing to the spool, even when text after the root is ignored.
  EXPECT_TRUE(NewMessages().empty());
}

TEST_F(DatumFileTest, IdentifierFollowedByIdentifierIsNotAValue) {
  // 'Team[1] = x;' is the identifier Team followed by the identifier [1]:
  // the statement is "Team" without "=", which fails.
  EXPECT_FALSE(ParseText("Team[1] = x;"));
  EXPECT_EQ(datumtest::LastSpoolMessage(),
            "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected '=' in 'test.txt' (line 1)\n");
}

TEST_F(DatumFileTest, SourceAndLineOfEveryNode) {
  QebPtr<Datum> root = ParseText("Root =\n{\n  a = 1;\n\n  b =\n  {\n    c;\n  }\n}\n", "cfg/Options.txt");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetLine(), 1);
  EXPECT_EQ(root->Find("a")->GetLine(), 3);
  EXPECT_EQ(root->Find("b")->GetLine(), 5);
  EXPECT_EQ(root->Find("b.c")->GetLine(), 7);
  EXPECT_STREQ(root->Find("b.c")->GetSourceText(), "cfg/Options.txt");
  EXPECT_EQ(root->Find("b.c")->GetSource().GetType(), kToken_Text);
}

TEST_F(DatumFileTest, FailureMessages) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected an identifier in 'f.txt' (line 1)\n"},
      {"// c\n// d\n", "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected an identifier in 'f.txt' (line 3)\n"},
      {"5 = 1;", "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected an identifier in 'f.txt' (line 1)\n"},
      {"Root = {\n b = { a = 1; };\n}", "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected an identifier in 'f.txt' (line 2)\n"},
      {"Root == 1;", "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected '=' in 'f.txt' (line 1)\n"},
      {"Root := 1;", "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected '=' in 'f.txt' (line 1)\n"},
      {"Root = {\n a = 1\n}", "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected '{' in 'f.txt' (3)\n"},
      {"x = - 5;", "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected '{' in 'f.txt' (1)\n"},
      {"x = .5;", "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected '{' in 'f.txt' (1)\n"},
      {"Root = {\n a = 1;", "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected an identifier in 'f.txt' (line 2)\n"},
      {"Root = 5", "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected '{' in 'f.txt' (1)\n"},
      {"Root;\x80", "QebScript::Lexer::Next : *** FAILURE ***\n\t...Unexpected '' in 'f.txt' (1)\n"},
      {"\xEF\xBB\xBFRoot;", "QebScript::Lexer::Next : *** FAILURE ***\n\t...Unexpected '' in 'f.txt' (1)\n"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ParseText(c.text, "f.txt")) << c.text;
    EXPECT_EQ(datumtest::LastSpoolMessage(), c.message) << c.text;
  }
}

// Each dotted part counts as a level just as a block does, so both spellings have to run into the
// same limit. The parser has to give up by counting, long before 100000 levels of recursion.
TEST_F(DatumFileTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  std::string dots;
  for (int i = 0; i < 100000; ++i) dots += "a.";
  dots += "b;";
  EXPECT_FALSE(ParseText(dots));
  EXPECT_EQ(datumtest::LastSpoolMessage(),
            "QebScript::Datum::Load : *** FAILURE ***\n\t...Statements nested too deeply in 'test.txt' (line 1)\n");

  // These blocks are never closed, so the input is invalid in two ways, and only the refusal is
  // checked, not its message.
  std::string blocks;
  for (int i = 0; i < 100000; ++i) blocks += "a={";
  EXPECT_FALSE(ParseText(blocks));

  // Nesting within the limit is fine.
  std::string ok;
  // The loop adds kMaxNesting - 1 names and b adds one more, so the chain has exactly kMaxNesting
  // names and must still parse.
  for (int i = 0; i < Datum::kMaxNesting - 1; ++i) ok += "a.";
  ok += "b;";
  EXPECT_TRUE(ParseText(ok));
}

TEST_F(DatumFileTest, DumpFormat) {
  QebPtr<Datum> root(new Datum());
  root->SetName("Options");
  // The cast selects the C string overload. A null value leaves the node without one, so Sound is
  // written as a plain block.
  Datum* sound = root->Insert("Sound", static_cast<const char*>(nullptr));
  Token volume;
  // Setting the token type by hand makes 80 print bare. The plain string passed for Name below
  // becomes text and is therefore written in quotes.
  volume.Set(kToken_Unsigned, "80");
  sound->Insert("Volume", volume);
  sound->Insert("Name", "Main");
  const std::string expected =
      "Options =\r\n{\r\n    Sound =\r\n    {\r\n        Volume = 80;\r\n        Name = \"Main\";\r\n    }\r\n}\r\n";
  EXPECT_EQ(std::string(root->ToText().c_str()), expected);

  // A node with a value and children, and a quoted value with an inner quote.
  QebPtr<Datum> tagged = ParseText("Root = tag { q = \"a\"\"b\"; }");
  // The stored value still holds the doubled quote, so the output has it doubled again and can be
  // parsed back to the same value. The tag goes on the line of the name, with the brace on a line
  // of its own.
  EXPECT_EQ(std::string(tagged->ToText().c_str()), "Root = tag\r\n{\r\n    q = \"a\"\"b\";\r\n}\r\n");
}

// The dump need not look like the source: Audio.Volume comes back as a Volume node inside an Audio
// block. What has to survive is the tree, including value types and the line break inside the
// quoted string.
TEST_F(DatumFileTest, DumpedTextReadsBackToAnEqualTree) {
  const char* text =
      "Settings = main {\n"
      "  Video = { Width = 1920; Height = 1080; Scale = 1.5; Gamma = -0.25; Name = \"Full HD\"; }\n"
      "  Audio.Volume = 80;\n"
      "  Flags = { Fast; Offset = -3; Hex = 0xFF; Text = \"multi\nline\"; }\n"
      "  [Default] = { a = b; }\n"
      "}\n";
  QebPtr<Datum> first = ParseText(text);
  ASSERT_TRUE(first);
  const XString dumped = first->ToText();
  QebPtr<Datum> second = ParseText(dumped.c_str(), "dumped.txt");
  ASSERT_TRUE(second);
  EXPECT_EQ(Shape(first), Shape(second));
  // Dumping the reread tree must give the same bytes, so the format settles after one pass.
  EXPECT_EQ(std::string(second->ToText().c_str()), std::string(dumped.c_str()));
}

TEST_F(DatumFileTest, LoadFromStreamAndFromFile) {
  const std::string text = "Root = { a = 1; }";
  IXMemoryMappedStream* stream = QebCreateMemoryStream(text.data(), uint32_t(text.size()));
  QebPtr<Datum> root = Datum::Load("mem.txt", stream);
  // The stream is released before the tree is looked at, so the nodes must not depend on it.
  stream->Release();
  ASSERT_TRUE(root);
  EXPECT_STREQ(root->Find("a")->GetSourceText(), "mem.txt");

  // A null stream is refused with a message of its own. The cast selects the stream overload.
  EXPECT_FALSE(Datum::Load("missing.txt", static_cast<IXStream*>(nullptr)));
  EXPECT_EQ(datumtest::LastSpoolMessage(),
            "QebScript::Datum::Load : *** FAILURE ***\n\t...couldn't stat stream 'missing.txt'\n");

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qeb_datum_file_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "Out.txt").string();
  ASSERT_EQ(root->Dump(path.c_str()), S_OK);
  {
    // Binary mode keeps the \r\n line ends as they were written, so the file can be compared with
    // ToText byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), std::string(root->ToText().c_str()));
  }
  QebPtr<Datum> back = Datum::Load(path.c_str());
  ASSERT_TRUE(back);
  EXPECT_EQ(Shape(back), Shape(root));
  EXPECT_STREQ(back->GetSourceText(), path.c_str());

  const std::string missing = (dir / "Nothing.txt").string();
  EXPECT_FALSE(Datum::Load(missing.c_str()));
  EXPECT_EQ(datumtest::LastSpoolMessage(),
            "QebScript::Datum::Load : *** FAILURE ***\n\t...couldn't open file '" + missing + "'\n");

  // Dump does not create missing parent folders; the open fails and the path is reported.
  const std::string bad = (dir / "no" / "such" / "folder" / "x.txt").string();
  EXPECT_TRUE(FAILED(root->Dump(bad.c_str())));
  EXPECT_EQ(datumtest::LastSpoolMessage(),
            "QebScript::Datum::Dump : *** FAILURE ***\n\t...couldn't open file '" + bad + "'\n");
  std::filesystem::remove_all(dir);
}

// Every failed read of a file reaches the program's log once: the reader's
// message, then the host file tried and, for a parse error, its line.
TEST_F(DatumFileTest, FailedLoadIsReportedOnceWithTheHostFile) {
  // A lambda can use a static without capturing it, which is how the callback reaches this test's
  // vector.
  static std::vector<std::string>* s_pLines = nullptr;
  std::vector<std::string> lines;
  s_pLines = &lines;
  const QebErrorCallbackFunc pfnPrevious =
      QebSetErrorCallback([](int32_t, const char* pszText) { s_pLines->push_back(pszText); });
  const std::filesystem::path dir = std::filesystem::absolute("qeb_datum_report_test");
  // Clears what an interrupted run may have left; mkfifo fails if the name already exists.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "folder");
  std::ofstream(dir / "bad.txt") << "Root = {\n  a = 1;\n  b 2;\n}\n";
  std::ofstream(dir / "big.txt") << "Root = 1;";
  // One byte over the limit, so the size alone has to cause the refusal; the content at the start
  // would parse.
  std::filesystem::resize_file(dir / "big.txt", Datum::kMaxTextFileSize + 1u);  // sparse: no 64 MiB written
  // Opening a FIFO for reading normally blocks until a writer appears, so a load that did not turn
  // it down by its type could hang here.
  ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
  struct Row {
    const char* pszFile;
    const char* pszSays;
  };
  // Each % stands for the full path of the row's file and is filled in below.
  const Row kRows[] = {
      {"bad.txt", "Expected '=' in '%' (line 3) (file %)"},
      {"folder", "couldn't open file '%' (%: not a regular file)"},
      {"fifo.txt", "couldn't open file '%' (%: not a regular file)"},
      {"big.txt", "is too large"},
      {"none.txt", "couldn't open file '%' (%: not found)"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszFile);
    lines.clear();
    const std::string strPath = (dir / row.pszFile).string();
    EXPECT_FALSE(Datum::Load(strPath.c_str()));
    // Exactly one line per failure: a second report from another layer would break this, and so
    // would silence.
    ASSERT_EQ(lines.size(), 1u);
    std::string strSays = row.pszSays;
    // The search resumes behind the inserted path, so a % within the path itself is not replaced
    // again.
    for (size_t uAt = strSays.find('%'); uAt != std::string::npos; uAt = strSays.find('%', uAt + strPath.size()))
      strSays.replace(uAt, 1, strPath);
    EXPECT_NE(lines[0].find(strSays), std::string::npos) << lines[0];
    // Spool messages span two lines, but the logged form has to fit on one.
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
    EXPECT_EQ(std::string(Datum::GetLastLoadFailure().c_str()), lines[0]);
  }
  // A good file says nothing and clears the last failure.
  lines.clear();
  std::ofstream(dir / "good.txt") << "Root = 1;";
  EXPECT_TRUE(Datum::Load((dir / "good.txt").string().c_str()));
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(Datum::GetLastLoadFailure().IsEmpty());
  EXPECT_EQ(std::string(Datum::GetLastLoadHostPath().c_str()), (dir / "good.txt").string());
  // The callback writes through a pointer to the local vector, so the previous one is put back
  // before that vector goes away.
  QebSetErrorCallback(pfnPrevious);
  std::filesystem::remove_all(dir);
}

TEST_F(DatumFileTest, DumpThatCannotBeWrittenFails) {
  // /dev/full accepts the open and refuses every byte.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  QebPtr<Datum> root = ParseText("Root = { a = 1; }");
  // The open succeeds here, so Dump must also check the outcome of writing the data and not just
  // of opening the file.
  EXPECT_TRUE(FAILED(root->Dump("/dev/full")));
  EXPECT_EQ(datumtest::LastSpoolMessage(),
            "QebScript::Datum::Dump : *** FAILURE ***\n\t...couldn't write file '/dev/full'\n");
}

// The callback runs once per node, before the " =" or ";" that follows. Root has no value, so its
// text comes straight after the name. Depth starts at 0 for the node being written.
TEST_F(DatumFileTest, WriteCallbackAddsTextAfterTheValue) {
  QebPtr<Datum> root = ParseText("Root = { a = 1; }");
  XString text;
  XStringStream target(&text);
  XTextStream out(&target);
  root->Write(out, [](const Datum* node, XTextStream& s, int32_t depth) {
    s << " // " << node->GetNameText() << "@" << depth;
  });
  EXPECT_STREQ(text.c_str(), "Root // Root@0 =\r\n{\r\n    a = 1 // a@1;\r\n}\r\n");
}

}  // namespace

namespace {

// A stream that claims far more bytes than it holds.
class LyingStream : public XMemoryStream {
 public:
  HRESULT Stat(XStreamStats* pStats) override {
    HRESULT hr = XMemoryStream::Stat(pStats);
    // Only the reported size is false, 0xF0000000 bytes or 3.75 GiB; reads still deliver the real
    // 17 bytes and then end. Load has to accept that early end instead of failing on the
    // difference.
    pStats->uSize = 0xF0000000u;
    return hr;
  }
};

TEST_F(DatumFileTest, StreamClaimingAHugeSizeIsReadAsFarAsItsData) {
  QebPtr<LyingStream> s(new LyingStream());
  const std::string text = "Root = { a = 1; }";
  s->Write(text.data(), uint32_t(text.size()), nullptr);
  // Writing moved the position to the end, so it is set back for Load to start at the first byte.
  s->Seek(0, XSTREAM_SEEK_SET, nullptr);
  QebPtr<Datum> root = Datum::Load("lying.txt", s);
  ASSERT_TRUE(root);
  EXPECT_STREQ(root->Find("a")->GetValueText(), "1");
}

}  // namespace
