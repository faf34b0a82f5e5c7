/*
 * Turns text lines from a telnet service into calls on the data resource manager and answers each
 * with one line of text. Poll takes waiting lines from the service and hands them to Execute,
 * which splits a line into words, checks them with the helpers below and only then calls the
 * manager. Poll does nothing until Register has succeeded, while Execute works without it. A line
 * that does not parse changes nothing and gets the usage text.
 */
#include "qeb/xrm/XDataResourceConsole.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <locale>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "qeb/xrm/XDataResourceManager.h"
#include "qeb/xutil/TelnetObject.h"

namespace {

constexpr const char kUsage[] =
    "drm: commands: set int|float|string <name> <value>, get <name>, save <section> <file>, load <file>";
// Set commands may update an existing resource and leave its section.
constexpr uint32_t kSetFlags = kDRF_Update | kDRF_KeepSection;
constexpr size_t kMaxNameLength = 128;

// Gives "0x" and eight hex digits, so 1 reads 0x00000001; these ten characters and the terminator
// fit the buffer.
std::string Code(HRESULT hr) {
  char sz[16];
  std::snprintf(sz, sizeof(sz), "0x%08X", static_cast<uint32_t>(hr));
  return sz;
}

// Accepts a whole decimal number in the int32_t range and otherwise leaves iOut alone. Eleven
// characters are enough for -2147483648 and always fit long long, so the range test sees the true
// number. "12x" fails because parsing stops at the x, 2147483648 because it is above the upper
// bound.
bool ParseInt(const std::string& s, int32_t& iOut) {
  if (s.empty() || s.size() > 11) return false;
  char* pEnd = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &pEnd, 10);
  if (errno != 0 || *pEnd != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  iOut = static_cast<int32_t>(v);
  return true;
}

// A decimal float in the C locale's form, without exponent games.
bool ParseFloat(const std::string& s, float& fOut) {
  // The character filter also keeps out hex forms and words such as inf and nan.
  if (s.empty() || s.size() > 32 || s.find_first_not_of("+-.0123456789") != std::string::npos) return false;
  std::istringstream in(s);
  in.imbue(std::locale::classic());
  float f = 0.0f;
  // Reaching the end proves that the whole word was the number: 1.5 passes, while 1.5.2 stops at
  // the second point and is refused.
  if (!(in >> f) || !in.eof()) return false;
  fOut = f;
  return true;
}

bool IsResourceName(const std::string& s) {
  if (s.empty() || s.size() > kMaxNameLength) return false;
  // Unsigned, so that bytes from 0x80 up pass as part of UTF-8 names instead of comparing as
  // negative and failing the test below.
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

XDataResourceConsole::XDataResourceConsole(IXDataResourceManager* pManager, const char* pszBankPrefix)
    : m_pManager(pManager), m_strPrefix(pszBankPrefix != nullptr ? pszBankPrefix : "") {}

XDataResourceConsole::~XDataResourceConsole() {
  // The id stays negative until Register succeeds, so without a registration there is nothing to
  // give back.
  if (m_iServiceId >= 0) TelnetObject::UnregisterService(static_cast<uint32_t>(m_iServiceId));
}

bool XDataResourceConsole::Register() {
  // A repeated call keeps the id it has; after a failure it tries again.
  if (m_iServiceId < 0) m_iServiceId = TelnetObject::RegisterService(kServiceName);
  return m_iServiceId >= 0;
}

std::vector<std::string> XDataResourceConsole::Poll() {
  std::vector<std::string> answers;
  if (m_iServiceId < 0) return answers;
  const auto uId = static_cast<uint32_t>(m_iServiceId);
  // A bounded number per call: a client that floods the console cannot hold up the frame.
  // HasCommand reads what the client typed; PopCommand only takes it.
  for (int i = 0; i < 16 && TelnetObject::HasCommand(uId); ++i) {
    std::optional<std::string> command = TelnetObject::PopCommand(uId);
    if (!command) break;
    std::string strAnswer = Execute(*command);
    // Sent before the move below, which may leave strAnswer empty.
    TelnetObject::SendLine(uId, strAnswer.c_str(), 7);
    answers.push_back(std::move(strAnswer));
  }
  return answers;
}

bool XDataResourceConsole::IsPlainFileName(const std::string& strName) {
  if (strName.empty() || strName.size() > 64 || strName[0] == '.') return false;
  for (unsigned char c : strName) {
    const bool bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
    if (!bPlain) return false;
  }
  // "bank.1" passes, but "a..b" is refused even though it holds no separator.
  return strName.find("..") == std::string::npos;
}

std::string XDataResourceConsole::Execute(const std::string& strLine) {
  std::istringstream in(strLine);
  std::string strWord, strVerb;
  // The manager is tested here once for all the branches below.
  if (!(in >> strWord) || strWord != "drm" || !(in >> strVerb) || m_pManager == nullptr) return kUsage;

  if (strVerb == "set") {
    std::string strKind, strName;
    if (!(in >> strKind >> strName) || !IsResourceName(strName)) return kUsage;
    const char* pszName = strName.c_str();
    HRESULT hr = E_FAIL;
    if (strKind == "string") {
      std::string strText;
      // The text is the rest of the line, inner blanks included. With nothing after the name it
      // stays empty, and the resource is set to an empty string.
      std::getline(in >> std::ws, strText);
      hr = m_pManager->SetStringResource(&pszName, strText.c_str(), 0, kSetFlags);
    } else {
      std::string strValue, strRest;
      // A number is a single word, so a further word refuses the line instead of being dropped.
      if (!(in >> strValue) || (in >> strRest)) return kUsage;
      int32_t iValue = 0;
      float fValue = 0.0f;
      if (strKind == "int" && ParseInt(strValue, iValue))
        hr = m_pManager->SetIntResource(&pszName, iValue, 0, kSetFlags);
      else if (strKind == "float" && ParseFloat(strValue, fValue))
        hr = m_pManager->SetFloatResource(&pszName, fValue, 0, kSetFlags);
      else
        return kUsage;
    }
    return "drm: set " + strKind + " " + strName + ": " + (FAILED(hr) ? "refused " : "") + Code(hr);
  }

  if (strVerb == "get") {
    std::string strName, strRest;
    if (!(in >> strName) || (in >> strRest) || !IsResourceName(strName)) return kUsage;
    const char* pszName = strName.c_str();
    uint32_t uKind = kDRT_None;
    if (FAILED(m_pManager->GetResourceTypeByName(&pszName, &uKind))) return "drm: no resource " + strName;
    // Vectors, containers, string tables and colors keep this text.
    std::string strValue = "(not shown)";
    if (uKind == kDRT_Int) {
      int32_t i = 0;
      m_pManager->GetInt(&pszName, &i);
      strValue = std::to_string(i);
    } else if (uKind == kDRT_Uint) {
      uint32_t u = 0;
      m_pManager->GetUint(&pszName, &u);
      strValue = std::to_string(u);
    } else if (uKind == kDRT_Float) {
      float f = 0.0f;
      m_pManager->GetFloat(&pszName, &f);
      std::ostringstream text;
      text.imbue(std::locale::classic());
      // The stream's default is six significant digits: 1234.567 shows as 1234.57.
      text << f;
      strValue = text.str();
    } else if (uKind == kDRT_String) {
      const char* psz = "";
      m_pManager->GetString(&pszName, &psz);
      strValue = std::string("\"") + psz + "\"";
    }
    return "drm: " + strName + " (" + XDataResourceTypeName(uKind) + ") = " + strValue;
  }

  if (strVerb == "save") {
    std::string strSection, strFile, strRest;
    int32_t iSection = 0;
    // ParseInt lets the whole int32_t range through, so the limit is tested here; the cast to
    // uint8_t below would turn 256 into section 0.
    if (!(in >> strSection >> strFile) || (in >> strRest) || !ParseInt(strSection, iSection) || iSection < 0 ||
        iSection > 255)
      return kUsage;
    // Tested before the prefix is joined on. The answers name just the file, not the folder.
    if (!IsPlainFileName(strFile)) return "drm: refused: '" + strFile + "' is not a plain file name";
    const HRESULT hr = m_pManager->SaveBank((m_strPrefix + strFile).c_str(), static_cast<uint8_t>(iSection),
                                            kDRF_Binary);
    return "drm: saved section " + std::to_string(iSection) + " to " + strFile + ": " + Code(hr);
  }

  if (strVerb == "load") {
    std::string strFile, strRest;
    if (!(in >> strFile) || (in >> strRest)) return kUsage;
    if (!IsPlainFileName(strFile)) return "drm: refused: '" + strFile + "' is not a plain file name";
    const HRESULT hr = m_pManager->LoadBank((m_strPrefix + strFile).c_str(), 0, kDRF_Binary | kSetFlags);
    return "drm: loaded " + strFile + ": error level " + std::to_string(m_pManager->GetErrorLevel()) + ", " +
           Code(hr);
  }
  return kUsage;
}
