// The store service's wire: messages between the store service
// (zarns_storesvc) and its clients over a Unix stream socket. Every message
// is a frame: a u32 little-endian length, then that many bytes (1 to
// kStoreFrameMax). The body starts with its type byte; its fields follow,
// numbers little-endian, texts as a u16 length and the bytes. Everything read
// from the socket is outside input: the reader checks every length and
// count against the bounds below and fails the whole message on the first
// fault.
#pragma once

#include <sys/un.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

inline constexpr uint32_t kStoreFrameMax = 64 * 1024;
inline constexpr uint32_t kStoreKeyMax = 255;     // lobby data keys
inline constexpr uint32_t kStoreValueMax = 8192;  // lobby data values
inline constexpr uint32_t kStoreNameMax = 255;    // persona names
inline constexpr uint32_t kStoreMembersMax = 250;  // members of one lobby
inline constexpr uint32_t kStoreLobbyDataMax = 40 * 1024;  // keys and values of one lobby, in bytes
inline constexpr uint32_t kStoreFiltersMax = 32;  // numeric filters of one search
inline constexpr uint32_t kStoreResultsMax = 50;  // lobbies of one search answer
inline constexpr uint32_t kStoreAchievementNameMax = 128;  // a store achievement's name
inline constexpr uint32_t kStoreAchievementsMax = 400;     // achievements of one user (one answer fits a frame)
inline constexpr uint32_t kStoreOverlayTextMax = 2048;     // an overlay call's page or address
inline constexpr uint32_t kStoreTicketSize = 64;           // an authentication ticket's bytes
inline constexpr uint32_t kStoreAccountKeySize = 64;       // a local account's key (lower-case hex digits)
inline constexpr uint32_t kStoreBoardNameMax = 128;        // a leaderboard's name
inline constexpr uint32_t kStoreBoardDetailsMax = 5;       // detail values of one leaderboard entry
inline constexpr uint32_t kStoreBoardRowsMax = 128;        // entries of one download answer
inline constexpr uint32_t kStoreTextRulesMax = 256;        // texts of the store's text filter
inline constexpr uint32_t kStoreTextRuleMax = 64;          // bytes of one of them

