/*
 * Holds one parsed topic tree and answers each query from it. Both loading routes end in
 * InitialiseFromData, which takes over the tree and raises the flag. Queries before that, or after
 * Shutdown, give empty results without a report.
 */
#include "game/frontend/HowToPlayTopics.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"

namespace HowToPlayTopics {

namespace {

bool bInitialised = false;
// Null while bInitialised is true means the load failed, so readers test both.
QebPtr<QebScript::Datum> pTopicData;

std::string GetTopicValue(uint32_t uIndex, const char* pszKey) {
  if (!bInitialised || !pTopicData) return std::string();
  // With three topics, index 2 is the last accepted and 3 is reported.
  if (uIndex >= pTopicData->GetChildCount()) {
    QEB_ASSERT(!"Cann't find the topic in data");
    return std::string();
  }
  const QebScript::Datum* pTopic = pTopicData->GetChild(uIndex);
  const QebScript::Datum* pValue = pTopic != nullptr ? pTopic->FindChild(pszKey) : nullptr;
  const char* pszText = pValue != nullptr ? pValue->GetValueText() : nullptr;
  // The copy outlives the tree; std::string must not be built from null.
  return pszText != nullptr ? std::string(pszText) : std::string();
}

}  // namespace

void InitialiseFromData(QebPtr<QebScript::Datum> pData) {
  if (bInitialised) {
    QEB_ASSERT(!bInitialised);
    return;
  }
  pTopicData = std::move(pData);
  QEB_ASSERT(pTopicData != NULL && "Failed to load HowToPlay.txt!");
  // Also after a failed load: the file is not tried again.
  bInitialised = true;
}

void Initialise() {
  // Tested here as well as in InitialiseFromData, so that a repeated call does not load the file
  // again.
  if (bInitialised) {
    QEB_ASSERT(!bInitialised);
    return;
  }
  InitialiseFromData(QebScript::Datum::Load(kTopicsPath));
}

void InitialiseFromText(const char* pszName, const char* pText, uint32_t uLength) {
  if (bInitialised) {
    QEB_ASSERT(!bInitialised);
    return;
  }
  XLocalMemoryStream stream;
  if (uLength > 0 && pText != nullptr) stream.Write(pText, uLength, nullptr);
  // Writing leaves the position after the text; loading has to start at its first byte.
  stream.Seek(0, XSTREAM_SEEK_SET, nullptr);
  InitialiseFromData(QebScript::Datum::Load(pszName, &stream));
}

void Shutdown() {
  // Strings handed out earlier stay valid, being copies.
  pTopicData = nullptr;
  bInitialised = false;
}

bool IsInitialised() { return bInitialised; }

uint32_t GetTopicCount() {
  // Without a file there is nothing to count: 0, so that a caller's loop
  // over the topics ends at once.
  if (!bInitialised || !pTopicData) return 0;
  return pTopicData->GetChildCount();
}

std::string GetTopicTitle(uint32_t uIndex) { return GetTopicValue(uIndex, "Title"); }
std::string GetTopicText(uint32_t uIndex) { return GetTopicValue(uIndex, "Text"); }
std::string GetTopicImage(uint32_t uIndex) { return GetTopicValue(uIndex, "Image"); }

}  // namespace HowToPlayTopics
