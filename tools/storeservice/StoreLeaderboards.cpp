/*
 * Keeps ranked score boards and user names in memory and in one text file that is read when first
 * needed. HandleRequest turns a find, upload or download request into a call of Find, UploadScore
 * or Download and writes the answer. A board's id is its place in m_Boards plus 1, and a rank is
 * an entry's place on its board plus 1, so both rest on the order of the vectors, which Format and
 * Parse keep. The const methods do not load the file: Load must have run before them.
 */
#include "tools/storeservice/StoreLeaderboards.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "sys/base/SysFile.h"
#include "sys/base/SysFileWrite.h"

namespace tools {

namespace {

constexpr const char* kFileName = "leaderboards.txt";
constexpr const char* kFirstLine = "zarns leaderboards 1";

// Texts kept on a line of their own: printable bytes only (no line breaks).
bool IsLineText(const std::string& strText, size_t uMax) {
  // Bytes from 0x80 up pass, so UTF-8 names are kept. The cast below matters where char is signed:
  // those bytes would be negative and count as control characters.
  if (strText.empty() || strText.size() > uMax) return false;
  for (const char c : strText)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

// Takes the next word whole or not at all: "12x" fails at the x, a number too long for 64 bits
// sets errno, and iValue is left as it was on failure.
bool ReadNumber(std::istringstream& in, int64_t iLow, int64_t iHigh, int64_t& iValue) {
  std::string strWord;
  if (!(in >> strWord)) return false;
  char* pEnd = nullptr;
  errno = 0;
  const long long iRead = std::strtoll(strWord.c_str(), &pEnd, 10);
  if (errno != 0 || pEnd == strWord.c_str() || *pEnd != '\0' || iRead < iLow || iRead > iHigh) return false;
  iValue = iRead;
  return true;
}

bool ReadUser(std::istringstream& in, uint64_t& uUser) {
  std::string strWord;
  if (!(in >> strWord) || strWord.size() < 3 || strWord.compare(0, 2, "0x") != 0) return false;
  char* pEnd = nullptr;
  errno = 0;
  uUser = std::strtoull(strWord.c_str() + 2, &pEnd, 16);
  // 18 characters are "0x" and 16 digits, the form Format writes. uUser may have been changed even
  // when the result is false.
  return errno == 0 && *pEnd == '\0' && uUser != 0 && strWord.size() <= 18;
}

// The rest of the line after one separating space.
std::string Rest(std::istringstream& in) {
  std::string strRest;
  std::getline(in, strRest);
  // Just one space goes, so a name that begins with a space survives: after "board 1 2", the rest
  // "  x" gives " x".
  if (!strRest.empty() && strRest[0] == ' ') strRest.erase(0, 1);
  return strRest;
}

}  // namespace

void StoreLeaderboards::SetFolder(const std::string& strFolder) {
  // Nothing is read here; clearing m_bLoaded makes the next Load drop the old boards and names and
  // read the new folder's file.
  if (strFolder == m_strFolder && m_bLoaded) return;
  m_strFolder = strFolder;
  m_bLoaded = false;
}

bool StoreLeaderboards::Better(const Board& board, int32_t iA, int32_t iB) {
  // Sort 1 ranks low scores first, otherwise high ones come first. Equal scores are not better
  // either way, which the tie rules in UploadScore and Parse rely on.
  return board.iSort == 1 ? iA < iB : iA > iB;
}

uint64_t StoreLeaderboards::Find(const std::string& strName, bool bCreate, int32_t iSort, int32_t iDisplay) {
  Load();
  if (!IsLineText(strName, sys::kStoreBoardNameMax)) return 0;
  // An existing board is returned as it is, whatever sort and display were asked for; they matter
  // just for a new one.
  for (size_t i = 0; i < m_Boards.size(); ++i)
    if (m_Boards[i].strName == strName) return i + 1;
  if (!bCreate || (iSort != 1 && iSort != 2) || iDisplay < 1 || iDisplay > 3 || m_Boards.size() >= kStoreBoardsMax)
    return 0;
  // New boards go at the end, since inserting one elsewhere would shift the ids already given out.
  m_Boards.push_back({strName, iSort, iDisplay, {}});
  m_Log("leaderboard \"" + strName + "\" created (sort " + std::to_string(iSort) + ", display " +
        std::to_string(iDisplay) + ")");
  Save();
  return m_Boards.size();
}

// The pointer leads into m_Boards and is good until that vector changes, so fetch it after Find,
// which may add a board.
const StoreLeaderboards::Board* StoreLeaderboards::GetBoard(uint64_t uBoard) const {
  return uBoard >= 1 && uBoard <= m_Boards.size() ? &m_Boards[uBoard - 1] : nullptr;
}

StoreLeaderboards::Upload StoreLeaderboards::UploadScore(uint64_t uBoard, uint64_t uUser, int32_t iMethod,
                                                         int32_t iScore, const std::vector<int32_t>& details) {
  Upload result;
  Load();
  if (uBoard < 1 || uBoard > m_Boards.size() || uUser == 0 || (iMethod != 1 && iMethod != 2) ||
      details.size() > sys::kStoreBoardDetailsMax)
    return result;
  Board& board = m_Boards[uBoard - 1];
  auto it = std::find_if(board.entries.begin(), board.entries.end(),
                         [uUser](const Entry& entry) { return entry.uUser == uUser; });
  result.bSuccess = true;
  if (it != board.entries.end()) {
    // Taken before the erase, while the old entry still has its place.
    result.iPreviousRank = static_cast<int32_t>(it - board.entries.begin()) + 1;
    // Method 1 keeps the better score, and an equal one does not replace it: the upload succeeds
    // with its rank unchanged. Method 2 goes on and replaces the old score even with a worse one.
    if (iMethod == 1 && !Better(board, iScore, it->iScore)) {
      result.iRank = result.iPreviousRank;
      return result;
    }
    // The old entry goes first so that the new rank is counted without it; a full board therefore
    // still takes a new score from a user already on it.
    board.entries.erase(it);
  } else if (board.entries.size() >= kStoreBoardEntriesMax) {
    result.bSuccess = false;
    return result;
  }
  // After every entry that is as good: ties keep the order they came in.
  auto at = std::find_if(board.entries.begin(), board.entries.end(),
                         [&](const Entry& entry) { return Better(board, iScore, entry.iScore); });
  // On a high-first board of 90, 70, 70, 50 a new user's 70 lands before the 50, at rank 4. If the
  // 90 is replaced by 70 instead, the board is 70, 70, 50 after the erase and the new rank is 3,
  // with 1 as the previous rank.
  at = board.entries.insert(at, {uUser, iScore, details});
  result.bChanged = true;
  result.iRank = static_cast<int32_t>(at - board.entries.begin()) + 1;
  Save();
  return result;
}

std::vector<std::pair<int32_t, const StoreLeaderboards::Entry*>> StoreLeaderboards::Download(
    uint64_t uBoard, uint64_t uUser, int32_t iType, int32_t iStart, int32_t iEnd,
    const std::vector<uint64_t>& friends) const {
  // The rows point into the board's entries, so use them before the next upload.
  std::vector<std::pair<int32_t, const Entry*>> rows;
  const Board* pBoard = GetBoard(uBoard);
  if (pBoard == nullptr) return rows;
  const int64_t iCount = static_cast<int64_t>(pBoard->entries.size());
  // Both ends are included and cut to the board. On an empty board iLast becomes -1 and no row is
  // taken. 64-bit positions keep the sums below from overflowing for extreme 32-bit starts and
  // ends.
  const auto Take = [&](int64_t iFirst, int64_t iLast) {  // 0-based positions
    iFirst = std::max<int64_t>(iFirst, 0);
    iLast = std::min<int64_t>(iLast, iCount - 1);
    for (int64_t i = iFirst; i <= iLast && rows.size() < sys::kStoreBoardRowsMax; ++i)
      rows.emplace_back(static_cast<int32_t>(i + 1), &pBoard->entries[static_cast<size_t>(i)]);
  };
  if (iType == 0) {
    // Type 0 takes ranks from 1 on: 1 to 10 are positions 0 to 9.
    Take(static_cast<int64_t>(iStart) - 1, static_cast<int64_t>(iEnd) - 1);
  } else if (iType == 1) {
    const auto it = std::find_if(pBoard->entries.begin(), pBoard->entries.end(),
                                 [uUser](const Entry& entry) { return entry.uUser == uUser; });
    if (it == pBoard->entries.end()) return rows;
    const int64_t iAt = it - pBoard->entries.begin();
    // Type 1 counts from the user's own entry: at rank 5, -2 to 2 gives ranks 3 to 7. At rank 1
    // the same range gives ranks 1 to 3, as the window is cut and not moved.
    Take(iAt + iStart, iAt + iEnd);
  } else if (iType == 2) {
    // Type 2 picks out the user and the friends, who keep their rank on the whole board instead of
    // being numbered anew.
    for (int64_t i = 0; i < iCount && rows.size() < sys::kStoreBoardRowsMax; ++i) {
      const uint64_t uEntry = pBoard->entries[static_cast<size_t>(i)].uUser;
      if (uEntry == uUser || std::find(friends.begin(), friends.end(), uEntry) != friends.end())
        rows.emplace_back(static_cast<int32_t>(i + 1), &pBoard->entries[static_cast<size_t>(i)]);
    }
  }
  return rows;
}

void StoreLeaderboards::SetName(uint64_t uUser, const std::string& strName) {
  Load();
  if (uUser == 0 || !IsLineText(strName, sys::kStoreNameMax)) return;
  auto it = m_Names.find(uUser);
  if (it != m_Names.end() && it->second == strName) return;
  // Held in memory for now; the name reaches the file with the next Save, which a new board or a
  // changed score brings.
  m_Names[uUser] = strName;
}

std::string StoreLeaderboards::GetName(uint64_t uUser) const {
  const auto it = m_Names.find(uUser);
  return it != m_Names.end() ? it->second : std::string();
}

std::optional<sys::StoreWireWriter> StoreLeaderboards::HandleRequest(uint8_t uType, sys::StoreWireReader& in,
                                                                     uint64_t uUser,
                                                                     const std::vector<uint64_t>& friends,
                                                                     std::string& strWhy) {
  // Each request begins with the call number, which the answer repeats. A type that is neither
  // find nor upload is read as a download, so the caller must pass no other types.
  const uint64_t uCall = in.U64();
  if (uType == sys::kStoreMsg_FindBoard) {
    const std::string strName = in.Text(sys::kStoreBoardNameMax);
    const bool bCreate = in.U8() != 0;
    const int32_t iSort = in.I32();
    const int32_t iDisplay = in.I32();
    if (!in.Done()) {
      strWhy = "leaderboard find";
      return std::nullopt;
    }
    const uint64_t uBoard = Find(strName, bCreate, iSort, iDisplay);
    const Board* pBoard = GetBoard(uBoard);
    sys::StoreWireWriter answer(sys::kStoreMsg_BoardFound);
    answer.U64(uCall).U64(uBoard).Text(pBoard ? pBoard->strName : strName);
    answer.U32(pBoard ? static_cast<uint32_t>(pBoard->entries.size()) : 0);
    answer.I32(pBoard ? pBoard->iSort : 0).I32(pBoard ? pBoard->iDisplay : 0);
    return answer;
  }
  const uint64_t uBoard = in.U64();
  if (uType == sys::kStoreMsg_UploadScore) {
    const int32_t iMethod = in.I32();
    const int32_t iScore = in.I32();
    const uint8_t uCount = in.U8();
    // Fails the reader before the loop, so a count over the limit reads no details and the request
    // is refused as malformed.
    if (uCount > sys::kStoreBoardDetailsMax) in.Fail();
    std::vector<int32_t> details;
    for (uint8_t i = 0; i < uCount && in.Ok(); ++i) details.push_back(in.I32());
    if (!in.Done()) {
      strWhy = "leaderboard upload";
      return std::nullopt;
    }
    const Upload upload = UploadScore(uBoard, uUser, iMethod, iScore, details);
    // bChanged is set just for a board that exists, so GetBoard cannot return null here.
    if (upload.bChanged)
      m_Log(std::to_string(iScore) + " uploaded to leaderboard \"" + GetBoard(uBoard)->strName + "\", rank " +
            std::to_string(upload.iRank));
    sys::StoreWireWriter answer(sys::kStoreMsg_ScoreUploaded);
    answer.U64(uCall).U64(uBoard).U8(upload.bSuccess ? 1 : 0).U8(upload.bChanged ? 1 : 0).I32(iScore);
    answer.I32(upload.iRank).I32(upload.iPreviousRank);
    return answer;
  }
  const int32_t iType = in.I32();
  const int32_t iStart = in.I32();
  const int32_t iEnd = in.I32();
  if (!in.Done() || iType < 0 || iType > 2) {
    strWhy = "leaderboard download";
    return std::nullopt;
  }
  // Download and GetName are const and take what is in memory, so a download that comes first must
  // load the file itself.
  Load();
  const auto rows = Download(uBoard, uUser, iType, iStart, iEnd, friends);
  const Board* pBoard = GetBoard(uBoard);
  sys::StoreWireWriter answer(sys::kStoreMsg_ScoresDownloaded);
  // An unknown board is no malformed request: it is answered with a count of 0 and no rows.
  answer.U64(uCall).U64(uBoard).U32(pBoard ? static_cast<uint32_t>(pBoard->entries.size()) : 0);
  answer.U16(static_cast<uint16_t>(rows.size()));
  for (const auto& [iRank, pEntry] : rows) {
    // UploadScore and Parse both hold the details to kStoreBoardDetailsMax, which lets their count
    // go out as one byte.
    answer.U64(pEntry->uUser).I32(iRank).I32(pEntry->iScore).U8(static_cast<uint8_t>(pEntry->details.size()));
    for (const int32_t iDetail : pEntry->details) answer.I32(iDetail);
    answer.Text(GetName(pEntry->uUser));
  }
  return answer;
}

std::string StoreLeaderboards::Format(const std::vector<Board>& boards, const std::map<uint64_t, std::string>& names) {
  std::string strText = std::string(kFirstLine) + "\n";
  char szLine[96];
  for (const Board& board : boards) {
    strText += "board " + std::to_string(board.iSort) + " " + std::to_string(board.iDisplay) + " " + board.strName + "\n";
    // Entries follow their board in rank order, so no rank is written. User 5 with a score of 70
    // and details 3 and 9 becomes "entry 0x0000000000000005 70 2 3 9".
    for (const Entry& entry : board.entries) {
      std::snprintf(szLine, sizeof szLine, "entry 0x%016" PRIX64 " %d %zu", entry.uUser, entry.iScore,
                    entry.details.size());
      strText += szLine;
      for (const int32_t iDetail : entry.details) strText += " " + std::to_string(iDetail);
      strText += "\n";
    }
  }
  for (const auto& [uUser, strName] : names) {
    std::snprintf(szLine, sizeof szLine, "name 0x%016" PRIX64 " ", uUser);
    strText += szLine + strName + "\n";
  }
  return strText;
}

bool StoreLeaderboards::Parse(const std::string& strText, std::vector<Board>& boards,
                              std::map<uint64_t, std::string>& names, std::string& strWhy) {
  boards.clear();
  names.clear();
  std::istringstream lines(strText);
  std::string strLine;
  size_t uLine = 0;
  // Empties both outputs, so a failed parse never leaves half a list; Load relies on this, as it
  // parses straight into the members.
  const auto Fail = [&](const char* pszWhat) {
    strWhy = "line " + std::to_string(uLine) + ": " + pszWhat;
    boards.clear();
    names.clear();
    return false;
  };
  size_t uEntries = 0;
  while (std::getline(lines, strLine)) {
    ++uLine;
    if (uLine == 1) {
      if (strLine != kFirstLine) return Fail("not a leaderboards file");
      continue;
    }
    // An empty line leaves strKind empty and is refused at the end as no known kind.
    std::istringstream in(strLine);
    std::string strKind;
    in >> strKind;
    int64_t iValue = 0;
    if (strKind == "board") {
      Board board;
      if (!ReadNumber(in, 1, 2, iValue)) return Fail("a board's sort is not 1 or 2");
      board.iSort = static_cast<int32_t>(iValue);
      if (!ReadNumber(in, 1, 3, iValue)) return Fail("a board's display is not 1 to 3");
      board.iDisplay = static_cast<int32_t>(iValue);
      // The name comes last on its line because it may hold spaces.
      board.strName = Rest(in);
      if (!IsLineText(board.strName, sys::kStoreBoardNameMax)) return Fail("a board's name is not 1 to 128 printable bytes");
      for (const Board& other : boards)
        if (other.strName == board.strName) return Fail("a board named twice");
      if (boards.size() >= kStoreBoardsMax) return Fail("too many boards");
      boards.push_back(std::move(board));
    } else if (strKind == "entry") {
      if (boards.empty()) return Fail("an entry before any board");
      Entry entry;
      if (!ReadUser(in, entry.uUser)) return Fail("an entry's user is not a 0x id");
      if (!ReadNumber(in, INT32_MIN, INT32_MAX, iValue)) return Fail("an entry's score is not a 32-bit number");
      entry.iScore = static_cast<int32_t>(iValue);
      if (!ReadNumber(in, 0, sys::kStoreBoardDetailsMax, iValue)) return Fail("an entry's detail count is not 0 to 5");
      // The count is copied first, since each ReadNumber in the loop overwrites iValue.
      for (int64_t i = 0, iCount = iValue; i < iCount; ++i) {
        if (!ReadNumber(in, INT32_MIN, INT32_MAX, iValue)) return Fail("an entry's detail is not a 32-bit number");
        entry.details.push_back(static_cast<int32_t>(iValue));
      }
      std::string strMore;
      if (in >> strMore) return Fail("an entry has more than its details");
      // An entry line names no board; it belongs to the board line last read.
      Board& board = boards.back();
      for (const Entry& other : board.entries)
        if (other.uUser == entry.uUser) return Fail("a user with two entries on one board");
      // Comparing with the last entry is enough, since those before it passed the same test. Ties
      // pass and keep the order of the file; a list out of order would give wrong ranks.
      if (!board.entries.empty() && Better(board, entry.iScore, board.entries.back().iScore))
        return Fail("entries out of rank order");
      if (board.entries.size() >= kStoreBoardEntriesMax || ++uEntries > kStoreBoardEntriesMax * 4)
        return Fail("too many entries");
      board.entries.push_back(std::move(entry));
    } else if (strKind == "name") {
      uint64_t uUser = 0;
      if (!ReadUser(in, uUser)) return Fail("a name's user is not a 0x id");
      const std::string strName = Rest(in);
      if (!IsLineText(strName, sys::kStoreNameMax)) return Fail("a name is not 1 to 255 printable bytes");
      if (names.size() >= kStoreBoardEntriesMax) return Fail("too many names");
      // A user named twice keeps the later name.
      names[uUser] = strName;
    } else {
      return Fail("not a board, entry or name line");
    }
  }
  // The first-line check sits inside the loop, so a text with no lines at all has to be caught
  // here.
  if (uLine == 0) return Fail("empty");
  return true;
}

void StoreLeaderboards::Load() {
  if (m_bLoaded) return;
  // Set before reading, so a file that is absent or damaged is tried once and not at every
  // request.
  m_bLoaded = true;
  m_Boards.clear();
  m_Names.clear();
  if (m_strFolder.empty()) return;
  const std::string strPath = m_strFolder + "/" + kFileName;
  struct stat info;
  // lstat looks at the name itself, so a symbolic link whose target is gone is not taken for a
  // first start.
  if (lstat(strPath.c_str(), &info) != 0) return;  // none yet
  std::string strText, strWhy;
  sys::DataFileError eError = sys::DataFileError::kNone;
  if (sys::ReadDataFile(strPath.c_str(), kStoreBoardsFileMax, strText, eError)) {
    if (Parse(strText, m_Boards, m_Names, strWhy)) return;
  } else {
    strWhy = sys::DescribeDataFileError(eError);
  }
  // Moving the file away keeps its bytes from being replaced by the next Save, which writes to the
  // same path.
  const std::string strKept = strPath + ".damaged";
  std::error_code error;
  std::filesystem::rename(strPath, strKept, error);
  m_Log("the leaderboards file " + strPath + " is damaged (" + strWhy + "): no boards until the next change; " +
        (error ? "it could not be moved aside (" + error.message() + ")" : "it is kept as " + strKept));
}

void StoreLeaderboards::Save() {
  // Without a folder the boards live in memory alone.
  if (m_strFolder.empty()) return;
  const std::string strPath = m_strFolder + "/" + kFileName;
  // The whole state is written each time, so a change whose write failed goes out with the next
  // one that succeeds.
  const std::string strText = Format(m_Boards, m_Names);
  std::string strWhy;
  if (!sys::WriteFileReplacing(strPath.c_str(), {{strText.data(), strText.size()}}, strWhy))
    m_Log("cannot write the leaderboards file " + strPath + ": " + strWhy);
}

}  // namespace tools
