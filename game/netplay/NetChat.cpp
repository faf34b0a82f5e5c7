#include "game/netplay/NetChat.h"

#include <cstring>

#include "game/app/GuiTextLib.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_NetChatInfo = {"NetChat", 0, sizeof(NetChat), &CLSID_NetChat, &g_GameUnit, 0,
                                           0,         0, nullptr,         nullptr};
XServiceClass NetChat::c_class(&s_NetChatInfo, &Service::c_class, &QebCreateTracked<NetChat>,
                               kCategoryService, nullptr);

NetChat::NetChat()
    : NetSingleService("NetChat",
                       "NetChat: least form, lines go to every player; the slash commands are not read") {
  for (uint64_t& uCode : m_IgnoreList) uCode = kNoRival;
  cVI2_ChatStore::SetCurrent(&m_Messages);
}

NetChat::~NetChat() {
  if (cVI2_ChatStore::GetCurrent() == &m_Messages) cVI2_ChatStore::SetCurrent(nullptr);
}

namespace {

// A hexadecimal pair's value: its valid leading digits (0 for none).
uint32_t ChatHexPair(const char* p) {
  uint32_t uValue = 0;
  for (int i = 0; i < 2; ++i) {
    const char c = p[i];
    uint32_t d = 0;
    if (c >= '0' && c <= '9')
      d = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<uint32_t>(c - 'A' + 10);
    else
      break;
    uValue = uValue * 16 + d;
  }
  return uValue;
}

}  // namespace

void NetChat::ParseMarkup(const std::string& strLine, std::string& strText, std::vector<FM_ColourMarker>& spans) {
  strText = strLine;
  spans.clear();
  size_t uFrom = 0;
  for (;;) {
    const size_t uOpen = strText.find('[', uFrom);
    if (uOpen == std::string::npos) break;
    const size_t uClose = strText.find(']', uOpen + 1);
    if (uClose == std::string::npos) break;
    const std::string strTag = strText.substr(uOpen + 1, uClose - uOpen - 1);
    FM_ColourMarker span;
    span.uIndex = static_cast<uint32_t>(uOpen);
    if (strTag.size() == 14 && strTag.find("colour=#") != std::string::npos) {
      const char* pDigits = strTag.c_str() + 8;
      span.afColour[0] = static_cast<float>(ChatHexPair(pDigits)) / 255.0f;
      span.afColour[1] = static_cast<float>(ChatHexPair(pDigits + 2)) / 255.0f;
      span.afColour[2] = static_cast<float>(ChatHexPair(pDigits + 4)) / 255.0f;
      span.afColour[3] = 1.0f;
      spans.push_back(span);
    } else if (strTag.find("/colour") != std::string::npos) {
      span.bPop = true;
      spans.push_back(span);
    } else {
      uFrom = uClose + 1;  // any other tag stays
      continue;
    }
    strText.erase(uOpen, uClose - uOpen + 1);
    uFrom = uOpen;  // the scan resumes where the tag began
  }
}

uint64_t NetChat::FindRivalByName(std::string& strWord, const std::vector<RivalName>& rivals) {
  const std::string strName = strWord.substr(0, strWord.find(' '));
  if (strName.empty()) return kNoRival;
  uint32_t uHolding = 0;
  uint64_t uOnly = kNoRival;
  for (const RivalName& rival : rivals) {
    if (rival.bLocal || rival.strName.find(strName) == std::string::npos) continue;
    ++uHolding;
    uOnly = rival.uCode;
  }
  if (uHolding <= 1) return uOnly;
  int32_t iBest = 0;
  const RivalName* pBest = nullptr;
  bool bTie = false;
  for (const RivalName& rival : rivals) {
    if (rival.bLocal) continue;
    int32_t iScore = 0;
    for (size_t i = 0; i < strName.size(); ++i)
      if (i < rival.strName.size() && rival.strName[i] == strName[i]) ++iScore;
    if (iScore == static_cast<int32_t>(strName.size())) iScore += rival.strName.size() == strName.size() ? 20 : 10;
    if (iScore > iBest) {
      iBest = iScore;
      pBest = &rival;
      bTie = false;
    } else if (iScore == iBest && iScore > 0) {
      bTie = true;
    }
  }
  if (pBest == nullptr || bTie) return kNoRival;
  strWord = pBest->strName + strWord.substr(strName.size());
  return pBest->uCode;
}

bool NetChat::IsIgnored(uint64_t uCode) const {
  for (const uint64_t uSlot : m_IgnoreList)
    if (uSlot != kNoRival && uSlot == uCode) return true;
  return false;
}

bool NetChat::IgnoreSender(uint64_t uCode) {
  if (IsIgnored(uCode)) return false;
  for (uint64_t& uSlot : m_IgnoreList)
    if (uSlot == kNoRival) {
      uSlot = uCode;
      return true;
    }
  return false;
}

void NetChat::Clear() {
  m_Messages.Clear();
  m_Queue.clear();
  m_bHistory = m_bUnread = false;
  for (uint64_t& uCode : m_IgnoreList) uCode = kNoRival;
}

