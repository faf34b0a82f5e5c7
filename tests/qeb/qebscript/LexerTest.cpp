/*
 * Runs the lexer over short texts held in memory and compares the kind, text and line of each
 * token, or the spool message a failure leaves. Lex drives the loop: Start already reads the first
 * token, so a token is collected before each Next, until IsEnd or a failed HRESULT. The fixture
 * starts the spool around each test because failures are read back from it.
 */
#include "qeb/qebscript/Lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/qebscript/Spool.h"
#include "qeb/xbase/XString.h"

using namespace QebScript;

namespace {

struct Lexed {
  uint32_t kind;
  std::string text;
  int32_t line;
  bool operator==(const Lexed& o) const { return kind == o.kind && text == o.text && line == o.line; }
};

// Found by the test library when a comparison fails, so that a mismatch prints readable tokens.
std::ostream& operator<<(std::ostream& os, const Lexed& l) {
  return os << "{" << l.kind << ", '" << l.text << "', " << l.line << "}";
}

class LexerTest : public ::testing::Test {
 protected:
  void SetUp() override { Spool::Start(); }
  void TearDown() override { Spool::Stop(); }

  // Every token up to the end (not included), or up to a failure.
  static std::vector<Lexed> Lex(const std::string& text, HRESULT* pLast = nullptr) {
    Lexer lexer;
    std::vector<Lexed> out;
    // The end pointer comes from the string's length and not from a terminator, so a case can hold
    // a NUL byte in the middle.
    HRESULT hr = lexer.Start("src.txt", text.data(), text.data() + text.size());
    while (SUCCEEDED(hr) && !lexer.IsEnd()) {
      out.push_back({lexer.GetKind(), lexer.GetText(), lexer.GetLine()});
      hr = lexer.Next();
    }
    if (pLast) *pLast = hr;
    return out;
  }
  static std::string Last() {
    const uint32_t n = Spool::GetCount();
    // The count is tested first because n - 1 would wrap around on an empty spool.
    return n ? Spool::Get(n - 1).c_str() : "";
  }
};

// A sign joins the digits only when it touches them: "a+5" gives two tokens, "a + 5" three. A
// leading zero is a token of its own, so 007 gives 0, 0 and 7. A quoted text that spans lines
// carries the line it opens on.
TEST_F(LexerTest, TokenForms) {
  struct Case {
    std::string text;
    std::vector<Lexed> tokens;
  } cases[] = {
      {"", {}},
      {"   // only a comment", {}},
      {"a // comment\nb", {{kToken_Ident, "a", 1}, {kToken_Ident, "b", 2}}},
      {"007", {{kToken_Unsigned, "0", 1}, {kToken_Unsigned, "0", 1}, {kToken_Unsigned, "7", 1}}},
      {"1.5e3", {{kToken_Real, "1.5", 1}, {kToken_Ident, "e3", 1}}},
      {"a+5", {{kToken_Ident, "a", 1}, {kToken_Signed, "+5", 1}}},
      {"a + 5", {{kToken_Ident, "a", 1}, {kToken_Symbol, "+", 1}, {kToken_Unsigned, "5", 1}}},
      {"x[1]", {{kToken_Ident, "x", 1}, {kToken_Ident, "[1]", 1}}},
      {"]", {{kToken_Symbol, "]", 1}}},
      {": =", {{kToken_Symbol, ":", 1}, {kToken_Symbol, "=", 1}}},
      {":= == >= <= <> <", {{kToken_Symbol, ":=", 1}, {kToken_Symbol, "==", 1}, {kToken_Symbol, ">=", 1},
                           {kToken_Symbol, "<=", 1}, {kToken_Symbol, "<>", 1}, {kToken_Symbol, "<", 1}}},
      {"0x1F -0.25 +12 _x", {{kToken_Unsigned, "0x1F", 1}, {kToken_Real, "-0.25", 1}, {kToken_Signed, "+12", 1},
                             {kToken_Ident, "_x", 1}}},
      {".5", {{kToken_Symbol, ".", 1}, {kToken_Unsigned, "5", 1}}},
      {"/* x", {{kToken_Symbol, "/", 1}, {kToken_Symbol, "*", 1}, {kToken_Ident, "x", 1}}},
      {"\"ab\"\"cd\"", {{kToken_Text, "\"ab\"\"cd\"", 1}}},
      {"\n\"a\nb\" c", {{kToken_Text, "\"a\nb\"", 2}, {kToken_Ident, "c", 3}}},
      {"a\r\n\r\nb", {{kToken_Ident, "a", 1}, {kToken_Ident, "b", 3}}},
      {std::string("a\0b", 3), {{kToken_Ident, "a", 1}}},  // a NUL byte ends the text
      {"x \"open", {{kToken_Ident, "x", 1}}},               // the text ends inside a string
      {"x 0x", {{kToken_Ident, "x", 1}}},
  };
  for (const Case& c : cases) {
    // Starting from E_FAIL proves that Lex stored a result. A text that stops inside a string or
    // right after 0x still ends with S_OK.
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Lex(c.text, &hr), c.tokens) << "text: " << c.text;
    EXPECT_EQ(hr, S_OK) << c.text;
  }
}

