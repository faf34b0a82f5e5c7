// The news fields over the news service's articles: the list, each
// article's texts, pictures, date and layout, and its link, whose
// activation hands only an https address of at most 2,048 bytes on to be
// opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cRM_System.h"
#include "game/netplay/NewsMan.h"
#include "game/uicallbacks/nds_news.h"
#include "tests/game/uicallbacks/TeamFieldsTestSupport.h"

namespace nds_news_test {

using namespace NDSInterface_news;

constexpr uint16_t kArticle = 13039;

class NdsNewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    teamfieldstest::StartUIResources();
    m_Blank = teamfieldstest::MakeResource(cNDS_Query::kTextureType, cNDS_Query::kBlankTextureIndex, "Blank");
    m_Picture = teamfieldstest::MakeResource(cNDS_Query::kTextureType, 310, "NewsPicture");
    m_pNews = new NewsMan;
  }
  void TearDown() override {
    m_pNews = nullptr;
    cRM_System::GetInstance()->DestroyAllResources();
  }
  static NewsArticle Article(int32_t iLayout, const char* pszTitle, const char* pszLink) {
    NewsArticle article(iLayout, pszTitle);
    article.uId = static_cast<uint32_t>(iLayout);
    article.strBody1 = "First body";
    article.strImage1 = "NewsPicture";
    article.strImage2 = "UnknownPicture";
    article.strDate = "05-03-26";
    if (pszLink != nullptr) article.strLink = pszLink;
    return article;
  }
  struct Shown {
    int iAnswer = 0;
    std::string strText;
    int32_t iValue = -99;
    XID texture, result;
  };
  static Shown Prime(int (*pfn)(cNDS_Query*), XID context, bool bAction = false) {
    cNDS_Query query;
    query.m_ContextID = context;
    query.m_Value = -99;
    if (bAction) query.m_Flags |= cNDS_Query::NDSQUERY_USER_ACTION;
    Shown s;
    s.iAnswer = pfn(&query);
    s.strText = query.m_DisplayText.c_str();
    s.iValue = query.m_Value;
    s.texture = query.m_TextureID;
    s.result = query.m_ResultID;
    return s;
  }
  QebPtr<NewsMan> m_pNews;
  XID m_Blank, m_Picture;
};

TEST_F(NdsNewsTest, TheListAndEachArticlesTextsPicturesDateAndLayout) {
  m_pNews->SetArticles({});
  const teamfieldstest::ListResult empty = teamfieldstest::RunList(&NDSPRIMER_NewsList);
  EXPECT_EQ(empty.iAnswer, 0);
  EXPECT_EQ(empty.iAllocated, 1);

  m_pNews->SetArticles({Article(2, "Second", nullptr), Article(3, "Third", nullptr)});
  const teamfieldstest::ListResult list = teamfieldstest::RunList(&NDSPRIMER_NewsList);
  EXPECT_EQ(list.iAnswer, 2);
  EXPECT_EQ(list.ids, (std::vector<XID>{XID(kArticle, 1), XID(kArticle, 2)}));

  const Shown title = Prime(&NDSPRIMER_NewsTitle, XID(kArticle, 2));
  EXPECT_EQ(title.iAnswer, 1);
  EXPECT_EQ(title.strText, "Third");
  EXPECT_EQ(title.result, XID(kArticle, 2));
  EXPECT_EQ(Prime(&NDSPRIMER_NewsBody1, XID(kArticle, 1)).strText, "First body");
  EXPECT_EQ(Prime(&NDSPRIMER_NewsBody2, XID(kArticle, 1)).strText, "BODY2");  // never set by the markup
  EXPECT_EQ(Prime(&NDSPRIMER_NewsDate, XID(kArticle, 1)).strText, "05-03-26");
  EXPECT_EQ(Prime(&NDSPRIMER_NewsLayout, XID(kArticle, 2)).iValue, 3);
  const Shown known = Prime(&NDSPRIMER_NewsImage1, XID(kArticle, 1));
  EXPECT_EQ(known.texture, m_Picture);
  EXPECT_EQ(known.strText, "NewsPicture");
  // A picture the resources do not know: the blank texture, its name shown.
  const Shown unknown = Prime(&NDSPRIMER_NewsImage2, XID(kArticle, 1));
  EXPECT_EQ(unknown.texture, m_Blank);
  EXPECT_EQ(unknown.strText, "UnknownPicture");
  EXPECT_EQ(Prime(&NDSPRIMER_NewsPreviewImage, XID(kArticle, 1)).texture, m_Blank);

  // Not an article: " ", and only the title answers 0.
  for (const XID other : {XID(kArticle, 0), XID(kArticle, 3), XID(13033, 1)}) {
    for (int (*pfn)(cNDS_Query*) :
         {&NDSPRIMER_NewsImage1, &NDSPRIMER_NewsImage2, &NDSPRIMER_NewsBody1, &NDSPRIMER_NewsBody2,
          &NDSPRIMER_NewsPreviewImage, &NDSPRIMER_NewsDate, &NDSPRIMER_NewsLink, &NDSPRIMER_NewsLayout}) {
      const Shown s = Prime(pfn, other);
      EXPECT_EQ(s.iAnswer, 1);
      EXPECT_EQ(s.strText, " ");
    }
    const Shown s = Prime(&NDSPRIMER_NewsTitle, other);
    EXPECT_EQ(s.iAnswer, 0);
    EXPECT_EQ(s.strText, " ");
  }
}

// The link shows as it is; activating one hands on only an https address
// of at most 2,048 bytes without spaces or control characters, and an
// article without a link ("LINK") sends nothing and says nothing.
TEST_F(NdsNewsTest, OnlyAnHttpsLinkOfAtMost2048BytesIsHandedOnToBeOpened) {
  const std::string strLong = "https://example.com/" + std::string(2048 - 20, 'a');
  const struct {
    std::string strLink;
    bool bRefused;
  } kCases[] = {{"LINK", false},
                {"https://example.com/news/1", false},
                {strLong, false},
                {strLong + "a", true},
                {"http://example.com/news/1", true},
                {"file:///etc/passwd", true},
                {"https://", true},
                {"https://example.com/a b", true},
                {"https://example.com/\n--x", true},
                {"HTTPS://example.com/", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.strLink.substr(0, 40));
    m_pNews->SetArticles({Article(1, "One", c.strLink.c_str())});
    EXPECT_EQ(Prime(&NDSPRIMER_NewsLink, XID(kArticle, 1)).strText, c.strLink);
    testing::internal::CaptureStdout();
    const Shown activated = Prime(&NDSPRIMER_NewsLink, XID(kArticle, 1), true);
    const std::string strOut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(activated.iAnswer, 1);
    EXPECT_EQ(strOut.find("nds_news: the link of article 1 is not opened") != std::string::npos, c.bRefused)
        << strOut;
    EXPECT_EQ(strOut.find(c.strLink == "LINK" ? "LINK" : c.strLink), std::string::npos) << "the link is not logged";
  }
  // What is left of a link cut short is no address the service gave.
  NewsArticle cut = Article(1, "One", "https://example.com/news/1");
  cut.bLinkCut = true;
  m_pNews->SetArticles({cut});
  testing::internal::CaptureStdout();
  EXPECT_EQ(Prime(&NDSPRIMER_NewsLink, XID(kArticle, 1), true).iAnswer, 1);
  const std::string strOut = testing::internal::GetCapturedStdout();
  EXPECT_NE(strOut.find("nds_news: the link of article 1 is not opened"), std::string::npos) << strOut;
}

}  // namespace nds_news_test
