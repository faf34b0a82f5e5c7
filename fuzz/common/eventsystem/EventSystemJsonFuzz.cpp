// Reads arbitrary text as a world file's "EventSystem" member: whatever it
// holds, the reader stays within its pools, never throws, and what it read
// writes out as text that reads back to the same text.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "common/eventsystem/ES_System.h"

namespace {

std::string WriteEventSystem(const ES_System& rSystem) {
  Json::Value out;
  rSystem.SerialiserOut(out);
  return Json::FastWriter().write(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  const char* pszBegin = reinterpret_cast<const char*>(pData);
  Json::Value root;
  try {
    Json::Reader reader;
    if (!reader.parse(pszBegin, pszBegin + uSize, root, false)) return 0;
  } catch (const std::exception&) {
    return 0;  // nesting beyond the JSON library's limit
  }
  ES_System* pSystem = ES_System::GetInstance();
  try {
    if (!pSystem->SerialiserIn(root)) std::abort();
    if (pSystem->GetSequenceCount() > ES_System::kMaxSequences) std::abort();
    for (uint32_t i = 0; i < pSystem->GetSequenceCount(); ++i)
      if (pSystem->GetSequence(i)->GetEventCount() > ES_EventSequence::kMaxEvents) std::abort();
    const std::string strFirst = WriteEventSystem(*pSystem);
    Json::Value again;
    if (!Json::Reader().parse(strFirst, again, false)) std::abort();
    pSystem->SerialiserIn(again);
    if (WriteEventSystem(*pSystem) != strFirst) std::abort();
  } catch (const std::exception&) {
    std::abort();  // a malformed member escaped a reader
  }
  return 0;
}
