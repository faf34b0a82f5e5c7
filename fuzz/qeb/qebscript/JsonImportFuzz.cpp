// JSON documents from web services: any bytes must import into a tree or
// fail adding nothing, without deep recursion.
#include <cstdint>
#include <cstdlib>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumJson.h"
#include "qeb/xbase/XString.h"

namespace {
const bool s_bJsonStarted = (QebScript::Datum::InitSystem(), true);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)s_bJsonStarted;
  if (size > (1u << 20)) return 0;
  QebPtr<QebScript::Datum> parent(new QebScript::Datum());
  const HRESULT hr =
      QebScript::FromJsonText(parent, "Reply", reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
  if (FAILED(hr) && parent->GetChildCount() != 0) std::abort();
  if (SUCCEEDED(hr)) (void)parent->ToText();
  return 0;
}
