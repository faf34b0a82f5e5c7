// Text output of the math types into the engine's text streams.
#include <gtest/gtest.h>

#include <string>

#include "qeb/xbase/XString.h"
#include "qeb/xbase/XStringStream.h"
#include "qeb/xbase/XTextStream.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xmath/XVector4.h"

namespace {

// Each stage holds a pointer to the one before it, and members are built in declaration order, so
// out, sink and text must stay in this order. Every test gets a fresh fixture, with an empty
// string and default stream settings.
struct TextFixture : ::testing::Test {
  XString out;
  XStringStream sink{&out};
  XTextStream text{&sink};
};

TEST_F(TextFixture, Vectors) {
  text << XVector3f{1, 2, 3};
  EXPECT_STREQ(out.c_str(), "(1.000000,2.000000,3.000000)");
  out = "";
  // The string is emptied and the sink pointed at it again, so the next comparison covers only
  // what is written from here.
  sink.SetTarget(&out);
  text << XVector3s{-1, 0, 7} << XVector2f{0.5f, -1} << XVector4f{1, 2, 3, 4};
  EXPECT_STREQ(out.c_str(), "(-1,0,7)(0.500000,-1.000000)(1.000000,2.000000,3.000000,4.000000)");
}

TEST_F(TextFixture, VectorsIgnoreTheStreamLayout) {
  // Width 12 and precision 2 would change ordinary number output; the vector still comes out
  // unpadded with six decimals.
  text.SetWidth(12);
  text.SetPrecision(2);
  text << XVector2f{1, 2};
  EXPECT_STREQ(out.c_str(), "(1.000000,2.000000)");
}

TEST_F(TextFixture, OneComponentValuesUseTheStreamsFloatOutput) {
  text.SetPrecision(2);
  text << XCoord1f{0.5f} << " " << XColor1f{0.25f};
  EXPECT_STREQ(out.c_str(), "0.50 0.25");
}

TEST_F(TextFixture, Matrix43fPlainAndHtml) {
  XMatrix43f m;
  m.SetTranslation(1, 2, 3);
  text.SetPrecision(1);
  text << m;
  // Each number has a space before it, the first one included; the nine rotation values come row
  // by row, then the translation.
  EXPECT_STREQ(out.c_str(), " 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 1.0 2.0 3.0");
  out = "";
  sink.SetTarget(&out);
  // The second argument asks for the table directly, with the stream's own HTML switch still off.
  m.WriteText(text, true);
  const std::string html = out.c_str();
  // rfind with position 0 returns 0 only when the text starts with this prefix.
  EXPECT_EQ(html.rfind("<TABLE CLASS='instancelist' CELLPADDING=3 CELLSPACING=1>\n<COLGROUP align=right>"
                       "<COLGROUP align=right><COLGROUP align=right><COLGROUP align=right>"
                       "<TR class=instancelist_a><TD>1.0</TD><TD>0.0</TD><TD>0.0</TD></TR>"
                       "<TR class=instancelist_b>",
                       0),
            0u);
  // Row classes alternate a, b, a, b, so the translation, as fourth row, carries b.
  EXPECT_NE(html.find("<TR class=instancelist_b><TD>1.0</TD><TD>2.0</TD><TD>3.0</TD></TR></TABLE>\n"),
            std::string::npos);
}

// The stream's HTML switch picks the table form for the operator, and only
// for the matrix: other values and plain text are written as usual.
TEST_F(TextFixture, Matrix43fOperatorFollowsTheStreamsHtmlSwitch) {
  XMatrix43f m;
  m.SetTranslation(-1.5f, 2, 3);
  text.SetPrecision(1);
  ASSERT_FALSE(text.IsHtml());
  text.SetHtml(true);
  text << m << "|" << XVector2f{1, 2};
  EXPECT_STREQ(out.c_str(),
               "<TABLE CLASS='instancelist' CELLPADDING=3 CELLSPACING=1>\n"
               "<COLGROUP align=right><COLGROUP align=right><COLGROUP align=right><COLGROUP align=right>"
               "<TR class=instancelist_a><TD>1.0</TD><TD>0.0</TD><TD>0.0</TD></TR>"
               "<TR class=instancelist_b><TD>0.0</TD><TD>1.0</TD><TD>0.0</TD></TR>"
               "<TR class=instancelist_a><TD>0.0</TD><TD>0.0</TD><TD>1.0</TD></TR>"
               "<TR class=instancelist_b><TD>-1.5</TD><TD>2.0</TD><TD>3.0</TD></TR>"
               "</TABLE>\n|(1.000000,2.000000)");

  out = "";
  sink.SetTarget(&out);
  text.SetHtml(false);
  text << m;
  EXPECT_STREQ(out.c_str(), " 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 -1.5 2.0 3.0");
}

}  // namespace
