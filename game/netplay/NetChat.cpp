/*
 * Turns typed lines into addressed records, and received pages into coloured text for the chat
 * boxes. SendChat has ParseInput build a record and queues it; LogicalUpdate, while the confab's
 * session is pending or running, takes in the waiting pages and then sends the queue. TakeLine
 * checks who sent each page, and ReceiveLine drops ignored senders, strips the markup and adds the
 * line to the store. ParseInput and ReceiveLine share the ignore list, whose free slots hold
 * kNoRival. Once the session is gone, a chat that has history is emptied.
 */
#include "game/netplay/NetChat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/app/GameApp.h"
#include "game/app/GuiTextLib.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/world/TeamColours.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_NetChatInfo = {"NetChat", 0, sizeof(NetChat), &CLSID_NetChat, &g_GameUnit, 0,
                                           0,         0, nullptr,         nullptr};
XServiceClass NetChat::c_class(&s_NetChatInfo, &Service::c_class, &QebCreateTracked<NetChat>,
                               kCategoryService, nullptr);

NetChat::NetChat()
    : NetSingleService("NetChat", nullptr) {
  for (uint64_t& uCode : m_IgnoreList) uCode = kNoRival;
  cVI2_ChatStore::SetCurrent(&m_Messages);
}

NetChat::~NetChat() {
  // Another store may have become the current one since the constructor ran, so the pointer is
  // withdrawn only if it still names this service's store, which is about to be destroyed.
  if (cVI2_ChatStore::GetCurrent() == &m_Messages) cVI2_ChatStore::SetCurrent(nullptr);
}

