// A news article's markup as the news service reads it: the first four
// bytes are the creation time, the rest the content. No field grows past a
// line's limit.
#include <cstddef>
#include <cstdint>

#include "game/netplay/NewsMan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  NewsArticle article;
  for (size_t i = 0; i < 4 && i < uSize; ++i) article.uCreatedAt |= static_cast<uint32_t>(pData[i]) << (8 * i);
  if (uSize > 4) article.Content.assign(pData + 4, pData + uSize);
  article.ParseContent();
  for (const std::string* pField : {&article.strTitle, &article.strBody1, &article.strBody2, &article.strLink,
                                    &article.strImage1, &article.strImage2, &article.strPreviewImage})
    if (pField->size() > NewsMan::kMaxLine) __builtin_trap();
  return 0;
}
