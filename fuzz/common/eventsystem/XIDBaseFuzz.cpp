// Reads an object id from arbitrary JSON: it always reads, and the id it
// holds afterwards has a current type number (1000 and up) or none.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "common/eventsystem/XIDBase.h"

namespace {

class FuzzCarrier : public XIDBase {
 public:
  XIDBase* Clone() const override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 16) return 0;
  const char* pszBegin = reinterpret_cast<const char*>(pData);
  Json::Value root;
  try {
    if (!Json::Reader().parse(pszBegin, pszBegin + uSize, root, false)) return 0;
  } catch (const std::exception&) {
    return 0;
  }
  FuzzCarrier carrier;
  try {
    if (!carrier.SerialiserIn(root)) std::abort();
  } catch (const std::exception&) {
    std::abort();
  }
  const uint16_t uType = carrier.GetID().GetType();
  if (uType != 0 && uType < 1000) std::abort();
  Json::Value out;
  carrier.SerialiserOut(out);
  FuzzCarrier back;
  back.SerialiserIn(out);
  if (back.GetID() != carrier.GetID()) std::abort();
  return 0;
}
