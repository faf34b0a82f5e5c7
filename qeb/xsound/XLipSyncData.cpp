/*
 * Turns the sound variations of events into lists of ids, which are hashes of the sounds' names.
 * BuildFromProject scans the tagged lines of a project for one group, collects the names and
 * positions of an event's sounds, and has VariationIds put them in order and hash them. WriteEntry
 * writes an entry as text, and ReadFile and ReadText bring such text back: a name line, one id per
 * line, then a line starting with ";". Nothing is kept between calls.
 */
#include "qeb/xsound/XLipSyncData.h"

#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "sys/base/SysFile.h"

namespace {

bool Begins(const std::string& strLine, const char* pszStart) { return strLine.rfind(pszStart, 0) == 0; }

// The text after the opening tag up to the next "<".
std::string TagText(const std::string& strLine, size_t uFrom) {
  if (uFrom > strLine.size()) return std::string();
  const size_t uEnd = strLine.find('<', uFrom);
  return strLine.substr(uFrom, uEnd == std::string::npos ? std::string::npos : uEnd - uFrom);
}

// A line of the project file: at most kMaxLine characters, without its end.
bool ReadLine(FILE* pFile, std::string& strLine) {
  char szLine[XLipSync::kMaxLine + 1];
  if (std::fgets(szLine, sizeof(szLine), pFile) == nullptr) return false;
  strLine = szLine;
  while (!strLine.empty() && (strLine.back() == '\n' || strLine.back() == '\r')) strLine.pop_back();
  // The project's lines are indented.
  const size_t uFirst = strLine.find_first_not_of(" \t");
  strLine.erase(0, uFirst == std::string::npos ? strLine.size() : uFirst);
  return true;
}

}  // namespace

namespace XLipSync {

// An empty line or the end of the data stops the reading: S_OK between entries, E_FAIL inside one,
// with the unfinished entry left in the vector. Null data counts as empty and gives S_OK.
HRESULT ReadText(const char* pData, size_t uSize, std::vector<LipSyncEntry>& entries) {
  entries.clear();
  if (pData == nullptr) uSize = 0;
  if (uSize > kMaxFileBytes - 1) uSize = kMaxFileBytes - 1;
  bool bInEntry = false;
  size_t uAt = 0;
  while (true) {
    if (uAt >= uSize) return bInEntry ? E_FAIL : S_OK;
    const char* pLine = pData + uAt;
    const void* pEnd = std::memchr(pLine, '\n', uSize - uAt);
    const size_t uLength = pEnd != nullptr ? static_cast<size_t>(static_cast<const char*>(pEnd) - pLine) : uSize - uAt;
    // Steps on by the line's full length, so the part beyond kMaxLine is skipped. After a last
    // line without a newline uAt is uSize + 1, hence the >= above.
    uAt += uLength + 1;
    const std::string strLine(pLine, uLength < kMaxLine ? uLength : kMaxLine);
    if (strLine.empty()) return bInEntry ? E_FAIL : S_OK;
    if (!bInEntry) {
      if (!Begins(strLine, "<name>")) continue;
      entries.push_back(LipSyncEntry{TagText(strLine, 6), {}});
      bInEntry = true;
    } else if (strLine[0] == ';') {
      bInEntry = false;
    } else {
      entries.back().m_Ids.push_back(static_cast<uint32_t>(std::strtoul(strLine.c_str(), nullptr, 0)));
    }
  }
}

HRESULT ReadFile(const std::string& strFile, std::vector<LipSyncEntry>& entries) {
  sys::DataFileError eError = sys::DataFileError::kNone;
  FILE* pFile = sys::OpenDataFileForRead(strFile.c_str(), UINT64_MAX, eError);
  if (pFile == nullptr) return E_FAIL;
  char buffer[kMaxFileBytes];
  const size_t uRead = std::fread(buffer, 1, sizeof(buffer), pFile);
  // The error flag has to be read before fclose ends the stream.
  const bool bFailed = std::ferror(pFile) != 0;
  std::fclose(pFile);
  if (uRead >= kMaxFileBytes) QebAssertFailed("XLipSyncData", __LINE__, "uFileSize < k5k && \"File Buffer needs to be increased!\"");
  if (bFailed) QebAssertFailed("XLipSyncData", __LINE__, "((HRESULT)(hRes) >= 0)");
  return ReadText(buffer, uRead, entries);
}

std::string WriteEntry(const LipSyncEntry& entry) {
  std::string strOut = "<name>" + entry.m_EventPath + "</name>\n";
  char szId[16];
  for (uint32_t uId : entry.m_Ids) {
    std::snprintf(szId, sizeof(szId), "%" PRIu32 "\n", uId);
    strOut += szId;
  }
  return strOut + ";\n";
}

// The arithmetic wraps at 32 bits. "a" gives (5381 * 33) ^ 97 = 177604; a null or empty name gives
// 5381.
uint32_t NameHash(const char* pszName) {
  uint32_t h = 5381;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszName); p != nullptr && *p != 0; ++p)
    h = (h * 33u) ^ *p;
  return h;
}