TEST_F(LexerTest, GetTokenDropsOnlyTheOuterQuotes) {
  Lexer lexer;
  const std::string text = "\"ab\"\"cd\" \"\"";
  ASSERT_EQ(lexer.Start("src", text.data(), text.data() + text.size()), S_OK);
  Token t;
  lexer.GetToken(t);
  EXPECT_STREQ(t.GetText(), "ab\"\"cd");
  EXPECT_EQ(t.GetType(), kToken_Text);
  ASSERT_EQ(lexer.Next(), S_OK);
  // An empty pair of quotes leaves no characters, and its type then reads kToken_None instead of
  // kToken_Text.
  lexer.GetToken(t);
  EXPECT_STREQ(t.GetText(), "");
  EXPECT_EQ(t.GetType(), kToken_None);
  EXPECT_TRUE(lexer.IsChar('"') == false);
}

TEST_F(LexerTest, Failures) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"a\n\n\xC3", "QebScript::Lexer::Next : *** FAILURE ***\n\t...Unexpected '' in 'src.txt' (3)\n"},
      {"\x01", "QebScript::Lexer::Next : *** FAILURE ***\n\t...Unexpected '' in 'src.txt' (1)\n"},
      {"0xg", "QebScript::Lexer::Next : *** FAILURE ***\n\t...Unexpected '0x' in 'src.txt' (1)\n"},
      {"5. ", "QebScript::Lexer::Next : *** FAILURE ***\n\t...Unexpected '5.' in 'src.txt' (1)\n"},
  };
  // The line is that of the bad byte: two newlines before 0xC3 give (3). The quotes show the part
  // of the token gathered so far, such as '5.', and are empty when there is none.
  for (const Case& c : cases) {
    HRESULT hr = S_OK;
    Lex(c.text, &hr);
    EXPECT_EQ(hr, E_FAIL) << c.text;
    EXPECT_EQ(Last(), c.message) << c.text;
  }
}

TEST_F(LexerTest, UnexpectedByteFailsAgainOnTheNextCall) {
  Lexer lexer;
  const std::string text = "\xC3 a";
  // Start fails on the first byte, and Next fails there again instead of moving on to the a.
  EXPECT_EQ(lexer.Start("src", text.data(), text.data() + text.size()), E_FAIL);
  EXPECT_EQ(lexer.Next(), E_FAIL);
}

TEST_F(LexerTest, LongTokensGrowTheBuffer) {
  const std::string name(100000, 'n');
  std::vector<Lexed> tokens = Lex(name + " = 1;");
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0].text.size(), 100000u);
}

}  // namespace