namespace {

// A hexadecimal pair's value: its valid leading digits (0 for none).
uint32_t ChatHexPair(const char* p) {
  // "4z" gives 4, "zz" gives 0 and "ff" gives 15 * 16 + 15 = 255, so the result fits one colour
  // byte and a bad digit does not fail the line.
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

// The team of the match whose active peep plays the rival of that code;
// -1 outside a match and for a rival that plays no team.
int32_t ChatMatchTeamOf(uint64_t uCode) {
  // Callers pass 0 when there is no local lobby player; refusing it here keeps it from matching a
  // peep whose rival code is 0.
  if (uCode == 0 || !MatchSpec::IsAlive()) return -1;
  for (uint32_t uTeam = 0; uTeam < MatchSpec::GetNumTeams() && uTeam < UserMan::kMaxTeams; ++uTeam) {
    const PeepIndex uPeep = UserMan::GetTeamPeep(uTeam);
    if (uPeep < UserMan::kMaxPeeps && UserMan::IsPeepActive(uPeep) && UserMan::GetPeepRivalCode(uPeep) == uCode)
      return static_cast<int32_t>(uTeam);
  }
  return -1;
}

}  // namespace

// Each colour tag is cut out as soon as it is read, so a run's position already counts in the
// shortened text and needs no later correction. "[colour=#ff0000]Ann:[/colour] hi" becomes "Ann:
// hi" with a red run at 0 and a pop at 4. A '[' with no ']' after it ends the scan and stays in
// the text.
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
    // "colour=#" takes 8 characters and the digits 6, so the size test for 14 keeps the pair reads
    // at offsets 8, 10 and 12 inside the tag. "[colour=#fff]" has only 11 and stays in the text.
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

// The first pass counts the other players whose name contains the typed word, case included, and
// settles the matter when at most one does, leaving strWord as it is. Otherwise every non-local
// rival is scored by matching positions. With "Sam" and "Samuel" present, "Sam hi" scores 3 + 20 =
// 23 against 3 + 10 = 13, so "Sam" wins.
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
    // A score equal to the word's length means that each position matched, so the name begins with
    // the word; the bonus lifts such a name above any partial match.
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
  // Ignored senders stop here, before the heard count, the unread mark and the new-message bytes
  // change, so their lines raise no notice.
  if (IsIgnored(uSender)) return;
  const NetSetup* pSetup = NetSetup::GetInstance();
  const uint64_t uOwn = pSetup != nullptr ? pSetup->GetFirstLocalLobbyPlayerCode() : 0;
  std::string strText;
  std::vector<FM_ColourMarker> spans;
  ParseMarkup(strLine, strText, spans);
  // A line under this player's own code is not counted as heard. With no local lobby player uOwn
  // is 0, and each line counts as someone else's.
  if (uOwn != 0 && uSender == uOwn) {
    const QebPlatform::Rival rival = Platform::GetConfab().FindRival(uOwn);
    const XtsString strRivalName = rival.IsValid() ? rival.GetName() : XtsString();
    const std::string strName = strRivalName.GetText() != nullptr ? strRivalName.GetText() : "";
    QEB_ASSERT(!strName.empty() && "rivalName.IsEmpty() == false");
    // Searching for an empty string would succeed at position 0 and insert the replacement there,
    // so an empty name is treated as not found.
    const size_t uName = strName.empty() ? std::string::npos : strText.find(strName);
    const size_t uSpace = strText.find(' ');
    if (uName != std::string::npos && uSpace != std::string::npos && uName < uSpace) {
      const XString strYou = GuiTextLib::GetText("Gui.Chat.You");
      const std::string strYouText = strYou.c_str() != nullptr ? strYou.c_str() : "";
      strText.replace(uName, strName.size(), strYouText);
      // The runs after the name move with the text.
      const int64_t iShift = static_cast<int64_t>(strYouText.size()) - static_cast<int64_t>(strName.size());
      // If the shown word is "You", "Robert: hi" shifts by 3 - 6 = -3, and the pop at 7 moves to
      // 4, still right after the colon. The run at 0 does not lie past the name and stays.
      for (FM_ColourMarker& span : spans)
        if (span.uIndex > uName) span.uIndex = static_cast<uint32_t>(static_cast<int64_t>(span.uIndex) + iShift);
    }
  } else {
    m_bUnread = true;
    ++m_uHeard;
    m_uLastHeardSender = uSender;
  }
  while (m_Messages.GetCount() >= kMaxHistory) m_Messages.GetMessages().pop_front();
  m_Messages.Add(strText.c_str(), spans);
  // The line as the chat box shows it, with the colour it opens in (white
  // without a colour run at its start).
  uint32_t uOpening = 0xFFFFFF;
  if (!spans.empty() && spans.front().uIndex == 0 && !spans.front().bPop) {
    // Undoes ParseMarkup's division by 255. Rounding brings 0x80, held as 128 / 255, back to 128
    // where truncation could lose one, and the clamp keeps the value within a byte.
    const auto byte = [](float f) { return static_cast<uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    uOpening = byte(spans.front().afColour[0]) << 16 | byte(spans.front().afColour[1]) << 8 | byte(spans.front().afColour[2]);
  }
  GameApp::Log(20, "NetChat", "the chat box shows a line of player %llu in #%06X: \"%s\"",
               static_cast<unsigned long long>(uSender), uOpening, strText.c_str());
  MarkNewMessage();
  m_bHistory = true;
  // An acknowledgement still pending belongs to an earlier line; left set, it would make the next
  // update clear the byte that was just raised.
  m_bNewMessageAcked = 0;
}

void NetChat::SendChat(const char* pszText) {
  if (pszText == nullptr || *pszText == '\0') return;
  if (!Platform::GetConfab().IsActive()) {
    GameApp::Log(30, "NetChat", "a typed line is not sent: no session is active");
    return;
  }
  // Team and colour are read now, at the moment of typing, while the recipients of a team line are
  // picked later, when the queue is sent.
  Outgoing out = ParseInput(pszText);
  if (out.strText.empty()) {
    GameApp::Log(30, "NetChat", "a typed line is not sent: it makes no line (no player of this device in the lobby, or a command with nothing to say)");
    return;
  }
  GameApp::Log(20, "NetChat", "a typed line of %zu bytes goes to channel %u", out.strText.size(), out.uChannel);
  m_Queue.push_back(std::move(out));
}

std::vector<NetChat::RivalName> NetChat::ConfabRivalNames() {
  std::vector<RivalName> names;
  for (const QebPlatform::Rival& rival : Platform::GetConfab().GetRivals()) {
    const XtsString name = rival.GetName();
    names.push_back({name.GetText() != nullptr ? name.GetText() : "", rival.GetCode(), rival.IsLocal()});
  }
  return names;
}

namespace {

std::string ChatText(const char* pszKey) {
  const XString strText = GuiTextLib::GetText(pszKey);
  return strText.c_str() != nullptr ? strText.c_str() : "";
}

// "PlayerName" between two # or two % replaced by the name.
std::string ChatWithName(const char* pszKey, const std::string& strName) {
  std::string strText = ChatText(pszKey);
  for (const char* pszMarker : {"#PlayerName#", "%PlayerName%"}) {
    const size_t uAt = strText.find(pszMarker);
    if (uAt != std::string::npos) strText.replace(uAt, std::strlen(pszMarker), strName);
  }
  return strText;
}

std::string ChatLower(std::string strText) {
  // std::tolower accepts only EOF or a value that fits an unsigned char, so the cast keeps bytes
  // above 127, which can be negative as char, from being undefined input.
  for (char& c : strText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return strText;
}

// The lobby team option's selected index of a player (-1 without one).
int32_t ChatLobbyTeam(const NetSetup& setup, uint64_t uCode) {
  // Each player's options lie kPlayerOptionStride apart, so record 2 reads kPlayerOption_Alliance
  // + 2 * kPlayerOptionStride.
  const int32_t iRecord = setup.GetPlayerOptionTrackingIndex(uCode);
  if (iRecord < 0) return -1;
  return setup.GetSelectedOptionIndex(NetSetup::kPlayerOption_Alliance + iRecord * NetSetup::kPlayerOptionStride);
}

}  // namespace

// A plain line, a command without an argument and a command with one are handled in that order,
// split at the first space. Answers to commands are direct records to this player. An empty record
// means that there is nothing to send, and SendChat drops it. "/team" typed without a space after
// it counts as an invalid command.
NetChat::Outgoing NetChat::ParseInput(const std::string& strLine) {
  const NetSetup* pSetup = NetSetup::GetInstance();
  if (pSetup == nullptr) {
    QEB_ASSERT(pSetup != nullptr && "pNetSetup != NULL");
    return Outgoing();
  }
  const uint64_t uOwn = pSetup->GetFirstLocalLobbyPlayerCode();
  const QebPlatform::Rival own = uOwn != 0 ? Platform::GetConfab().FindRival(uOwn) : QebPlatform::Rival();
  if (!own.IsValid()) return Outgoing();
  const XtsString ownName = own.GetName();
  const std::string strOwnName = ownName.GetText() != nullptr ? ownName.GetText() : "";
  // In a match the colour and alliance of the team this player plays;
  // otherwise the colour and team of the first local lobby player.
  const int32_t iMatchTeam = ChatMatchTeamOf(uOwn);
  const int32_t iTeam =
      iMatchTeam >= 0 ? MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iMatchTeam)) : ChatLobbyTeam(*pSetup, uOwn);
  std::string strColour;
  if (iTeam >= 0) {
    const uint32_t uWord = iMatchTeam >= 0 ? MatchSpec::GetTeamColour(static_cast<uint32_t>(iMatchTeam))
                                           : GetTeamColour(static_cast<uint32_t>(iTeam));
    char sz[8];
    // The low byte is written first, so 0x332211 becomes "112233"; six digits and the terminator
    // take 7 of the 8 bytes.
    std::snprintf(sz, sizeof sz, "%02x%02x%02x", uWord & 0xFF, (uWord >> 8) & 0xFF, (uWord >> 16) & 0xFF);
    strColour = sz;
  }
  const auto direct = [uOwn](std::string strText) { return Outgoing{std::move(strText), kChatChannel_Direct, uOwn}; };
  // The colour run is closed after the colon, so it covers only the name; the team line further
  // down leaves it open and is coloured to its end.
  if (strLine.empty() || strLine[0] != '/')
    return Outgoing{"[colour=#" + strColour + "]" + strOwnName + ":[/colour] " + strLine, kChatChannel_All, kNoRival};
  const size_t uSpace = strLine.find(' ');
  if (uSpace == std::string::npos) {
    const std::string strCommand = ChatLower(strLine);
    if (strCommand == "/help" || strCommand == "/h") {
      std::string strHelp = ChatText("Gui.Chat.Help");
      for (size_t uAt = strHelp.find("\\n"); uAt != std::string::npos; uAt = strHelp.find("\\n", uAt + 1))
        strHelp.replace(uAt, 2, "\n");
      return direct(strHelp);
    }
    if (strCommand == "/ignorelist") {
      std::string strNames;
      const QebPlatform::Confab confab = Platform::GetConfab();
      for (uint64_t& uSlot : m_IgnoreList) {
        if (uSlot == kNoRival) continue;
        const QebPlatform::Rival rival = confab.FindRival(uSlot);
        // A listed player who is no longer in the confab has no name to show, so the slot is freed
        // on the way.
        if (!rival.IsValid()) {
          uSlot = kNoRival;
          continue;
        }
        const XtsString name = rival.GetName();
        strNames += std::string(name.GetText() != nullptr ? name.GetText() : "") + "\n";
      }
      return direct(strNames.empty() ? ChatText("Gui.Chat.IgnoreList.Empty")
                                     : ChatText("Gui.Chat.IgnoreList") + "\n" + strNames);
    }
    return direct(ChatText("Gui.Chat.Invalid.Command"));
  }
  const std::string strCommand = ChatLower(strLine.substr(0, uSpace));
  std::string strArgument = strLine.substr(uSpace + 1);
  if (strCommand == "/team" || strCommand == "/t") {
    // Through int64_t a team of -1 becomes the largest uint64_t. SendQueued skips rivals whose
    // team is -1, so such a line reaches nobody.
    return Outgoing{"[colour=#" + strColour + "]" + strOwnName + ": " + strArgument, kChatChannel_Team,
                    static_cast<uint64_t>(static_cast<int64_t>(iTeam))};
  }
  if (strCommand != "/whisper" && strCommand != "/w" && strCommand != "/ignore" && strCommand != "/unignore")
    return direct(ChatText("Gui.Chat.Invalid.Command"));
  // Kept before the lookup, which may rewrite strArgument, so that the not-found answer shows the
  // word as it was typed.
  const std::string strTyped = strArgument.substr(0, strArgument.find(' '));
  const std::vector<RivalName> rivals = ConfabRivalNames();
  const uint64_t uRival = FindRivalByName(strArgument, rivals);
  if (uRival == kNoRival) return direct(ChatWithName("Gui.Chat.Player.Not.Found", strTyped));
  const size_t uWordEnd = strArgument.find(' ');
  const std::string strName = strArgument.substr(0, uWordEnd);
  // With no text after the name the record stays empty, and no whisper is queued.
  if (strCommand == "/whisper" || strCommand == "/w")
    return Outgoing{uWordEnd == std::string::npos ? std::string() : strArgument.substr(uWordEnd + 1),
                    kChatChannel_Whisper, uRival};
  if (strCommand == "/ignore") {
    // Slots of players who left are freed first.
    const QebPlatform::Confab confab = Platform::GetConfab();
    for (uint64_t& uSlot : m_IgnoreList)
      if (uSlot != kNoRival && !confab.FindRival(uSlot).IsValid()) uSlot = kNoRival;
    if (IsIgnored(uRival)) return direct(ChatWithName("Gui.Chat.IgnoreList.Exists", strName));
    IgnoreSender(uRival);  // not stored when all six are taken
    return direct(ChatWithName("Gui.Chat.Ignored", strName));
  }
  // A rival who is not on the list falls through to the empty record, so the command gives no
  // answer.
  for (uint64_t& uSlot : m_IgnoreList)
    if (uSlot == uRival) {
      uSlot = kNoRival;
      return direct(ChatWithName("Gui.Chat.UnIgnored", strName));
    }
  return Outgoing();
}

