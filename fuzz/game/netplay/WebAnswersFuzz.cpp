// The web service's JSON answers as the game reads them: the first byte
// chooses the request ("GameConfig", "ListNews" or "GetNewsArticle"), the
// rest is the body, read into a tree as the client does and then taken
// apart as that request's reader does.
#include <cstddef>
#include <cstdint>

#include "game/netplay/NewsMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumJson.h"

namespace {
const bool s_bWebAnswersStarted = (QebScript::Datum::InitSystem(), true);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0) return 0;
  QebPtr<QebScript::Datum> pAnswer = new QebScript::Datum;
  QebScript::FromJsonText(pAnswer.Get(), nullptr, reinterpret_cast<const char*>(pData + 1),
                          static_cast<uint32_t>(uSize - 1));
  switch (pData[0] % 3) {
    case 0:  // the remote configuration is held as it came
      break;
    case 1: {  // the news list: one article a child
      const uint32_t uCount = pAnswer->GetChildCount();
      for (uint32_t i = 0; i < uCount; ++i) {
        NewsArticle article;
        article.ReadHeader(pAnswer->GetChild(i));
      }
      break;
    }
    default: {  // an article: its markup
      const QebScript::Datum* pContent = pAnswer->FindChild("script_content");
      if (pContent == nullptr || pContent->GetValueText() == nullptr) break;
      NewsArticle article;
      article.Content.assign(pContent->GetValueText(), pContent->GetValueText() + pContent->GetValueLength());
      article.ParseContent();
      break;
    }
  }
  return 0;
}
