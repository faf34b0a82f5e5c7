/*
 * Collects what was asked for by name and turns it into a text list. Note and NoteShapedAtRunTime
 * write into one shared Log under its mutex, and do nothing until Start has switched it on. Text
 * and Count read the same maps under the same lock, and Write saves what Text returns. The mutex
 * is not recursive, so a function that holds it must not call another that locks.
 */
#include "qeb/xbase/XResourceLog.h"

#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace {

// eState is overwritten by each ask, while the two counters add up over all asks of the entry.
struct Entry {
  std::string strKind;
  XResourceLog::State eState = XResourceLog::State::kMissing;
  uint32_t uAsks = 0;
  uint32_t uMissed = 0;
};

// A name is kept once however often it is asked, and no name is longer
// than this in the list.
constexpr size_t kMaxName = 256;

// The lock guards the flag and both containers. They share one key form, so a name noted in one
// can be looked up in the other.
struct Log {
  std::mutex lock;
  bool bOn = false;
  std::map<std::pair<std::string, std::string>, Entry> entries;  // (asker, name)
  std::set<std::pair<std::string, std::string>> shapedAtRunTime;  // (asker, name)
};

// The name as the list keeps it.
std::string Kept(const char* pszName) {
  std::string strName(pszName);
  // Two names that agree in their first 256 bytes fall into the same entry after this cut.
  if (strName.size() > kMaxName) strName.resize(kMaxName);
  // Line breaks would split the entry's line.
  for (char& c : strName)
    if (c == '\n' || c == '\r') c = ' ';
  return strName;
}

Log& TheLog() {
  static Log s_log;
  return s_log;
}

}  // namespace

void XResourceLog::Start() {
  Log& log = TheLog();
  std::lock_guard<std::mutex> guard(log.lock);
  log.bOn = true;
}

bool XResourceLog::IsOn() {
  Log& log = TheLog();
  std::lock_guard<std::mutex> guard(log.lock);
  return log.bOn;
}

void XResourceLog::Stop() {
  Log& log = TheLog();
  std::lock_guard<std::mutex> guard(log.lock);
  // Both containers are emptied with the flag, so a later Start begins without old counts or old
  // run-time shapes.
  log.bOn = false;
  log.entries.clear();
  log.shapedAtRunTime.clear();
}

void XResourceLog::Note(const char* pszAsker, const char* pszKind, const char* pszName, State eState) {
  Log& log = TheLog();
  std::lock_guard<std::mutex> guard(log.lock);
  if (!log.bOn || pszName == nullptr) return;
  // The key must be built exactly as in NoteShapedAtRunTime, including "?" for a null asker, or
  // the lookups in the other container miss.
  const std::pair<std::string, std::string> key{pszAsker != nullptr ? pszAsker : "?", Kept(pszName)};
  Entry& e = log.entries[key];
  // An ask without a kind leaves the kind learnt from an earlier ask in place.
  if (pszKind != nullptr && *pszKind != '\0') {
    e.strKind = pszKind;
    // Blanks would add a field to the space-separated line, so a kind such as "a b" is kept as
    // "a_b".
    for (char& c : e.strKind)
      if (c == ' ' || c == '\n' || c == '\r') c = '_';
  }
  // A placeholder whose shape was already announced counts as found; a missing resource stays
  // missing even then.
  e.eState = eState == State::kPlaceholder && log.shapedAtRunTime.count(key) ? State::kFound : eState;
  ++e.uAsks;
  if (eState == State::kMissing) ++e.uMissed;
}

void XResourceLog::NoteShapedAtRunTime(const char* pszAsker, const char* pszName) {
  Log& log = TheLog();
  std::lock_guard<std::mutex> guard(log.lock);
  if (!log.bOn || pszName == nullptr) return;
  const std::pair<std::string, std::string> key{pszAsker != nullptr ? pszAsker : "?", Kept(pszName)};
  log.shapedAtRunTime.insert(key);
  // This corrects an ask made before the announcement. Later asks are corrected in Note through
  // the set.
  const auto it = log.entries.find(key);
  if (it != log.entries.end() && it->second.eState == State::kPlaceholder) it->second.eState = State::kFound;
}

const char* XResourceLog::StateName(State eState) {
  switch (eState) {
    case State::kFound:
      return "found";
    case State::kPlaceholder:
      return "placeholder";
    case State::kMissing:
      break;
  }
  return "missing";
}

std::string XResourceLog::Text() {
  Log& log = TheLog();
  std::lock_guard<std::mutex> guard(log.lock);
  std::string s = "# asker state kind asks missed name\n";
  for (const auto& [key, e] : log.entries) {
    s += key.first;
    s += ' ';
    s += StateName(e.eState);
    s += ' ';
    s += e.strKind.empty() ? std::string("unknown") : e.strKind;
    s += ' ' + std::to_string(e.uAsks) + ' ' + std::to_string(e.uMissed) + ' ';
    s += key.second;
    s += '\n';
  }
  return s;
}

bool XResourceLog::Write(const std::string& strPath, std::string& strError) {
  // Text takes and releases the lock itself, so the slow file work runs on a copy without holding
  // up other threads. The binary mode below keeps line ends as '\n'.
  const std::string strText = Text();
  std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
  if (out) out << strText;
  if (!out) {
    strError = "the resource log " + strPath + " cannot be written";
    return false;
  }
  return true;
}

uint32_t XResourceLog::Count(State eState) {
  Log& log = TheLog();
  std::lock_guard<std::mutex> guard(log.lock);
  uint32_t u = 0;
  // Entries are counted by the state of their last ask, so a name asked ten times adds one at
  // most.
  for (const auto& [key, e] : log.entries) u += e.eState == eState ? 1u : 0u;
  return u;
}