void NetChat::ReceiveLine(uint64_t uSender, const char* pData, size_t uSize) {
  if (pData == nullptr) return;
  // A line that is not terminated within its buffer is dropped; a longer
  // one than kMaxLineBytes is cut there.
  const void* pEnd = std::memchr(pData, '\0', uSize);
  if (pEnd == nullptr) return;
  const size_t uLength = static_cast<size_t>(static_cast<const char*>(pEnd) - pData);
  std::string strLine(pData, uLength < kMaxLineBytes ? uLength : kMaxLineBytes);
  if (IsIgnored(uSender)) return;
  const NetSetup* pSetup = NetSetup::GetInstance();
  const uint64_t uOwn = pSetup != nullptr ? pSetup->GetFirstLocalLobbyPlayerCode() : 0;
  std::string strText;
  std::vector<FM_ColourMarker> spans;
  ParseMarkup(strLine, strText, spans);
  if (uOwn != 0 && uSender == uOwn) {
    const QebPlatform::Rival rival = Platform::GetConfab().FindRival(uOwn);
    const XtsString strRivalName = rival.IsValid() ? rival.GetName() : XtsString();
    const std::string strName = strRivalName.GetText() != nullptr ? strRivalName.GetText() : "";
    QEB_ASSERT(!strName.empty() && "rivalName.IsEmpty() == false");
    const size_t uName = strName.empty() ? std::string::npos : strText.find(strName);
    const size_t uSpace = strText.find(' ');
    if (uName != std::string::npos && uSpace != std::string::npos && uName < uSpace) {
      const XString strYou = GuiTextLib::GetText("Gui.Chat.You");
      const std::string strYouText = strYou.c_str() != nullptr ? strYou.c_str() : "";
      strText.replace(uName, strName.size(), strYouText);
      // The runs after the name move with the text.
      const int64_t iShift = static_cast<int64_t>(strYouText.size()) - static_cast<int64_t>(strName.size());
      for (FM_ColourMarker& span : spans)
        if (span.uIndex > uName) span.uIndex = static_cast<uint32_t>(static_cast<int64_t>(span.uIndex) + iShift);
    }
  } else {
    m_bUnread = true;
  }
  while (m_Messages.GetCount() >= kMaxHistory) m_Messages.GetMessages().pop_front();
  m_Messages.Add(strText.c_str(), spans);
  MarkNewMessage();
  m_bHistory = true;
  m_bNewMessageAcked = 0;
}

void NetChat::SendChat(const char* pszText) {
  if (pszText == nullptr || *pszText == '\0' || !Platform::GetConfab().IsActive()) return;
  m_Queue.emplace_back(pszText);
}

void NetChat::ReceiveMessages() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  for (QebPlatform::Docket page = confab.Receive("TextChatData"); page.IsValid();
       page = confab.Receive("TextChatData")) {
    uint64_t uSender = 0;
    XtsString line;
    if (!page.GetUint64("RivalSender", uSender) || !page.GetString("ChatString", line)) continue;
    const char* pszLine = line.GetText();
    if (pszLine != nullptr) ReceiveLine(uSender, pszLine, std::strlen(pszLine) + 1);
  }
}

void NetChat::SendQueued() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  const NetSetup* pSetup = NetSetup::GetInstance();
  const uint64_t uOwn = pSetup != nullptr ? pSetup->GetFirstLocalLobbyPlayerCode() : 0;
  const QebPlatform::Rival own = confab.FindRival(uOwn);
  for (const std::string& strLine : m_Queue) {
    // Without the local rival (left, or not yet in) the line is dropped.
    if (!own.IsValid()) continue;
    const XtsString strName = own.GetName();
    XString strText;
    strText.Format("[colour=#ffffff]%s:[/colour] %s", strName.GetText() != nullptr ? strName.GetText() : "",
                   strLine.c_str());
    QebPlatform::Docket page = confab.CreateDocket("TextChatData");
    if (!page.IsValid()) continue;
    page.SetUint64("RivalSender", uOwn);
    page.SetString("ChatString", strText.c_str());
    confab.Send(page);
  }
  m_Queue.clear();
}

float NetChat::LogicalUpdate(float fTime) {
  const float fNext = NetIdleService::LogicalUpdate(fTime);
  if (NetSetup::GetInstance() == nullptr) return fNext;
  const QebPlatform::Confab confab = Platform::GetConfab();
  const bool bSession = confab.IsValid() && (confab.GetResult() == QebPlatform::kResult_Pending ||
                                              confab.GetResult() == QebPlatform::kResult_Running);
  if (bSession) {
    if (m_bNewMessageAcked != 0) m_bNewMessage = m_bNewMessageAcked = 0;
    ReceiveMessages();
    SendQueued();
  } else {
    if (m_bNewMessageAcked != 0) m_bNewMessage = m_bNewMessageAcked = 0;
    if (m_bHistory) Clear();
  }
  return fNext;
}
