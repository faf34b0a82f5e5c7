// The news service: the maker's news articles, read from the web service.
// None are fetched in this build: the article list stays empty.
//
// An engine service that the game flow creates at boot; it polls every
// logic tick and has nothing to do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/netplay/NetIdleService.h"
#include "qeb/xbase/XChangeFlag.h"

inline constexpr GUID CLSID_NewsMan = {
    0x7A9ABD2A, 0x625C, 0x4CBC, {0x88, 0x12, 0x6E, 0xB0, 0x8E, 0xD7, 0x2D, 0x0D}};

class NewsMan : public NetSingleService<NewsMan> {
  QEB_DECLARE_CLASS_RECORD(NewsMan, XServiceClass)

 public:
  NewsMan();

  // One article; its layout number is the article kind the front end's
  // items tell apart (1 to 5).
  struct Article {
    int32_t iLayout = 0;
    std::string strTitle;
  };
  uint32_t GetArticleCount() const { return static_cast<uint32_t>(m_Articles.size()); }
  // Article i, null past the list.
  const Article* GetArticle(uint32_t uIndex) const {
    return uIndex < m_Articles.size() ? &m_Articles[uIndex] : nullptr;
  }
  // Replaces the article list and raises the news-changed flag.
  void SetArticles(std::vector<Article> articles);
  // The news-changed flag: true while raised, then acknowledged; the next
  // update clears it.
  bool AckNewsChanged() { return m_NewsChanged.Acknowledge(); }
  float LogicalUpdate(float fTime) override;

 private:
  std::vector<Article> m_Articles;
  XChangeFlag m_NewsChanged;
};
