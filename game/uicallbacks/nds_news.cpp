#include "game/uicallbacks/nds_news.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/input/UserMan.h"
#include "game/netplay/NewsMan.h"
#include "qeb/xbase/StandardWrappers.h"

namespace NDSInterface_news {

namespace {

constexpr uint16_t kContext_NewsArticle = 13039;
// The longest link handed on to be opened.
constexpr size_t kMaxLinkBytes = 2048;

// The article of the query's context, or null; the value id is the context.
const NewsArticle* ArticleOf(cNDS_Query* pQuery) {
  pQuery->m_ResultID = pQuery->m_ContextID;
  const NewsMan* pNews = NewsMan::GetInstance();
  const XID context = pQuery->m_ContextID;
  if (pNews == nullptr || context.GetType() != kContext_NewsArticle || context.GetIndex() == 0) return nullptr;
  return pNews->GetArticle(context.GetIndex() - 1u);
}

void Literal(cNDS_Query* pQuery, const std::string& strText) {
  pQuery->m_DisplayText = strText.c_str();
  pQuery->m_bDisplayTextLiteral = true;
}

// A text field: the article's text, or " ".
int TextField(cNDS_Query* pQuery, std::string NewsArticle::*pText, int iInvalid) {
  if (pQuery == nullptr) return 0;
  const NewsArticle* pArticle = ArticleOf(pQuery);
  Literal(pQuery, pArticle != nullptr ? pArticle->*pText : std::string(" "));
  return pArticle != nullptr ? 1 : iInvalid;
}

// A picture field: the blank texture, replaced by the named UI texture when
// there is one; the name is the field's text.
int PictureField(cNDS_Query* pQuery, std::string NewsArticle::*pName) {
  if (pQuery == nullptr) return 0;
  pQuery->SetBlankTexture();
  const NewsArticle* pArticle = ArticleOf(pQuery);
  if (pArticle == nullptr) {
    Literal(pQuery, " ");
    return 1;
  }
  const std::string& strName = pArticle->*pName;
  Literal(pQuery, strName);
  cRM_System* pResources = cRM_System::GetInstance();
  const cRM_Resource* pPicture =
      pResources != nullptr && !strName.empty() ? pResources->FindResource(strName.c_str(), cRM_System::kTypeTexture)
                                                : nullptr;
  if (pPicture != nullptr && pPicture->GetID().GetType() == cRM_System::kTypeTexture)
    pQuery->SetTexture(pPicture->GetID());
  return 1;
}

// A link the web service gave that may be handed on to be opened: an https
// address of at most 2,048 bytes, without spaces or control characters.
bool IsOpenableLink(const std::string& strLink) {
  if (strLink.size() > kMaxLinkBytes || strLink.compare(0, 8, "https://") != 0 || strLink.size() == 8) return false;
  for (const char c : strLink)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

int NDSPRIMER_NewsTitle(cNDS_Query* pQuery) { return TextField(pQuery, &NewsArticle::strTitle, 0); }

// The articles, (13039, i + 1) each.
int NDSPRIMER_NewsList(cNDS_Query* pQuery) {
  const NewsMan* pNews = NewsMan::GetInstance();
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || pNews == nullptr || !pQuery->m_pStore->CreateIDStore())
    return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  const uint32_t uArticles = std::min<uint32_t>(pNews->GetArticleCount(), 0xFFFEu);
  pList->Allocate(static_cast<int32_t>(uArticles + 1));
  for (uint32_t i = 0; i < uArticles; ++i) pList->Add(XID(kContext_NewsArticle, static_cast<uint16_t>(i + 1)));
  return pList->GetCount();
}

int NDSPRIMER_NewsImage1(cNDS_Query* pQuery) { return PictureField(pQuery, &NewsArticle::strImage1); }
int NDSPRIMER_NewsImage2(cNDS_Query* pQuery) { return PictureField(pQuery, &NewsArticle::strImage2); }
int NDSPRIMER_NewsBody1(cNDS_Query* pQuery) { return TextField(pQuery, &NewsArticle::strBody1, 1); }
int NDSPRIMER_NewsBody2(cNDS_Query* pQuery) { return TextField(pQuery, &NewsArticle::strBody2, 1); }
int NDSPRIMER_NewsPreviewImage(cNDS_Query* pQuery) { return PictureField(pQuery, &NewsArticle::strPreviewImage); }
int NDSPRIMER_NewsDate(cNDS_Query* pQuery) { return TextField(pQuery, &NewsArticle::strDate, 1); }

// The link; activating it asks the platform to open it ("CommunityPlaceReq")
// for the primary user. An article without one ("LINK") sends nothing, and
// only an https address of at most 2,048 bytes is handed on: another, or a
// link whose line the service sent too long to keep whole, is refused with
// a log line.
int NDSPRIMER_NewsLink(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const NewsArticle* pArticle = ArticleOf(pQuery);
  if (pArticle == nullptr) {
    Literal(pQuery, " ");
    return 1;
  }
  Literal(pQuery, pArticle->strLink);
  if (!NDS_IsUserAction(pQuery) || NewsMan::GetInstance() == nullptr || pArticle->strLink == "LINK") return 1;
  if (pArticle->bLinkCut || !IsOpenableLink(pArticle->strLink)) {
    QebPrintf("nds_news: the link of article %u is not opened: it is no https address of at most %zu bytes\n",
              static_cast<unsigned>(pArticle->uId), kMaxLinkBytes);
    return 1;
  }
  const uint64_t uGamer = UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamerCode();
  NewsMan::OpenCommunityUrl(uGamer, "CommunityPlaceReq", pArticle->strLink.c_str());
  return 1;
}

int NDSPRIMER_NewsLayout(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  if (const NewsArticle* pArticle = ArticleOf(pQuery))
    pQuery->m_Value = pArticle->iLayout;
  else
    Literal(pQuery, " ");
  return 1;
}

const NDS_PrimerRow kPrimers[10] = {
    {&NDSPRIMER_NewsTitle, kFieldNewsTitle},
    {&NDSPRIMER_NewsList, kFieldNewsList},
    {&NDSPRIMER_NewsImage1, kFieldNewsImage1},
    {&NDSPRIMER_NewsImage2, kFieldNewsImage2},
    {&NDSPRIMER_NewsBody1, kFieldNewsBody1},
    {&NDSPRIMER_NewsBody2, kFieldNewsBody2},
    {&NDSPRIMER_NewsPreviewImage, kFieldNewsPreviewImage},
    {&NDSPRIMER_NewsDate, kFieldNewsDate},
    {&NDSPRIMER_NewsLink, kFieldNewsLink},
    {&NDSPRIMER_NewsLayout, kFieldNewsLayout},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_news
