/*
 * Fills a list of articles first from a local script file and then from the web service, and turns
 * each article's markup into display fields. LogicalUpdate drives the requests: it waits for a
 * gamer key, repeats the list request every tick until it is no longer pending, then does the same
 * for each article not yet fetched. Both sources pass through ReadHeader before ParseContent,
 * because the date text is made from the creation time in the header. A request that fails counts
 * as finished, so the articles already held stay as they are.
 */
#include "game/netplay/NewsMan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "game/app/GameApp.h"
#include "game/netplay/NetServer.h"
#include "game/netplay/Platform.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_NewsManInfo = {"NewsMan", 0, sizeof(NewsMan), &CLSID_NewsMan, &g_GameUnit, 0,
                                           0,         0, nullptr,         nullptr};
XServiceClass NewsMan::c_class(&s_NewsManInfo, &Service::c_class, &QebCreateTracked<NewsMan>,
                               kCategoryService, nullptr);

namespace {

void ReportNewsManCheck(int32_t iLine, const char* pszExpression) { QebAssertFailed("NewsMan", iLine, pszExpression); }

// Decides which bytes may open a line. Spaces, quotes and every byte from 0x80 up are refused, so
// a UTF-8 byte order mark before the first tag is skipped.
bool IsLineStart(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '\t':
    case '#':
    case '.':
    case '/':
    case ':':
    case '<':
    case '>':
    case '[':
    case '\\':
    case ']':
      return true;
    default:
      return false;
  }
}

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Every two-character "\n" becomes a line break.
std::string WithLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The bound check keeps a lone backslash at the end of the text as it is. There is no escape
    // for the pair: two backslashes and an n give one backslash and a line break.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Sets at most one field from one line. After trimming, "  [title]Big News  " puts "Big News" in
// strTitle; blanks right after the bracket stay in the value. Lines that do not begin with a
// bracket, and tags missing from the table, change nothing.
void ApplyLine(std::string line, bool bCut, NewsArticle& article) {
  size_t uFirst = 0, uEnd = line.size();
  while (uFirst < uEnd && IsTrimmed(line[uFirst])) ++uFirst;
  while (uEnd > uFirst && IsTrimmed(line[uEnd - 1])) --uEnd;
  line = line.substr(uFirst, uEnd - uFirst);
  if (line.empty() || line[0] == '#' || line[0] != '[') return;
  const size_t uClose = line.find(']');
  const std::string value = uClose == std::string::npos ? std::string() : line.substr(uClose + 1);
  static const struct {
    const char* pszTag;
    std::string NewsArticle::*pField;
  } kTags[] = {{"[body1]", &NewsArticle::strBody1}, {"[body2]", &NewsArticle::strBody2},
               {"[title]", &NewsArticle::strTitle}, {"[image1]", &NewsArticle::strImage1},
               {"[image2]", &NewsArticle::strImage2}, {"[link]", &NewsArticle::strLink},
               {"[previewimage]", &NewsArticle::strPreviewImage}, {"[layout]", nullptr}};
  for (const auto& tag : kTags) {
    if (line.find(tag.pszTag) == std::string::npos) continue;
    // The null member pointer marks the one numeric tag; atoi gives 0 when the value does not
    // start with a number.
    if (tag.pField == nullptr) {
      article.iLayout = std::atoi(value.c_str());
    } else if (tag.pField == &NewsArticle::strBody1 || tag.pField == &NewsArticle::strBody2) {
      article.*tag.pField = WithLineBreaks(value);
    } else {
      article.*tag.pField = value;
      // Only a link needs the cut mark: a shortened text can still be shown, but a shortened
      // address leads elsewhere.
      if (tag.pField == &NewsArticle::strLink) article.bLinkCut = bCut;
    }
    return;
  }
}

}  // namespace

