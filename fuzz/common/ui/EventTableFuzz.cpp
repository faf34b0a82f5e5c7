// Loads arbitrary text as an item's event table (events and their
// commands), steps every event and saves it: a table that loads saves to a
// block that loads to the same table.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_JsonRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  Json::Value root;
  const char* pText = reinterpret_cast<const char*>(pData);
  if (!cVI2_JsonRead::Parse(pText, pText + uSize, root)) return 0;
  cVI2_2DEventSys table(nullptr);
  table.LoadJSON(root);
  Json::Value saved;
  table.SaveJSON(saved);
  cVI2_2DEventSys again(nullptr);
  again.LoadJSON(saved);
  Json::Value resaved;
  again.SaveJSON(resaved);
  if (saved != resaved) std::abort();
  // The commands here need no scene; stepping must end or hold, never crash.
  for (int32_t iType = 1; iType <= cVI2_2DEventSys::kMaxType; ++iType) table.StartEvent(0.0f, iType);
  for (int i = 0; i < 8; ++i) table.UpdateEvents(1.0f);
  return 0;
}