enum StoreMessage : uint8_t {
  // Client to service.
  // u64 wanted user id (0: any), text persona name, text the local
  // account's key (empty, or kStoreAccountKeySize lower-case hex digits).
  // A key's account has one user id for good: the one wanted when the
  // account is new and the id free, else one the service picks. Without a
  // key the wanted id is given when nobody is on as it and no account
  // holds it; 0 gets a new id for this connection only.
  kStoreMsg_Logon = 1,
  kStoreMsg_SetTime = 2,       // u32 server time
  kStoreMsg_CreateLobby = 3,   // u64 call, i32 type (0-3), i32 most members
  kStoreMsg_JoinLobby = 4,     // u64 call, u64 lobby
  kStoreMsg_LeaveLobby = 5,    // u64 lobby
  kStoreMsg_SetLobbyData = 6,  // u64 lobby, text key, text value
  kStoreMsg_DeleteLobbyData = 7,  // u64 lobby, text key
  kStoreMsg_SetJoinable = 8,   // u64 lobby, u8 joinable
  kStoreMsg_Kick = 9,          // u64 lobby, u64 user
  kStoreMsg_RequestList = 10,  // u64 call, u8 count, {text key, i8 comparison, i64 value or text}..., u8 most results
  kStoreMsg_PeerPort = 11,     // u16 the client's datagram port on 127.0.0.1 (once, after the logon)
  kStoreMsg_PeerRequest = 12,  // u64 user: where to send datagrams to that user
  kStoreMsg_SetAchievement = 13,    // text achievement name (set for the user, kept until stored)
  kStoreMsg_StoreStats = 14,        // (none): the user's statistics and achievements are written
  kStoreMsg_ListAchievements = 15,  // (none): answered by kStoreMsg_Achievements
  kStoreMsg_Overlay = 16,           // text page, text address or user: logged, nothing is shown
  kStoreMsg_RequestTicket = 17,     // (none): a new authentication ticket, answered by kStoreMsg_Ticket
  kStoreMsg_CheckTicket = 18,       // u64 user, text ticket: answered by kStoreMsg_TicketCheck
  // Leaderboards. Sort 1 ascending (lower is better), 2 descending; display
  // 1 numeric, 2 seconds, 3 milliseconds. Upload method 1 keeps the better
  // score, 2 replaces it. Download type 0 global ranks start to end (from
  // 1), 1 around the user (start and end relative to the user's rank), 2
  // the user and friends.
  kStoreMsg_FindBoard = 60,      // u64 call, text name, u8 create, i32 sort, i32 display
  kStoreMsg_UploadScore = 61,    // u64 call, u64 board, i32 method, i32 score, u8 count, i32 detail...
  kStoreMsg_DownloadScores = 62, // u64 call, u64 board, i32 type, i32 start, i32 end
  // Service to client.
  // u32 result (1 OK, 2 the wanted id is on already, 3 it is a local
  // account's), u64 user id, u32 server time, u8 1 when the id is the
  // local account's own (0: this connection's only).
  kStoreMsg_LogonAck = 101,
  kStoreMsg_Time = 102,         // u32 server time
  kStoreMsg_UserOnline = 103,   // u64 user, text persona name
  kStoreMsg_UserOffline = 104,  // u64 user
  kStoreMsg_LobbyCreated = 105, // u64 call, u32 result (1 OK), u64 lobby (its record came before)
  kStoreMsg_LobbyEnter = 106,   // u64 call, u64 lobby, u32 response (1 success; the record came before)
  kStoreMsg_LobbyState = 107,   // the lobby record (StoreLobbyRecord)
  kStoreMsg_LobbyDataUpdate = 108,  // u64 lobby, u64 member (the lobby itself for its data)
  kStoreMsg_LobbyChatUpdate = 109,  // u64 lobby, u64 changed user, u64 maker, u32 change bits
  kStoreMsg_LobbyKicked = 110,  // u64 lobby, u64 by
  kStoreMsg_LobbyList = 111,    // u64 call, u8 count, u64 lobby... (their records came before)
  // u64 user, u16 send port, u16 receive port, the pair's secret (16
  // bytes): datagrams to the user go to the send port, the user's come
  // from the receive port. Ports 0: no link (refused, or the user left).
  kStoreMsg_PeerEndpoint = 112,
  kStoreMsg_Achievements = 113,  // u16 count, text name... (the user's achievements, in name order)
  kStoreMsg_Ticket = 114,        // text ticket (kStoreTicketSize bytes)
  kStoreMsg_TicketCheck = 115,   // u64 user, text ticket, u8 1 when the ticket is that user's
  // u16 count, text rejected... (the store's text filter, sent after the
  // logon's answer): texts the store does not let users show.
  kStoreMsg_TextFilter = 116,
  kStoreMsg_BoardFound = 160,      // u64 call, u64 board (0: none), text name, u32 entry count, i32 sort, i32 display
  kStoreMsg_ScoreUploaded = 161,   // u64 call, u64 board, u8 success, u8 changed, i32 score, i32 new rank, i32 old rank
  // u64 call, u64 board, u32 entry count, u16 count, then per entry: u64
  // user, i32 rank, i32 score, u8 count, i32 detail..., text persona name.
  kStoreMsg_ScoresDownloaded = 162,
};

// The store's lobby enter responses.
enum StoreEnterResponse : uint32_t {
  kStoreEnter_Success = 1,
  kStoreEnter_DoesntExist = 2,
  kStoreEnter_NotAllowed = 3,
  kStoreEnter_Full = 4,
  kStoreEnter_Error = 5,
};

// The store's result codes the workshop and the cloud files answer with.
inline constexpr int32_t kStoreResult_OK = 1;
inline constexpr int32_t kStoreResult_Fail = 2;
inline constexpr int32_t kStoreResult_NoConnection = 3;
inline constexpr int32_t kStoreResult_FileNotFound = 9;
inline constexpr int32_t kStoreResult_AccessDenied = 15;
inline constexpr int32_t kStoreResult_LimitExceeded = 25;

// Bits of a membership change.
enum StoreMemberChange : uint32_t {
  kStoreChange_Entered = 1,
  kStoreChange_Left = 2,
  kStoreChange_Disconnected = 4,
  kStoreChange_Kicked = 8,
  kStoreChange_Banned = 16,
};

// A filter of a lobby search. Numeric: the lobby's value of the key, read
// with strtoll (base 0), against iValue; comparison -2 at most, -1 less, 0
// equal, 1 greater, 2 at least, 3 not equal. Text (kStoreCompare_Text): the
// value equals strText exactly. A lobby without the key never matches.
inline constexpr int32_t kStoreCompare_Text = 100;
struct StoreLobbyFilter {
  std::string strKey;
  int64_t iValue = 0;
  int32_t iComparison = 0;
  std::string strText;
};
bool StoreFilterMatches(const StoreLobbyFilter& filter, const std::string* pValue);

