// The news service: the markup of an article, the default articles and the
// news list and articles of the fake web service.
#include "game/netplay/NewsMan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "game/netplay/NetServer.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/FakeWebClient.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ScopedBootScripts.h"

namespace {

// Runs markup through the real parser and returns the finished article by value. The creation time
// is set before ParseContent because strDate is worked out from it there.
NewsArticle Parsed(const std::string& markup, uint32_t uCreatedAt = 0) {
  NewsArticle article;
  article.uCreatedAt = uCreatedAt;
  article.Content.assign(markup.begin(), markup.end());
  article.ParseContent();
  return article;
}

// The zone of the calendar dates, UTC while it lives.
class ScopedUtc {
 public:
  ScopedUtc() {
    // The value is copied because the setenv below may invalidate the pointer getenv returned.
    // m_bHad keeps an unset TZ apart from one set to an empty text.
    if (const char* psz = std::getenv("TZ")) m_Old = psz, m_bHad = true;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~ScopedUtc() {
    if (m_bHad)
      setenv("TZ", m_Old.c_str(), 1);
    else
      unsetenv("TZ");
    // Makes the C library read TZ again; without it, later local times could still be computed in
    // UTC although the variable is back.
    tzset();
  }

 private:
  std::string m_Old;
  bool m_bHad = false;
};

}  // namespace

TEST(NewsArticleTest, Markup) {
  struct Case {
    const char* pszMarkup;
    std::string NewsArticle::*pField;
    const char* pszValue;
  };
  // Each row names the field to compare through a member pointer. A field the markup does not fill
  // keeps its placeholder, such as TITLE or LINK, which is how an ignored line shows. A doubled
  // backslash here is one backslash in the markup, so the parser sees a two-character escape, not
  // a line break.
  const Case cases[] = {
      {"   [title]Hello", &NewsArticle::strTitle, "Hello"},
      {"[title] Hello  \t", &NewsArticle::strTitle, " Hello"},  // a space after the tag stays
      {"#[title]Hello", &NewsArticle::strTitle, "TITLE"},
      {"x[title]Hello", &NewsArticle::strTitle, "TITLE"},  // not begun with "["
      {"[body1]one\\ntwo", &NewsArticle::strBody1, "one\ntwo"},
      {"[body2]a\\n\\nb\\", &NewsArticle::strBody2, "a\n\nb\\"},
      {"[link]http://x/\\n", &NewsArticle::strLink, "http://x/\\n"},  // only bodies break lines
      {"[title]A\r\n[image1]i1\r[image2]i2\n\n[previewimage]p", &NewsArticle::strImage2, "i2"},
      {"[title]A\r\n[image1]i1\r[image2]i2\n\n[previewimage]p", &NewsArticle::strPreviewImage, "p"},
      {"[body1][title]both", &NewsArticle::strBody1, "[title]both"},  // the first tag of the list decides
      {"[other]x", &NewsArticle::strTitle, "TITLE"},
      {"", &NewsArticle::strLink, "LINK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszMarkup);
    EXPECT_EQ(Parsed(c.pszMarkup).*c.pField, c.pszValue);
  }
  EXPECT_EQ(Parsed("[layout]3\n[title]T").iLayout, 3);
  EXPECT_EQ(Parsed("[layout]junk").iLayout, 0);

  // A line holds at most 2047 characters; the rest of it goes.
  const std::string longTitle(3000, 'x');
  const NewsArticle cut = Parsed("[title]" + longTitle + "\n[link]L");
  // The tag counts toward the limit: of 2047 characters, the 7 of [title] leave 2040 for the text.
  // The link after it is still read, so the cut drops only the rest of its own line.
  EXPECT_EQ(cut.strTitle.size(), NewsMan::kMaxLine - 7);
  EXPECT_EQ(cut.strLink, "L");
  EXPECT_FALSE(cut.bLinkCut);
  // A link cut short is marked, so that the address it no longer is never
  // opens; a later whole link line takes its place, unmarked.
  const std::string longLink = "https://example.com/" + std::string(2100, 'a');
  // The address is 20 + 2100 = 2120 characters, so even without its 6-character tag it does not
  // fit on a line.
  const NewsArticle cutLink = Parsed("[link]" + longLink);
  EXPECT_EQ(cutLink.strLink, longLink.substr(0, NewsMan::kMaxLine - 6));
  EXPECT_TRUE(cutLink.bLinkCut);
  // The longest link that fits: tag and text fill the line exactly, nothing is dropped and no mark
  // is set.
  EXPECT_FALSE(Parsed("[link]" + longLink.substr(0, NewsMan::kMaxLine - 6)).bLinkCut);
  EXPECT_FALSE(Parsed("[link]" + longLink + "\n[link]https://example.com/").bLinkCut);
}

TEST(NewsArticleTest, TheDateIsTheLocalCalendarDayOfCreation) {
  ScopedUtc utc;
  EXPECT_EQ(Parsed("", 0).strDate, " ");
  EXPECT_EQ(Parsed("", 999).strDate, " ");
  // This instant is midnight UTC and the next one is a second earlier, so the pair lies on both
  // sides of a day change. In another zone both could fall on the same day, hence ScopedUtc.
  EXPECT_EQ(Parsed("", 1420070400).strDate, "01-01-2015");
  EXPECT_EQ(Parsed("", 1420070399).strDate, "31-12-2014");
}

TEST(NewsManTest, LanguagesAndTheDefaultArticles) {
  QebAssertCapture asserts;
  EXPECT_STREQ(NewsMan::LanguageCode(4), "de");
  EXPECT_STREQ(NewsMan::LanguageCode(10), "pt");
  // Checked before the unknown code is tried, so the report seen afterwards can only come from
  // code 2, which falls back to "en".
  EXPECT_FALSE(asserts.HasExpression("Unknown language set"));
  EXPECT_STREQ(NewsMan::LanguageCode(2), "en");  // Czech
  EXPECT_TRUE(asserts.HasExpression("Unknown language set"));

  test_support::ScopedBootScripts scripts;
  QebPtr<NewsMan> pNews = new NewsMan;
  EXPECT_EQ(pNews->GetLanguageCode(), "en");
  ASSERT_EQ(pNews->GetArticleCount(), 2u);
  const NewsArticle* pFirst = pNews->GetArticle(0);
  EXPECT_TRUE(pFirst->bFetched);
  EXPECT_EQ(pFirst->uId, 1u);
  EXPECT_EQ(pFirst->iLayout, 1);
  EXPECT_EQ(pFirst->strTitle, "Welcome to Zarns");
  EXPECT_NE(pFirst->strBody1.find('\n'), std::string::npos);
  EXPECT_EQ(pFirst->strLink, "LINK");
  EXPECT_GE(pFirst->uCreatedAt, pNews->GetArticle(1)->uCreatedAt);  // newest first
  // Without a logged-in gamer nothing is asked.
  for (int i = 0; i < 3; ++i) pNews->LogicalUpdate(0.0f);
  EXPECT_EQ(pNews->GetArticleCount(), 2u);
  EXPECT_FALSE(pNews->HasNewsChanged());
}

TEST(NewsManTest, ServerArticlesJoinTheDefaultsAndAreFetchedEach) {
  test_support::ScopedBootScripts scripts;
  FakeWebService service;
  service.SetTicketCheck([](const std::string&, const std::string&) { return true; });
  // Each entry is id, creation time, list title and markup. The escape in the seventh's markup has
  // to reach the parser as a real line break: left as two characters it would stay in the title,
  // and "Hi" would never become the body.
  service.SetNews("en", {{7, 1900000000, "Seventh", "[title]Seven\\n[body1]Hi"},
                         {8, 1000, "Eighth", "[layout]4"},
                         {9, 1800000000, "Ninth", "[link]http://n/"}});
  FakeWebClient client(service);
  QebPtr<NetServer> pServer = new NetServer;
  QebPtr<NewsMan> pNews = new NewsMan;
  pServer->SetGamer(1001, 77);
  bool bChanged = false;
  // A bounded wait: at most 2000 rounds with a 1 ms sleep, left as soon as all five articles are
  // fetched. If that never happens the loop runs out and the checks below fail instead of the test
  // hanging.
  for (int i = 0; i < 2000; ++i) {
    client.Update();
    pNews->LogicalUpdate(0.0f);
    // Collected in every round, since a change may be reported by one update and be gone by the
    // next.
    bChanged = bChanged || pNews->HasNewsChanged();
    bool bAll = pNews->GetArticleCount() == 5;
    for (uint32_t u = 0; u < pNews->GetArticleCount(); ++u) bAll = bAll && pNews->GetArticle(u)->bFetched;
    if (bAll) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(bChanged);
  ASSERT_EQ(pNews->GetArticleCount(), 5u);
  // Newest first: 7 (1900000000) and 9 (1800000000) come before the two defaults, and 8 (1000)
  // comes after them.
  const uint32_t auOrder[] = {7, 9, 1, 2, 8};
  for (uint32_t u = 0; u < 5; ++u) {
    const NewsArticle* pArticle = pNews->GetArticle(u);
    EXPECT_EQ(pArticle->uId, auOrder[u]);
    EXPECT_TRUE(pArticle->bFetched) << pArticle->uId;
  }
  EXPECT_EQ(pNews->GetArticle(0)->strTitle, "Seven");
  EXPECT_EQ(pNews->GetArticle(0)->strBody1, "Hi");
  EXPECT_EQ(pNews->GetArticle(1)->strTitle, "Ninth");  // the list's title, no markup for it
  EXPECT_EQ(pNews->GetArticle(1)->strLink, "http://n/");
  EXPECT_EQ(pNews->GetArticle(4)->iLayout, 4);
  const std::string base = std::string(FakeWebService::kGamePath) + FakeWebService::kBasePath;
  EXPECT_EQ(service.Find("GET", base + "news?language=en").size(), 1u);
  for (const char* psz : {"news/7", "news/8", "news/9"}) EXPECT_EQ(service.Find("GET", base + psz).size(), 1u) << psz;
  EXPECT_TRUE(service.Find("GET", base + "news/1").empty());  // defaults are not asked for

  // A list asked for once: later updates send nothing more.
  const size_t uSent = service.GetRequests().size();
  for (int i = 0; i < 10; ++i) {
    client.Update();
    pNews->LogicalUpdate(0.0f);
  }
  EXPECT_EQ(service.GetRequests().size(), uSent);
}

TEST(NewsManTest, AFailedListKeepsTheDefaultsAndAFailedArticleItsPlaceholders) {
  test_support::ScopedBootScripts scripts;
  FakeWebService service;
  service.SetTicketCheck([](const std::string&, const std::string&) { return true; });
  const std::string base = std::string(FakeWebService::kGamePath) + FakeWebService::kBasePath;
  service.Push("GET", base + "news?", 500, "{}");
  FakeWebClient client(service);
  QebPtr<NetServer> pServer = new NetServer;
  QebPtr<NewsMan> pNews = new NewsMan;
  pServer->SetGamer(1001, 77);
  // Runs a fixed number of rounds because the expected outcome is that nothing changes; a repeated
  // request would have time to show up in the count below.
  for (int i = 0; i < 300; ++i) {
    client.Update();
    pNews->LogicalUpdate(0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(pNews->GetArticleCount(), 2u);
  EXPECT_EQ(service.Find("GET", base + "news?").size(), 1u);  // not asked again

  // An article the service does not have: fetched, with its placeholders.
  service.SetNews("en", {{40, 5000, "Forty", "[title]x"}});
  // Starts the manager over, which makes it ask for the list again after the failure above.
  pNews->Initialise();
  service.Push("GET", base + "news/40", 404, "{}");
  // The count is tested first, so index 2 is read only once a third article exists. Article 40
  // lands there because its time, 5000, is older than the defaults'.
  for (int i = 0; i < 2000 && (pNews->GetArticleCount() < 3 || !pNews->GetArticle(2)->bFetched); ++i) {
    client.Update();
    pNews->LogicalUpdate(0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(pNews->GetArticleCount(), 3u);
  const NewsArticle* pForty = pNews->GetArticle(2);
  EXPECT_EQ(pForty->uId, 40u);
  EXPECT_TRUE(pForty->bFetched);
  // The title comes from the list entry; had the markup been parsed, it would be "x".
  EXPECT_EQ(pForty->strTitle, "Forty");
  EXPECT_EQ(pForty->strBody1, "BODY1");
}
