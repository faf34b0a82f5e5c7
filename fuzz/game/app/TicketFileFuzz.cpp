// The designer's ticket file: any bytes are read as a ticket or refused,
// never a crash or an exception; a ticket that is read writes back in the
// form the game writes, which reads again (unless the ticket held NULs or
// bytes that are not UTF-8) and settles after one round.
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
  // What the game writes reads again, and from the second round on the
  // text no longer changes (the writer may first turn bytes that are not
  // UTF-8 into escapes).
  Json::StyledWriter writer;
  const std::string strFirst = writer.write(value);
  if (strFirst.size() > TicketFileManager::kMaxTicketSize) return 0;
  Json::Value second;
  if (!TicketFileManager::ParseTicket(strFirst.data(), strFirst.data() + strFirst.size(), second)) {
    // The JSON writer writes NULs and bytes that are not UTF-8 inside texts
    // in a form its reader refuses: a ticket damaged that way is refused on
    // the next run. The game's own texts have neither; any other ticket
    // must read again.
    bool bDamaged = false;
    for (size_t i = 0; i < uSize; ++i) bDamaged = bDamaged || pData[i] >= 0x80 || pData[i] == 0;
    if (!bDamaged) std::abort();
    return 0;
  }
  const std::string strSecond = writer.write(second);
  if (strSecond.size() > TicketFileManager::kMaxTicketSize) return 0;
  Json::Value third;
  if (!TicketFileManager::ParseTicket(strSecond.data(), strSecond.data() + strSecond.size(), third)) std::abort();
  if (writer.write(third) != strSecond) std::abort();
  return 0;
}
