// The store service's leaderboards: boards found or created by name (sort
// ascending or descending, a display type), each with at most one entry per
// user (score and up to kStoreBoardDetailsMax details), ranked by the
// board's sort, ties in the order they were reached. Uploads keep the
// better score unless forced; downloads give a global rank range, a range
// around the user, or the user and friends. The loopback store serves one
// application, so one set of boards.
//
// Kept in the service's folder as "leaderboards.txt", written whole
// through a temporary renamed over it after every change and read at the
// first request. Everything read from the file is outside input: a file
// that does not parse reads as no boards with one log line, and is moved
// aside so that its bytes are not lost.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sys/store/SysStoreWire.h"

namespace tools {

inline constexpr uint64_t kStoreBoardsFileMax = 16 * 1024 * 1024;
inline constexpr size_t kStoreBoardsMax = 1024;          // boards of the service
inline constexpr size_t kStoreBoardEntriesMax = 100000;  // entries of one board

class StoreLeaderboards {
 public:
  struct Entry {
    uint64_t uUser = 0;
    int32_t iScore = 0;
    std::vector<int32_t> details;
  };
  struct Board {
    std::string strName;
    int32_t iSort = 2;     // 1 ascending, 2 descending
    int32_t iDisplay = 1;  // 1 numeric, 2 seconds, 3 milliseconds
    std::vector<Entry> entries;  // rank order
  };
  using LogFn = std::function<void(const std::string&)>;
  explicit StoreLeaderboards(LogFn log) : m_Log(std::move(log)) {}

  // Where the file goes; read at the first request after it is set. Empty:
  // the boards are kept in memory only.
  void SetFolder(const std::string& strFolder);

  // The board's handle (its position from 1), 0 when it is not there and
  // not created or the name or its values are invalid.
  uint64_t Find(const std::string& strName, bool bCreate, int32_t iSort, int32_t iDisplay);
  const Board* GetBoard(uint64_t uBoard) const;
  struct Upload {
    bool bSuccess = false;
    bool bChanged = false;
    int32_t iRank = 0, iPreviousRank = 0;  // 0: none
  };
  Upload UploadScore(uint64_t uBoard, uint64_t uUser, int32_t iMethod, int32_t iScore,
                     const std::vector<int32_t>& details);
  // The entries asked for, each with its global rank (from 1); at most
  // kStoreBoardRowsMax of them.
  std::vector<std::pair<int32_t, const Entry*>> Download(uint64_t uBoard, uint64_t uUser, int32_t iType,
                                                         int32_t iStart, int32_t iEnd,
                                                         const std::vector<uint64_t>& friends) const;
  // Persona names of the users that have entries (kept with the boards).
  void SetName(uint64_t uUser, const std::string& strName);
  std::string GetName(uint64_t uUser) const;

  // A leaderboard request of a logged-on user: the answer to send, or none
  // for a bad request (why says what was wrong). Friends are the other
  // users logged on.
  std::optional<sys::StoreWireWriter> HandleRequest(uint8_t uType, sys::StoreWireReader& in, uint64_t uUser,
                                                    const std::vector<uint64_t>& friends, std::string& strWhy);
  static bool IsRequest(uint8_t uType) {
    return uType == sys::kStoreMsg_FindBoard || uType == sys::kStoreMsg_UploadScore ||
           uType == sys::kStoreMsg_DownloadScores;
  }

  // The file's text, and its reader: false (and why) for text that is not
  // a boards file; the boards and names are then empty.
  static std::string Format(const std::vector<Board>& boards, const std::map<uint64_t, std::string>& names);
  static bool Parse(const std::string& strText, std::vector<Board>& boards, std::map<uint64_t, std::string>& names,
                    std::string& strWhy);

 private:
  void Load();
  void Save();
  static bool Better(const Board& board, int32_t iA, int32_t iB);

  LogFn m_Log;
  std::string m_strFolder;
  bool m_bLoaded = false;
  std::vector<Board> m_Boards;
  std::map<uint64_t, std::string> m_Names;
};

}  // namespace tools
