// A "TextChatData" line from another device: its bytes (terminated or not)
// go through the receiver, its markup is stripped to colour runs, and its
// first word is resolved against a few rival names. No run may point past
// the text, no line may grow past the cut, and the history stays bounded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/netplay/NetChat.h"
#include "qeb/xbase/QebPtr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 8192) return 0;
  static QebPtr<NetChat> s_pChat = new NetChat;
  const std::string strBytes(reinterpret_cast<const char*>(pData), uSize);
  std::string strText;
  std::vector<FM_ColourMarker> spans;
  NetChat::ParseMarkup(strBytes.substr(0, strBytes.find('\0')), strText, spans);
  for (const FM_ColourMarker& span : spans)
    if (span.uIndex > strText.size()) __builtin_trap();
  if (strText.size() > uSize) __builtin_trap();

  s_pChat->ReceiveLine(uSize > 0 ? pData[0] & 3 : 0, reinterpret_cast<const char*>(pData), uSize);
  cVI2_ChatStore& store = s_pChat->GetMessages();
  if (store.GetCount() > NetChat::kMaxHistory) __builtin_trap();
  if (store.GetCount() > 0 && store.GetMessage(store.GetCount() - 1).m_Text.size() > NetChat::kMaxLineBytes) __builtin_trap();
  if (uSize > 0 && (pData[0] & 0xF0) == 0xF0) s_pChat->IgnoreSender(pData[0] & 3);
  if (uSize > 1 && pData[1] == 0xFF) s_pChat->Clear();

  // The names the line's own words make, the first of them local.
  std::vector<NetChat::RivalName> rivals;
  size_t uAt = 0;
  for (uint64_t uCode = 1; uCode <= 6 && uAt < strBytes.size(); ++uCode) {
    const size_t uSpace = strBytes.find(' ', uAt);
    rivals.push_back({strBytes.substr(uAt, uSpace == std::string::npos ? std::string::npos : uSpace - uAt), uCode,
                      uCode == 1});
    uAt = uSpace == std::string::npos ? strBytes.size() : uSpace + 1;
  }
  std::string strWord = strBytes;
  const uint64_t uFound = NetChat::FindRivalByName(strWord, rivals);
  if (uFound != NetChat::kNoRival && (uFound < 2 || uFound > rivals.size())) __builtin_trap();
  return 0;
}
