// The news service: the articles of the front end's news panel, in the
// player's language. At start the list holds the default articles of
// "bootScripts:/Scripts/DefaultArticles.txt"; once the player is logged in
// to the web service it asks for the news list ("ListNews") and then for
// the content of each listed article ("GetNewsArticle"), through NetServer.
// An article's content is a tagged-line markup (see ParseContent). The list
// is sorted newest first.
//
// An engine service with one instance, on the logic tick; no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/netplay/NetIdleService.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XChangeFlag.h"

inline constexpr GUID CLSID_NewsMan = {
    0x7A9ABD2A, 0x625C, 0x4CBC, {0x88, 0x12, 0x6E, 0xB0, 0x8E, 0xD7, 0x2D, 0x0D}};

// One article. A field that no markup line sets keeps its placeholder; the
// front end takes a link equal to "LINK" as no link. Its layout number is
// the article kind the front end's items tell apart (1 to 5).
struct NewsArticle {
  NewsArticle() = default;
  NewsArticle(int32_t iLayoutIn, std::string title) : iLayout(iLayoutIn), strTitle(std::move(title)) {}

  // Applies the markup of the content bytes, then sets the date.
  void ParseContent();
  // Reads "?id", "?language_id", "?updated_at", "?created_at" and "?title".
  void ReadHeader(const QebScript::Datum* pNode);

  bool bFetched = false;
  uint32_t uCreatedAt = 0;  // Unix seconds
  uint32_t uUpdatedAt = 0;
  uint32_t uId = 0;
  int32_t iLayout = 0;
  std::string strTitle = "TITLE";
  std::string strBody1 = "BODY1";
  std::string strBody2 = "BODY2";
  std::string strLink = "LINK";
  // The "[link]" line was longer than a line may be: what is kept of it is
  // not the address the service gave, and is never opened.
  bool bLinkCut = false;
  std::string strImage1 = "IMAGE1";
  std::string strImage2 = "IMAGE2";
  std::string strPreviewImage = "PREVIEWIMAGE";
  std::string strDate = "DATE";
  int32_t iLanguageId = -1;
  QebPtr<QebScript::Datum> Answer;  // the "GetNewsArticle" answer (shared by copies)
  std::vector<uint8_t> Content;     // the markup text
};

class NewsMan : public NetSingleService<NewsMan> {
  QEB_DECLARE_CLASS_RECORD(NewsMan, XServiceClass)

 public:
  using Article = NewsArticle;
  static constexpr size_t kMaxLine = 2047;
  static constexpr const char* kDefaultArticlesPath = "bootScripts:/Scripts/DefaultArticles.txt";

  NewsMan();

  // Starts afresh: the default articles of the current language, and the
  // news list wanted once more.
  virtual void Initialise();

  uint32_t GetArticleCount() const { return static_cast<uint32_t>(m_Articles.size()); }
  // Article i, null past the list.
  const Article* GetArticle(uint32_t uIndex) const {
    return uIndex < m_Articles.size() ? &m_Articles[uIndex] : nullptr;
  }
  // Replaces the article list and raises the news-changed flag.
  void SetArticles(std::vector<Article> articles);
  // The news-changed flag: true while raised, then acknowledged; the next
  // update clears it.
  bool HasNewsChanged() { return m_NewsChanged.Acknowledge(); }
  bool AckNewsChanged() { return HasNewsChanged(); }
  const std::string& GetLanguageCode() const { return m_strLanguage; }
  // The language code of a game language setting ("en" after an assertion
  // for one the news has none of).
  static const char* LanguageCode(int32_t iLanguage);
  // Opens the store overlay's browser on the URL: the page (the front end's
  // "CommunityPlaceReq") goes through the game's portal.
  static void OpenCommunityUrl(uint64_t uGamerCode, const char* pszPageName, const char* pszUrl);

  float LogicalUpdate(float fTime) override;

 private:
  void SetLanguage();
  void LoadDefaultArticles();
  void RequestList();
  void RequestArticle(Article& article);
  void Sort();

  std::vector<Article> m_Articles;
  std::string m_strLanguage = "en";
  uint64_t m_uGamerKey = 0;
  bool m_bListWanted = false;
  bool m_bListAsked = false;  // the wanted list's request has gone out (and is logged)
  XChangeFlag m_NewsChanged;
  QebPtr<QebScript::Datum> m_ListAnswer;
};
