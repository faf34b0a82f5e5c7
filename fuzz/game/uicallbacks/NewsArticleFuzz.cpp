// The news screen's fields over articles as the web service sends them: the
// first byte gives the number of articles (0 to 7); each article is a
// creation time (four bytes), a length (two bytes) and that much markup,
// read as the news service reads it. Every field of every article, and of
// the positions around the list, is primed, shown and activated. The list
// holds each article once; a field shows its article's own text as it
// stands (a text is never read as a format); a position off the list shows
// " "; only the title field answers 0 for it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVUZ_Filter.h"
#include "fuzz/support/FuzzByteReader.h"
#include "game/netplay/NewsMan.h"
#include "game/uicallbacks/nds_news.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

constexpr uint16_t kNewsArticleContext = 13039;

NewsMan& TheNews() {
  static NewsMan* s_pNews = [] {
    cRM_System* pResources = cRM_System::GetInstance();
    pResources->DestroyAllResources();
    pResources->Reset();
    if (!pResources->Initialise(nullptr, 2, false)) std::abort();
    // The service holds itself for the run: the fields find it as the
    // program's own.
    NewsMan* pNews = new NewsMan;
    pNews->AddRef();
    return pNews;
  }();
  return *s_pNews;
}

struct NewsShown {
  int iAnswer = 0;
  std::string strText;
};

NewsShown PrimeNewsField(int (*pfn)(cNDS_Query*), XID context, bool bAction) {
  cNDS_Query query;
  query.m_ContextID = context;
  if (bAction) query.m_Flags |= cNDS_Query::NDSQUERY_USER_ACTION;
  NewsShown shown;
  shown.iAnswer = pfn(&query);
  shown.strText = query.m_DisplayText.c_str();
  return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > (1u << 16)) return 0;
  QebAssertCapture capture;  // an unknown picture or language is reported, not fatal
  NewsMan& news = TheNews();
  fuzzsupport::ByteReader in{pData, uSize};
  std::vector<NewsArticle> articles(in.Read<uint8_t>() % 8);
  for (NewsArticle& article : articles) {
    article.uCreatedAt = in.Read<uint32_t>();
    const size_t uLength = std::min<size_t>(in.Read<uint16_t>(), in.n);
    article.Content.assign(in.p, in.p + uLength);
    in.p += uLength;
    in.n -= uLength;
    article.ParseContent();
  }
  const std::vector<NewsArticle> kept = articles;
  news.SetArticles(articles);

  // The list: each article once, in order.
  cNDS_Store store;
  cNDS_Query listQuery;
  listQuery.m_pStore = &store;
  const int iListed = NDSInterface_news::NDSPRIMER_NewsList(&listQuery);
  const cVUZ_Filter* pList = store.GetIDList();
  if (pList == nullptr || iListed != static_cast<int>(kept.size()) || pList->GetCount() != iListed)
    std::abort();
  for (int32_t i = 0; i < pList->GetCount(); ++i)
    if (pList->GetAt(i) != XID(kNewsArticleContext, static_cast<uint16_t>(i + 1))) std::abort();

  // Each field of each article, and of the positions just off the list.
  const struct {
    int (*pfn)(cNDS_Query*);
    std::string NewsArticle::*pText;  // null: the field shows no text of the article
  } kFields[] = {{&NDSInterface_news::NDSPRIMER_NewsTitle, &NewsArticle::strTitle},
                 {&NDSInterface_news::NDSPRIMER_NewsBody1, &NewsArticle::strBody1},
                 {&NDSInterface_news::NDSPRIMER_NewsBody2, &NewsArticle::strBody2},
                 {&NDSInterface_news::NDSPRIMER_NewsDate, &NewsArticle::strDate},
                 {&NDSInterface_news::NDSPRIMER_NewsLink, &NewsArticle::strLink},
                 {&NDSInterface_news::NDSPRIMER_NewsImage1, &NewsArticle::strImage1},
                 {&NDSInterface_news::NDSPRIMER_NewsImage2, &NewsArticle::strImage2},
                 {&NDSInterface_news::NDSPRIMER_NewsPreviewImage, &NewsArticle::strPreviewImage},
                 {&NDSInterface_news::NDSPRIMER_NewsLayout, nullptr}};
  for (uint16_t uIndex = 0; uIndex <= kept.size() + 1; ++uIndex) {
    const bool bOnList = uIndex >= 1 && uIndex <= kept.size();
    for (const auto& field : kFields) {
      for (const bool bAction : {false, true}) {
        const NewsShown shown = PrimeNewsField(field.pfn, XID(kNewsArticleContext, uIndex), bAction);
        const int iExpected = !bOnList && field.pfn == &NDSInterface_news::NDSPRIMER_NewsTitle ? 0 : 1;
        if (shown.iAnswer != iExpected) std::abort();
        if (!bOnList && field.pText != nullptr && shown.strText != " ") std::abort();
        // A text shows up to a zero byte, as any text the fields show.
        const std::string* pText =
            bOnList && field.pText != nullptr ? &(kept[uIndex - 1u].*field.pText) : nullptr;
        if (pText != nullptr && shown.strText != pText->substr(0, pText->find('\0'))) std::abort();
      }
    }
  }
  // Another context is no article.
  if (PrimeNewsField(&NDSInterface_news::NDSPRIMER_NewsTitle, XID(kNewsArticleContext + 1, 1), true)
          .iAnswer != 0)
    std::abort();
  return 0;
}