// What a member or a searching client knows of a lobby.
struct StoreLobbyRecord {
  uint64_t uLobby = 0;
  uint64_t uOwner = 0;
  int32_t iType = 0;
  int32_t iMaxMembers = 0;
  bool bJoinable = true;
  std::vector<uint64_t> members;  // joining order
  std::vector<std::pair<std::string, std::string>> data;  // key order
};

// Builds one message body.
class StoreWireWriter {
 public:
  explicit StoreWireWriter(StoreMessage eType) { m_Bytes.push_back(eType); }
  StoreWireWriter& U8(uint8_t v);
  StoreWireWriter& U16(uint16_t v);
  StoreWireWriter& U32(uint32_t v);
  StoreWireWriter& U64(uint64_t v);
  StoreWireWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  StoreWireWriter& I64(int64_t v) { return U64(static_cast<uint64_t>(v)); }
  // Texts longer than 65,535 bytes are cut; callers keep to their bounds.
  StoreWireWriter& Text(std::string_view text);
  StoreWireWriter& Lobby(const StoreLobbyRecord& lobby);
  StoreWireWriter& Bytes(const uint8_t* pBytes, size_t uSize);
  const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
  // The body with its length in front, ready to send; empty when the body
  // is longer than a frame.
  std::vector<uint8_t> Frame() const;

 private:
  std::vector<uint8_t> m_Bytes;
};

// Reads one message body. Any read past the end, text over its bound or
// count over its bound fails the reader; later reads give zeros.
class StoreWireReader {
 public:
  StoreWireReader(const uint8_t* pBytes, size_t uSize) : m_pBytes(pBytes), m_uSize(uSize) {}
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  uint64_t U64();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int64_t I64() { return static_cast<int64_t>(U64()); }
  std::string Text(uint32_t uMax);
  bool Lobby(StoreLobbyRecord& lobby);
  // Exactly uSize bytes into pOut (zeros after a fault).
  void Bytes(uint8_t* pOut, size_t uSize);
  bool Ok() const { return m_bOk; }
  // True when the whole body was read without a fault.
  bool Done() const { return m_bOk && m_uPos == m_uSize; }
  void Fail() { m_bOk = false; }

 private:
  bool Take(size_t uCount);
  const uint8_t* m_pBytes;
  size_t m_uSize;
  size_t m_uPos = 0;
  bool m_bOk = true;
};

// Cuts a byte stream into frames.
class StoreFrameBuffer {
 public:
  enum Status { kNone, kFrame, kMalformed };
  void Append(const uint8_t* pBytes, size_t uSize) { m_Bytes.insert(m_Bytes.end(), pBytes, pBytes + uSize); }
  // kFrame: body holds the next frame's body. kMalformed: a length of 0 or
  // over kStoreFrameMax; the stream cannot be resynchronised.
  Status Next(std::vector<uint8_t>& body);
  size_t Pending() const { return m_Bytes.size() - m_uStart; }

 private:
  std::vector<uint8_t> m_Bytes;
  size_t m_uStart = 0;
};

// Datagrams between the clients (peer packets), all on 127.0.0.1: the
// sender's user id (u64), the secret the service issued to the pair, the
// channel (u8), then 1 to kStorePeerPayloadMax payload bytes.
inline constexpr uint32_t kStorePeerSecretSize = 16;
inline constexpr uint32_t kStorePeerHeaderSize = 8 + kStorePeerSecretSize + 1;
inline constexpr uint32_t kStorePeerPayloadMax = 1200;
inline constexpr uint32_t kStorePeerDatagramMax = kStorePeerHeaderSize + kStorePeerPayloadMax;

// Where the service listens: ZARNS_STORE_SOCKET when set and not empty,
// else "$XDG_RUNTIME_DIR/zarns/store.sock"; false when neither gives an
// absolute path.
bool GetStoreSocketPath(std::string& strPath);
// The Unix socket address of the path; false when the path is empty or too
// long for one.
bool MakeStoreSocketAddress(const std::string& strPath, sockaddr_un& address);
// Whether a service accepts a connection on the path (it is not logged on
// to, and the connection is closed at once).
bool IsStoreServiceAnswering(const std::string& strPath);

}  // namespace sys