// Each continue fetches the next page through the loop's step, so a page that lacks a field or is
// refused is used up and does not hold back those behind it. uSender may keep a skipped page's
// value, so it has a meaning only when the result is true.
bool NetChat::TakeLine(const QebPlatform::Confab& confab, uint64_t& uSender, std::string& strLine) {
  uint64_t uDevice = 0;
  for (QebPlatform::Docket page = confab.Receive("TextChatData", uDevice); page.IsValid();
       page = confab.Receive("TextChatData", uDevice)) {
    XtsString line;
    if (!page.GetUint64("RivalSender", uSender) || !page.GetString("ChatString", line)) continue;
    // A line is filed under the player it names only when the device that
    // sent it plays that player: otherwise one member could speak as
    // another, slip past another's ignore, or pass as this player's own copy.
    if (!confab.IsSameDevice(uDevice, uSender)) {
      GameApp::Log(30, "NetChat", "a line for player %llu from device %llu is refused: it does not play that player",
                   static_cast<unsigned long long>(uSender), static_cast<unsigned long long>(uDevice));
      continue;
    }
    if (line.GetText() == nullptr) continue;
    strLine = line.GetText();
    return true;
  }
  return false;
}

QebPlatform::Docket NetChat::MakeLinePage(const QebPlatform::Confab& confab, uint64_t uSender,
                                          const std::string& strText) {
  // The page name and both keys must match the ones TakeLine reads, or the receiving devices skip
  // the line.
  QebPlatform::Docket docket = confab.CreateDocket("TextChatData");
  docket.SetUint64("RivalSender", uSender);
  docket.SetString("ChatString", strText.c_str());
  return docket;
}

