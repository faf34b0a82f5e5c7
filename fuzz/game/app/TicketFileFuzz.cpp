// The designer's ticket file: any bytes are read as a ticket or refused,
// never a crash or an exception; a ticket that is read writes back in the
// form the game writes and reads again to the same value.
#include <json/writer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/app/TicketFileManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  const char* pText = reinterpret_cast<const char*>(pData);
  Json::Value value;
  if (!TicketFileManager::ParseTicket(pText, pText + uSize, value)) {
    if (!value.isNull()) std::abort();  // a refusal leaves the value alone
    return 0;
  }
  if (!value.isObject()) std::abort();
  Json::StyledWriter writer;
  const std::string strWritten = writer.write(value);
  Json::Value again;
  if (strWritten.size() <= TicketFileManager::kMaxTicketSize) {
    if (!TicketFileManager::ParseTicket(strWritten.data(), strWritten.data() + strWritten.size(), again)) std::abort();
    if (writer.write(again) != strWritten) std::abort();
  }
  return 0;
}