std::vector<uint32_t> VariationIds(const std::vector<std::string>& names, const std::vector<float>& positions) {
  std::vector<uint32_t> ids;
  const size_t n = names.size() < positions.size() ? names.size() : positions.size();
  // The extra 0.03 lifts rounded positions over the whole number: with three sounds 0.3333 * 3 =
  // 0.9999 would fall into slot 0, while 0.3333 * 3.03 = 1.0099 lands in slot 1.
  const float fFactor = static_cast<float>(n) + 0.03f;
  for (size_t i = 0; i < n; ++i) {
    for (size_t k = 0; k < n; ++k) {
      const float fScaled = positions[k] * fFactor;
      if (std::isfinite(fScaled) && std::trunc(fScaled) == static_cast<float>(i)) {
        // The first sound in a slot wins; a slot without one adds nothing, so the result can be
        // shorter than the names.
        ids.push_back(NameHash(names[k].c_str()));
        break;
      }
    }
  }
  return ids;
}

HRESULT BuildFromProject(FILE* pProject, const std::string& strGroupPath, std::vector<LipSyncEntry>& entries,
                         FILE* pOut) {
  entries.clear();
  if (pProject == nullptr) return E_FAIL;
  HRESULT hr = E_FAIL;
  // States: 0 looks for the group, 1 for its next event, 2 takes the event's name, 3 looks for a
  // sound or the event's end, 4 takes a sound, 5 stores the event, 6 stops.
  int iState = 0;
  bool bSpeech = false, bCinematic = false;
  std::string strGroup;
  std::vector<std::string> names;
  std::vector<float> positions;
  std::string strLine;
  while (iState != 6 && ReadLine(pProject, strLine)) {
    switch (iState) {
      case 0:
        if (!Begins(strLine, "<eventgroup>")) break;
        if (!ReadLine(pProject, strLine)) {
          iState = 6;
          break;
        }
        {
          const std::string strName = TagText(strLine, 6);
          // The flag stays set for the groups that follow until the other name turns up: after
          // EFMV, a group Intro becomes EFMV/Intro.
          if (strName == "EFMV") {
            bCinematic = true;
            bSpeech = false;
          } else if (strName == "Speech") {
            bSpeech = true;
            bCinematic = false;
          }
          if (strName == "Speech")
            strGroup = "Speech/" + strName;
          else if (bCinematic)
            strGroup = "EFMV/" + strName;
          else if (bSpeech)
            strGroup = "Speech/" + strName;
          else
            strGroup = strName;
          if (strGroup == strGroupPath) iState = 1;
        }
        break;
      case 1:
        if (Begins(strLine, "<event>")) {
          iState = 2;
        } else if (Begins(strLine, "</eventgroup>")) {
          // Only here does the call succeed; a file that ends earlier returns E_FAIL with the
          // entries gathered so far.
          hr = S_OK;
          iState = 6;
        }
        break;
      case 2:
        if (Begins(strLine, "<name>")) entries.push_back(LipSyncEntry{strGroup + "/" + TagText(strLine, 6), {}});
        iState = 3;
        break;
      case 3:
        if (Begins(strLine, "<sound>")) {
          iState = 4;
        } else if (strLine.compare(0, 7, "</event", 0, 7) == 0) {
          iState = 5;
        }
        break;
      case 4:
        if (Begins(strLine, "<name>")) {
          names.push_back(TagText(strLine, 6));
          if (!ReadLine(pProject, strLine)) {
            iState = 6;
            break;
          }
          // The position is expected on the line right after the name, behind a tag of three
          // characters.
          positions.push_back(static_cast<float>(std::atof(TagText(strLine, 3).c_str())));
          iState = 3;
        }
        break;
      default:
        break;
    }
    // Handled in the same turn, as the closing line is already consumed. The lists are emptied so
    // that the next event starts with its own sounds.
    if (iState == 5) {
      if (!entries.empty()) {
        entries.back().m_Ids = VariationIds(names, positions);
        if (pOut != nullptr) std::fputs(WriteEntry(entries.back()).c_str(), pOut);
      }
      names.clear();
      positions.clear();
      iState = 1;
    }
  }
  return hr;
}

}  // namespace XLipSync
