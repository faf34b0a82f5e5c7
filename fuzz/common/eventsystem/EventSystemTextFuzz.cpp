// Reads arbitrary bytes as event-system text with our reader (with and
// without a member name table) and with the JSON library's: both give the
// same verdict, the same value when they read and the same messages when
// they refuse, and both throw or neither does.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "common/eventsystem/ES_Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  const char* pBegin = reinterpret_cast<const char*>(pData);
  const char* pEnd = pBegin + uSize;
  Json::Value library;
  Json::Reader reader;
  bool bLibrary = false;
  bool bLibraryThrew = false;
  try {
    bLibrary = reader.parse(pBegin, pEnd, library, false);
  } catch (const std::exception&) {
    bLibraryThrew = true;
  }
  // Ours with member names of their own, then with names shared in a table.
  for (const bool bTable : {false, true}) {
    ES_Json::NameTable names;
    Json::Value ours;
    std::string strErrors;
    bool bOurs = false;
    bool bOursThrew = false;
    try {
      bOurs = bTable ? ES_Json::ParseText(pBegin, pEnd, ours, strErrors, names)
                     : ES_Json::ParseText(pBegin, pEnd, ours, strErrors);
    } catch (const std::exception&) {
      bOursThrew = true;
    }
    if (bOursThrew != bLibraryThrew) std::abort();
    if (bLibraryThrew) return 0;
    if (bOurs != bLibrary) std::abort();
    if (bLibrary && (ours.type() != library.type() || !(ours == library))) std::abort();
    if (!bLibrary && strErrors != reader.getFormattedErrorMessages()) std::abort();
  }
  return 0;
}