void NetChat::ReceiveMessages() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  uint64_t uSender = 0;
  // The size passed on counts the terminator, because ReceiveLine looks for one within the buffer
  // and drops the line without it.
  for (std::string strLine; TakeLine(confab, uSender, strLine);)
    ReceiveLine(uSender, strLine.c_str(), strLine.size() + 1);
}

void NetChat::SendQueued() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  const NetSetup* pSetup = NetSetup::GetInstance();
  const uint64_t uOwn = pSetup != nullptr ? pSetup->GetFirstLocalLobbyPlayerCode() : 0;
  // Pages name this player as the sender whoever they go to, which is what TakeLine's device check
  // on the receiving side needs.
  const auto page = [&confab, uOwn](const std::string& strText) { return MakeLinePage(confab, uOwn, strText); };
  // A match runs with this player on one of its teams.
  const bool bInMatch = ChatMatchTeamOf(uOwn) >= 0;
  for (const Outgoing& out : m_Queue) {
    switch (out.uChannel) {
      case kChatChannel_All:
        confab.Send(page(out.strText));
        break;
      case kChatChannel_Direct:
        confab.SendTo(page(out.strText), out.uTarget);
        break;
      case kChatChannel_Whisper: {
        const QebPlatform::Rival sender = confab.FindRival(uOwn);
        const QebPlatform::Rival target = confab.FindRival(out.uTarget);
        if (!sender.IsValid() || !target.IsValid()) break;  // one of them left
        const XtsString senderName = sender.GetName();
        const XtsString targetName = target.GetName();
        const std::string strTo = "[colour=#D98FD3]" + std::string(senderName.GetText() ? senderName.GetText() : "") +
                                  " " + ChatText("Gui.Chat.Player.Whispers") + ":" + out.strText;
        confab.SendTo(page(strTo), out.uTarget);
        // The first page went to the target alone, so this player gets a second one that names the
        // target in place of the sender.
        const std::string strBack =
            "[colour=#D98FD3]" +
            ChatWithName("Gui.Chat.Player.You.Whisper", targetName.GetText() ? targetName.GetText() : "") + ":" +
            out.strText;
        confab.SendTo(page(strBack), uOwn);
        break;
      }
      case kChatChannel_Team:
        // Each rival whose team is the target (the sender among them): in a
        // match the alliance of the team the rival plays, otherwise its
        // lobby team.
        for (const QebPlatform::Rival& rival : confab.GetRivals()) {
          if (pSetup == nullptr) break;
          const int32_t iMatchTeam = bInMatch ? ChatMatchTeamOf(rival.GetCode()) : -1;
          const int32_t iTeam = bInMatch ? (iMatchTeam >= 0 ? MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iMatchTeam)) : -1)
                                         : ChatLobbyTeam(*pSetup, rival.GetCode());
          // Without the -1 test, a target made from a team of -1 would match every rival that has
          // no team.
          if (iTeam != -1 && static_cast<uint64_t>(static_cast<int64_t>(iTeam)) == out.uTarget)
            confab.SendTo(page(out.strText), rival.GetCode());
        }
        break;
      default:
        QEB_ASSERT(false && "You forgot to set a channel!");
        break;
    }
  }
  // The queue is emptied whole, so a whisper whose sender or target has left is not tried again.
  m_Queue.clear();
}

float NetChat::LogicalUpdate(float fTime) {
  const float fNext = NetIdleService::LogicalUpdate(fTime);
  if (NetSetup::GetInstance() == nullptr) return fNext;
  const QebPlatform::Confab confab = Platform::GetConfab();
  const bool bSession = confab.IsValid() && (confab.GetResult() == QebPlatform::kResult_Pending ||
                                              confab.GetResult() == QebPlatform::kResult_Running);
  if (bSession) {
    // The acknowledgement is applied before new pages are read, so a line that arrives in this
    // same update raises the byte again and stays announced.
    if (m_bNewMessageAcked != 0) m_bNewMessage = m_bNewMessageAcked = 0;
    ReceiveMessages();
    SendQueued();
  } else {
    if (m_bNewMessageAcked != 0) m_bNewMessage = m_bNewMessageAcked = 0;
    // Clear resets m_bHistory, so this runs once after a session with chat ends instead of on each
    // tick. The ignore list goes with the history and does not carry over to the next session.
    if (m_bHistory) Clear();
  }
  return fNext;
}