// Each pass takes one line and the run of line ends after it, so blank lines and CR LF pairs need
// no case of their own. uCreatedAt must be set before the call.
void NewsArticle::ParseContent() {
  const size_t uSize = Content.size();
  size_t i = 0;
  while (i < uSize) {
    // Characters that cannot start a line are skipped before it.
    while (i < uSize && !IsLineStart(Content[i]) && Content[i] != '\r' && Content[i] != '\n') ++i;
    std::string line;
    bool bCut = false;
    while (i < uSize && Content[i] != '\r' && Content[i] != '\n') {
      // A line holds at most kMaxLine characters; the rest of it is dropped.
      if (line.size() < NewsMan::kMaxLine)
        line.push_back(static_cast<char>(Content[i]));
      else
        bCut = true;
      // Dropped characters are stepped over too; otherwise the rest of a long line would be read
      // as a new line and could set another field.
      ++i;
    }
    while (i < uSize && (Content[i] == '\r' || Content[i] == '\n')) ++i;
    ApplyLine(std::move(line), bCut, *this);
  }
  // Creation times up to 999 count as unknown and give a blank in place of the "DATE" placeholder.
  if (uCreatedAt > 999) {
    const time_t tWhen = static_cast<time_t>(uCreatedAt);
    struct tm local = {};
    localtime_r(&tWhen, &local);
    char szDate[32];
    // Day, month, year in the device's own time zone; tm_mon counts from 0 and tm_year from 1900.
    // A time of 86400 gives "02-01-1970" in UTC.
    std::snprintf(szDate, sizeof(szDate), "%02d-%02d-%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    strDate = szDate;
  } else {
    strDate = " ";
  }
}

void NewsArticle::ReadHeader(const QebScript::Datum* pNode) {
  if (pNode == nullptr) return;
  QebScript::ToNumber(pNode, "?id", uId);
  QebScript::ToNumber(pNode, "?language_id", iLanguageId);
  QebScript::ToNumber(pNode, "?updated_at", uUpdatedAt);
  QebScript::ToNumber(pNode, "?created_at", uCreatedAt);
  XString title;
  // Both conditions must hold, so a node without a "title" child keeps the title the article
  // already has.
  if (QebScript::ToString(pNode, "?title", title) == 0 && pNode->FindChild("title") != nullptr) strTitle = title.c_str();
}

// The virtual call runs NewsMan's own Initialise here, even for a derived class, since the object
// is still under construction.
NewsMan::NewsMan() : NetSingleService("NewsMan", nullptr) { Initialise(); }

void NewsMan::Initialise() {
  m_Articles.clear();
  m_NewsChanged = XChangeFlag();
  // The language comes first because the default articles are looked up by its code.
  SetLanguage();
  LoadDefaultArticles();
  m_bListWanted = true;
  m_bListAsked = false;
  m_ListAnswer = new QebScript::Datum;
}

// Settings 0 and 1 share English. Numbers without a case, such as 2 and 6, raise the assertion and
// still return a usable code.
const char* NewsMan::LanguageCode(int32_t iLanguage) {
  switch (iLanguage) {
    case 0:
    case 1:
      return "en";
    case 3:
      return "fr";
    case 4:
      return "de";
    case 5:
      return "it";
    case 7:
      return "pl";
    case 8:
      return "ru";
    case 9:
      return "es";
    case 10:
      return "pt";
    default:
      ReportNewsManCheck(__LINE__, "Unknown language set");
      return "en";
  }
}

void NewsMan::SetLanguage() {
  const GameApp* pApp = GameApp::GetInstance();
  // Without the app object the earlier code stays, "en" at first.
  if (pApp == nullptr) return;
  if (!pApp->IsLanguageSet()) ReportNewsManCheck(__LINE__, "m_bLanguageIsSet");
  m_strLanguage = LanguageCode(pApp->GetLanguage());
}

// A file that does not load, or one without a block for the language, adds no articles; only the
// first is reported.
void NewsMan::LoadDefaultArticles() {
  QebPtr<QebScript::Datum> pFile = QebScript::Datum::Load(kDefaultArticlesPath);
  if (!pFile) {
    ReportNewsManCheck(__LINE__, "Probably syntax error in DefaultArticles.txt");
    return;
  }
  const std::string path = "Languages." + m_strLanguage;
  const QebScript::Datum* pLanguage = pFile->Find(path.c_str());
  if (pLanguage == nullptr) return;
  const uint32_t uCount = pLanguage->GetChildCount();
  for (uint32_t i = 0; i < uCount; ++i) {
    const QebScript::Datum* pChild = pLanguage->GetChild(i);
    NewsArticle article;
    // Marked as fetched so that LogicalUpdate does not ask the web service for it.
    article.bFetched = true;
    article.ReadHeader(pChild);
    const QebScript::Datum* pContent = pChild->FindChild("script_content");
    if (pContent != nullptr && pContent->GetValueText() != nullptr) {
      const char* pszText = pContent->GetValueText();
      article.Content.assign(pszText, pszText + pContent->GetValueLength());
      article.ParseContent();
    }
    m_Articles.push_back(std::move(article));
  }
  Sort();
}

// Equal creation times keep their order in the list, so an article loaded earlier stays ahead of
// one added later with the same time.
void NewsMan::Sort() {
  std::stable_sort(m_Articles.begin(), m_Articles.end(),
                   [](const NewsArticle& a, const NewsArticle& b) { return a.uCreatedAt > b.uCreatedAt; });
}

// The given order is kept, without a sort. Articles not marked as fetched are requested by later
// updates once the gamer key is known.
void NewsMan::SetArticles(std::vector<Article> articles) {
  m_Articles = std::move(articles);
  m_NewsChanged.Raise();
}

float NewsMan::LogicalUpdate(float fTime) {
  if (const NetServer* pServer = NetServer::GetInstance(); pServer != nullptr) {
    if (m_uGamerKey == 0 && pServer->GetLoginState() == NetServer::kLoginState_LoggedIn)
      m_uGamerKey = pServer->GetUniqueId();
  }
  if (m_uGamerKey != 0) {
    // The list request goes before the loop because it may append to m_Articles, which would
    // invalidate the loop's references.
    if (m_bListWanted) RequestList();
    for (NewsArticle& article : m_Articles)
      if (!article.bFetched) RequestArticle(article);
  }
  m_NewsChanged.Update();
  return NetIdleService::LogicalUpdate(fTime);
}

// Called every tick while the list is wanted, handing over the same answer object until the result
// is no longer pending. m_bListAsked keeps the log line to one per request.
void NewsMan::RequestList() {
  NetServer* pServer = NetServer::GetInstance();
  if (pServer == nullptr || m_uGamerKey == 0) return;
  if (!m_ListAnswer) m_ListAnswer = new QebScript::Datum;
  if (!m_bListAsked) {
    m_bListAsked = true;
    NetLogLine("NewsMan: the news list is asked for from the web service");
  }
  const int32_t iResult = pServer->RequestWithPairs(m_uGamerKey, "ListNews", "<language_code>", m_strLanguage.c_str(),
                                                    nullptr, nullptr, nullptr, "GET", m_ListAnswer.Get());
  if (iResult == NetServer::kResult_Pending) return;
  // Cleared on success and failure alike: a failed list is not asked for again until Initialise
  // runs.
  m_bListWanted = false;
  m_bListAsked = false;
  if (iResult != NetServer::kResult_Done) return;
  const uint32_t uCount = m_ListAnswer->GetChildCount();
  for (uint32_t i = 0; i < uCount; ++i) {
    NewsArticle article;
    article.ReadHeader(m_ListAnswer->GetChild(i));
    article.Answer = new QebScript::Datum;
    // New articles join the defaults instead of replacing them, so both are sorted together.
    m_Articles.push_back(std::move(article));
  }
  Sort();
  m_NewsChanged.Raise();
  m_ListAnswer.Release();
  char szLine[96];
  std::snprintf(szLine, sizeof(szLine), "NewsMan: the news list has %u articles from the web service", uCount);
  NetLogLine(szLine);
}

void NewsMan::RequestArticle(NewsArticle& article) {
  NetServer* pServer = NetServer::GetInstance();
  if (pServer == nullptr) return;
  char szId[16];
  std::snprintf(szId, sizeof(szId), "%u", article.uId);
  // Articles that came through SetArticles may have no answer object yet.
  if (!article.Answer) article.Answer = new QebScript::Datum;
  const int32_t iResult = pServer->RequestWithPairs(m_uGamerKey, "GetNewsArticle", "<id>", szId, nullptr, nullptr,
                                                    nullptr, "GET", article.Answer.Get());
  if (iResult == NetServer::kResult_Pending) return;
  // Set before the result is checked, so a failed article is not requested again on each tick.
  article.bFetched = true;
  char szLine[96];
  std::snprintf(szLine, sizeof(szLine), "NewsMan: article %u %s", article.uId,
                iResult == NetServer::kResult_Done ? "fetched" : "not fetched: its placeholders stay");
  NetLogLine(szLine);
  if (iResult != NetServer::kResult_Done) return;
  const QebScript::Datum* pContent = article.Answer->FindChild("script_content");
  if (pContent == nullptr) return;
  const char* pszText = pContent->GetValueText() ? pContent->GetValueText() : "";
  article.Content.assign(pszText, pszText + pContent->GetValueLength());
  // The text belongs to the answer's tree, so it is copied into Content before the children are
  // removed.
  article.Answer->RemoveAllChildren();
  article.ParseContent();
}

// Sends nothing when the page cannot be created; a null URL goes out as an empty string.
void NewsMan::OpenCommunityUrl(uint64_t uGamerCode, const char* pszPageName, const char* pszUrl) {
  QebPlatform::Docket docket = Platform::GetMatron().CreateDocket(pszPageName);
  if (!docket.IsValid()) return;
  docket.SetUint64("GamerCode", uGamerCode);
  docket.SetString("CommunityURL", pszUrl ? pszUrl : "");
  Platform::GetPortal().Send(docket);
}
