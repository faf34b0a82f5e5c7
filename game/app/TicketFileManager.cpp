/*
 * Loads a JSON object of strings into memory when constructed, answers reads and writes from that
 * copy, and writes the whole object back when destroyed. A change made with SetString therefore
 * reaches the disk only at destruction. Exists and Delete work on the file itself and leave the
 * copy alone, so the destructor writes the file again even after a Delete.
 */
#include "game/app/TicketFileManager.h"

#include <json/reader.h>
#include <json/writer.h>

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XFile.h"

namespace {

// XFile takes this path, while Delete uses HostPath with std::filesystem. Both must name the same
// file, so change them together.
const char* const kTicketPath = "root:/GameTicket.txt";

std::string HostPath() { return GameApp::GetRootPath() + "/" + TicketFileManager::kTicketFileName; }

}  // namespace

TicketFileManager::TicketFileManager(bool bDesignerMode) : m_bDesignerMode(bDesignerMode) {
  if (!m_bDesignerMode) return;
  XFile file;
  if (FAILED(file.Open(kTicketPath, kOpen_Read | kOpen_NoFileEvent))) {
    GameApp::Log(30, "TicketFileManager", "Couldn't open Game ticket file");
    return;
  }
  std::vector<char> text;
  char aChunk[4096];
  // The bytes are appended before hr is checked, so data that came with a failed read is kept. A
  // text over the limit ends the loop early, and ParseTicket then rejects it.
  for (;;) {
    uint32_t uRead = 0;
    const HRESULT hr = file.Read(aChunk, sizeof(aChunk), &uRead);
    if (uRead > 0) text.insert(text.end(), aChunk, aChunk + uRead);
    if (FAILED(hr) || uRead == 0 || text.size() > kMaxTicketSize) break;
  }
  file.Close();
  Json::Value value;
  if (!ParseTicket(text.data(), text.data() + text.size(), value)) {
    GameApp::Log(30, "TicketFileManager", "Couldn't open Game ticket file");
    return;
  }
  m_Value = value;
  m_bLoaded = true;
}

bool TicketFileManager::ParseTicket(const char* pBegin, const char* pEnd, Json::Value& rOut) {
  // The order check comes before the subtraction, because a negative length cast to size_t would
  // become huge.
  if (pBegin == nullptr || pEnd < pBegin || static_cast<size_t>(pEnd - pBegin) > kMaxTicketSize) return false;
  Json::Value value;
  Json::Reader reader;
  // The reader throws on text nested beyond its stack limit: that is a
  // damaged file like any other.
  try {
    // Comments are not kept: the writer puts some back where they break the file.
    if (!reader.parse(pBegin, pEnd, value, false) || !value.isObject()) return false;
  } catch (const std::exception&) {
    return false;
  }
  rOut = value;
  return true;
}

TicketFileManager::~TicketFileManager() {
  if (!m_bDesignerMode) return;
  Json::StyledWriter writer;
  const std::string strText = writer.write(m_Value);
  XFile file;
  uint32_t uWritten = 0;
  // A short write counts as a failure too, just like a failed open or write.
  if (FAILED(file.Open(kTicketPath, kOpen_Write | kOpen_NoFileEvent)) ||
      FAILED(file.Write(strText.data(), static_cast<uint32_t>(strText.size()), &uWritten)) ||
      uWritten != strText.size()) {
    GameApp::Log(40, "TicketFileManager::Destructor", "Unable to save");
  }
  file.Close();
}

XString TicketFileManager::GetString(const char* pszKey) const {
  if (!m_bDesignerMode || !pszKey || !m_Value.isObject()) return XString("");
  const Json::Value& item = m_Value[pszKey];
  return item.isString() ? XString(item.asCString()) : XString("");
}

void TicketFileManager::SetString(const char* pszKey, const char* pszText) {
  if (!m_bDesignerMode || !pszKey) return;
  // m_Value stays a JSON null until a load succeeds, so the first text turns it into an object.
  if (!m_Value.isObject()) m_Value = Json::Value(Json::objectValue);
  m_Value[pszKey] = pszText ? pszText : "";
}

bool TicketFileManager::Exists() const {
  if (!m_bDesignerMode) return false;
  XFile file;
  const bool bExists = SUCCEEDED(file.Open(kTicketPath, kOpen_Read | kOpen_NoFileEvent));
  file.Close();
  return bExists;
}

bool TicketFileManager::Delete() {
  if (!m_bDesignerMode || !Exists()) return false;
  std::error_code ec;
  return std::filesystem::remove(HostPath(), ec);
}
