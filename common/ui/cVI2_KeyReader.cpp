/*
 * Makes readers through one installed factory, falling back to the silent base reader when it is
 * unset or returns null.
 */
#include "common/ui/cVI2_KeyReader.h"

namespace {
cVI2_KeyReader::Factory s_pfnFactory = nullptr;
}  // namespace

void cVI2_KeyReader::SetFactory(Factory pfnFactory) { s_pfnFactory = pfnFactory; }

std::unique_ptr<cVI2_KeyReader> cVI2_KeyReader::Create() {
  if (s_pfnFactory)
    if (std::unique_ptr<cVI2_KeyReader> pReader = s_pfnFactory()) return pReader;
  return std::make_unique<cVI2_KeyReader>();
}
