// Text chat between the players of an online lobby or match: "TextChatData"
// lines with the sender's lobby player code, exchanged through the confab
// while its session is active. Received lines lose their colour markup
// ("[colour=#RRGGBB]" starts a colour, "[/colour]" ends it) to colour runs
// and go into the chat store the chat boxes show, at most kMaxHistory of
// them (the oldest go first). Typed lines go to every player, or with the
// commands "/team" ("/t"), "/whisper" ("/w") to a team or one rival;
// "/ignore", "/unignore", "/ignorelist" and "/help" ("/h") answer this
// player alone. In a match a player's team and colour are those of the
// match's team it plays (the team's alliance and colour), in the lobby
// those of its lobby team option.
//
// An engine service that the game flow creates at boot; it runs every
// logic tick on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ui/cVI2_ChatStore.h"
#include "game/netplay/NetIdleService.h"
#include "qeb/qebplatform/QebPlatformConfab.h"

inline constexpr GUID CLSID_NetChat = {
    0xD7B56F8B, 0xC34F, 0x47A7, {0xAC, 0x3F, 0x03, 0xDE, 0x73, 0x49, 0x54, 0x7B}};

class NetChat : public NetSingleService<NetChat> {
  QEB_DECLARE_CLASS_RECORD(NetChat, XServiceClass)

 public:
  static constexpr uint32_t kMaxHistory = 100;
  // A received line is cut at this many bytes.
  static constexpr uint32_t kMaxLineBytes = 512;
  static constexpr uint32_t kIgnoreSlots = 6;
  static constexpr uint64_t kNoRival = 4294967295ull;

  NetChat();
  ~NetChat() override;

  // The lobby's messages; the current chat store while the service lives.
  cVI2_ChatStore& GetMessages() { return m_Messages; }

  // A line arrived: the new-message byte (acknowledged by the UI's chat
  // monitor; the next update clears both) and the second new-message byte
  // (the lobby's chat box clears it once it was seen).
  void MarkNewMessage() {
    m_bNewMessage = 1;
    m_bNewMessage2 = 1;
  }
  bool IsNewMessage() const { return m_bNewMessage == 1; }
  void AcknowledgeNewMessage() { m_bNewMessageAcked = 1; }
  bool IsNewMessage2() const { return m_bNewMessage2 == 1; }
  void ClearNewMessage2() { m_bNewMessage2 = 0; }
  float LogicalUpdate(float fTime) override;

  enum Channel : uint32_t {
    kChatChannel_All = 0,
    kChatChannel_Team = 1,
    kChatChannel_Whisper = 2,
    kChatChannel_Direct = 3,
  };
  struct Outgoing {
    std::string strText;
    uint32_t uChannel = kChatChannel_All;
    uint64_t uTarget = kNoRival;
  };
  // A typed line: its outgoing record (ParseInput) queued for the next
  // update while the confab is active and the line is not empty (ignored
  // otherwise); a record with no text is dropped.
  void SendChat(const char* pszText);
  size_t GetQueuedCount() const { return m_Queue.size(); }
  const std::vector<Outgoing>& GetQueue() const { return m_Queue; }
  // The record a typed line makes (an empty one without the local rival).
  Outgoing ParseInput(const std::string& strLine);
  // A received line from a sender, its buffer of uSize bytes: dropped when
  // the buffer holds no terminator or the sender is ignored, cut at
  // kMaxLineBytes. The local
  // player's own line shows "Gui.Chat.You" for its name when the name
  // stands before the line's first space.
  void ReceiveLine(uint64_t uSender, const char* pData, size_t uSize);
  // The lines other players' devices said that were shown, counted since
  // the service began, and the player who said the last of them (0 before
  // any).
  uint32_t GetHeardCount() const { return m_uHeard; }
  uint64_t GetLastHeardSender() const { return m_uLastHeardSender; }
  // Empties the history, the queue and the ignore list.
  void Clear();
  bool IgnoreSender(uint64_t uCode);  // false when all slots are taken or it is listed
  bool IsIgnored(uint64_t uCode) const;

  // The markup of a line: the text without its colour tags and the colour
  // runs at the places the tags stood (byte positions of the text).
  static void ParseMarkup(const std::string& strLine, std::string& strText, std::vector<FM_ColourMarker>& spans);
  // The rival a typed name means: the only non-local rival whose name holds
  // it, else the unique best score (a point per matching position, 20 more
  // for the whole name, 10 more for a prefix); kNoRival for none or a tie.
  // The word is rewritten to the winner's full name.
  struct RivalName {
    std::string strName;
    uint64_t uCode = 0;
    bool bLocal = false;
  };
  static uint64_t FindRivalByName(std::string& strWord, const std::vector<RivalName>& rivals);

  // The "TextChatData" page of a line said by the player of that code.
  static QebPlatform::Docket MakeLinePage(const QebPlatform::Confab& confab, uint64_t uSender,
                                          const std::string& strText);
  // Takes the confab's pending chat pages up to the first one that reads,
  // its sender and its line (as sent, markup included); false when none is
  // left. A page whose device does not play the player it names is
  // refused with a line in the log and skipped.
  static bool TakeLine(const QebPlatform::Confab& confab, uint64_t& uSender, std::string& strLine);

 private:
  void ReceiveMessages();
  void SendQueued();
  cVI2_ChatStore m_Messages;
  std::vector<Outgoing> m_Queue;
  // The confab's rivals as names for the commands.
  static std::vector<RivalName> ConfabRivalNames();
  uint64_t m_IgnoreList[kIgnoreSlots];
  uint8_t m_bNewMessage = 0;
  uint8_t m_bNewMessageAcked = 0;
  uint8_t m_bNewMessage2 = 0;
  bool m_bUnread = false;
  uint32_t m_uHeard = 0;
  uint64_t m_uLastHeardSender = 0;
  bool m_bHistory = false;
};
