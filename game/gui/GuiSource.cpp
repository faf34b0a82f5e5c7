/*
 * Compiles the GUI text source into binary files held in memory. A first pass reads line by line:
 * a section header opens a new language or item, and each key line after it goes to the one opened
 * last. Only when the whole source has been read does a second pass write one file per language
 * and then a single data file with all items and records. The first error stops the work and is
 * put in strWhy, so the output list is complete only when the result is true.
 */
#include "game/gui/GuiSource.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiHash.h"

namespace Gui {

namespace {

// Blanks inside the string stay. Removing '\r' lets sources with CRLF line ends compile, and a
// string of blanks only gives an empty one, as both loops stop where b meets e.
std::string GuiSourceTrim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Fails on an unknown escape and on a backslash that ends the string, leaving out partly filled.
// The two arguments must be different strings, because out is cleared before s is read.
bool GuiSourceUnescape(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) return false;
    switch (s[i]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        return false;
    }
  }
  return true;
}

// Base 0 takes decimal, 0x hexadecimal and, after a leading zero, octal: "010" is 8. u is written
// only on success.
bool GuiSourceU32(const std::string& s, uint32_t& u) {
  if (s.empty()) return false;
  char* pEnd = nullptr;
  const unsigned long long v = std::strtoull(s.c_str(), &pEnd, 0);
  // The whole string must be used up, so "12x" fails. A minus sign is refused by hand because
  // strtoull accepts it and wraps the value into the unsigned range.
  if (*pEnd != '\0' || v > 0xFFFFFFFFull || s[0] == '-') return false;
  u = static_cast<uint32_t>(v);
  return true;
}

// from_chars ignores the locale, so the decimal separator is a point on every machine. It skips no
// leading blanks and takes no plus sign, and the pointer test refuses leftovers such as the f in
// "1.5f".
bool GuiSourceFloat(const std::string& s, float& f) {
  const auto result = std::from_chars(s.data(), s.data() + s.size(), f);
  return result.ec == std::errc() && result.ptr == s.data() + s.size();
}

// One section as collected so far; the initial values stand for header fields the source leaves
// out. The header fields wait here because they may come in any order, while the kind's own data
// is appended to the writer line by line, so there the source order is the byte order.
struct GuiSourceItem {
  std::string strName;
  bool bRecord = false;  // a record: its key and its own fields, no header
  Hash Factory = Hash::FromValue(0);
  bool bHasFactory = false;
  Hash Handler;
  uint32_t uFlags = 0;
  uint32_t uUserMask = 0xFF;
  uint32_t uCursor = 0xFF;
  float fWidth = 0.0f;
  float fHeight = 0.0f;
  Hash Prompt;
  DescriptionWriter kind{false};
};

// One "key = value" line of an item; empty when sound.
std::string GuiSourceItemField(GuiSourceItem& item, const std::string& strKey, const std::string& strValue) {
  uint32_t u = 0;
  float f = 0.0f;
  // Tested before anything else so that a header field in a record is an error. Otherwise it would
  // be stored and then silently dropped, since GuiSourceItemBytes writes no header for a record.
  if (item.bRecord && strKey != "u32" && strKey != "hash" && strKey != "float" && strKey != "u8" &&
      strKey != "bytes")
    return "a record holds only u32, hash, float, u8 and bytes fields";
  if (strKey == "factory") {
    item.Factory = Hash(strValue.c_str());
    // An empty value counts as no factory, so "factory =" in an item ends in the "has no factory"
    // error once all lines are read.
    item.bHasFactory = !strValue.empty();
  } else if (strKey == "handler") {
    item.Handler = Hash(strValue.c_str());
  } else if (strKey == "prompt") {
    item.Prompt = Hash(strValue.c_str());
  } else if (strKey == "flags") {
    if (!GuiSourceU32(strValue, item.uFlags)) return "flags must be a 32-bit number";
  } else if (strKey == "usermask" || strKey == "cursor" || strKey == "u8") {
    // The three byte fields share one range check: 255 passes and 256 is refused.
    // GuiSourceItemBytes relies on it when it narrows the stored masks to uint8_t.
    if (!GuiSourceU32(strValue, u) || u > 0xFF) return strKey + " must be a byte";
    if (strKey == "usermask")
      item.uUserMask = u;
    else if (strKey == "cursor")
      item.uCursor = u;
    else
      item.kind.U8(static_cast<uint8_t>(u));
  } else if (strKey == "size") {
    // Split at the first blank: "100 50" gives "100" and " 50", and the second part is trimmed
    // because GuiSourceFloat accepts no leading blank. A third number fails, since "50 7" is not
    // used up as one float.
    const size_t uSpace = strValue.find_first_of(" \t");
    if (uSpace == std::string::npos || !GuiSourceFloat(strValue.substr(0, uSpace), item.fWidth) ||
        !GuiSourceFloat(GuiSourceTrim(strValue.substr(uSpace)), item.fHeight))
      return "size must be two numbers";
  } else if (strKey == "u32") {
    if (!GuiSourceU32(strValue, u)) return "u32 must be a 32-bit number";
    item.kind.U32(u);
  } else if (strKey == "hash") {
    item.kind.HashField(Hash(strValue.c_str()));
  } else if (strKey == "float") {
    if (!GuiSourceFloat(strValue, f)) return "float must be a number";
    item.kind.Float(f);
  } else if (strKey == "bytes") {
    std::string strBytes;
    if (!GuiSourceUnescape(strValue, strBytes)) return "bad escape";
    item.kind.Raw(strBytes.data(), static_cast<uint32_t>(strBytes.size()));
  } else {
    return "unknown field \"" + strKey + "\"";
  }
  return std::string();
}

// The header is written only now, when all its fields are known, and the data gathered in
// item.kind follows it. A record has just its key in front.
std::vector<uint8_t> GuiSourceItemBytes(const GuiSourceItem& item) {
  DescriptionWriter writer(false);
  if (item.bRecord)
    writer.HashField(Hash(item.strName.c_str()));
  else
    writer.ItemHeader(item.Factory, item.Handler, Hash(item.strName.c_str()), item.uFlags,
                      static_cast<uint8_t>(item.uUserMask), static_cast<uint8_t>(item.uCursor), item.fWidth,
                      item.fHeight, item.Prompt);
  std::vector<uint8_t> bytes = writer.Bytes();
  bytes.insert(bytes.end(), item.kind.Bytes().begin(), item.kind.Bytes().end());
  return bytes;
}

}  // namespace

bool CompileGuiSource(const std::string& strSource, GuiSourceFiles& out, std::string& strWhy) {
  out.files.clear();
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> languages;
  std::vector<GuiSourceItem> items;
  enum { kNone, kLanguage, kItem } eSection = kNone;
  size_t uLineStart = 0;
  int32_t iLine = 0;
  // Builds the message and returns false, so a caller can fail in one statement. iLine is raised
  // before a line is looked at, so the first line is reported as 1.
  auto Fail = [&](const std::string& why) {
    strWhy = "line " + std::to_string(iLine) + ": " + why;
    return false;
  };
  // The test is <= so that a last line without a newline is read too. A source that ends in a
  // newline gives one extra empty line, which is skipped.
  while (uLineStart <= strSource.size()) {
    size_t uLineEnd = strSource.find('\n', uLineStart);
    if (uLineEnd == std::string::npos) uLineEnd = strSource.size();
    const std::string strLine = GuiSourceTrim(strSource.substr(uLineStart, uLineEnd - uLineStart));
    uLineStart = uLineEnd + 1;
    ++iLine;
    // A # starts a comment only as the first character of a trimmed line; later in a line it
    // belongs to the key or the text.
    if (strLine.empty() || strLine[0] == '#') continue;
    if (strLine.front() == '[') {
      // A lone "[" fails here too, so the line has at least two characters and size() - 2 below
      // cannot wrap.
      if (strLine.back() != ']') return Fail("a section header ends with ]");
      const std::string strHeader = GuiSourceTrim(strLine.substr(1, strLine.size() - 2));
      const size_t uSpace = strHeader.find(' ');
      const std::string strKind = strHeader.substr(0, uSpace);
      std::string strName = uSpace == std::string::npos ? "" : GuiSourceTrim(strHeader.substr(uSpace));
      // "[language Name like Other]": a language that starts with the texts
      // of an earlier one.
      std::string strLike;
      // For "AllTextGer like AllTextEng" the match is at 10, and adding 6, the length of " like ",
      // reaches the other name. In an item or record header the words are not split, so the blanks
      // make the name check fail.
      const size_t uLike = strName.find(" like ");
      if (strKind == "language" && uLike != std::string::npos) {
        strLike = GuiSourceTrim(strName.substr(uLike + 6));
        strName = GuiSourceTrim(strName.substr(0, uLike));
      }
      // A language's name becomes part of its output path, so separators and dots are refused.
      if (strName.empty() || strName.find_first_of("/\\. ") != std::string::npos)
        return Fail("a section needs a plain name");
      if (strKind == "language") {
        eSection = kLanguage;
        std::vector<std::pair<std::string, std::string>> texts;
        if (uLike != std::string::npos) {
          const auto it = std::find_if(languages.begin(), languages.end(),
                                       [&](const auto& language) { return language.first == strLike; });
          if (it == languages.end()) return Fail("no earlier language \"" + strLike + "\"");
          // A copy: keys that follow change only the new language, and the earlier one keeps its
          // texts.
          texts = it->second;
        }
        languages.push_back({strName, std::move(texts)});
      } else if (strKind == "item" || strKind == "record") {
        eSection = kItem;
        items.emplace_back();
        items.back().strName = strName;
        items.back().bRecord = strKind == "record";
      } else {
        return Fail("unknown section \"" + strKind + "\"");
      }
      continue;
    }
    // Only the first = separates, so a text may contain more of them.
    const size_t uEquals = strLine.find('=');
    if (uEquals == std::string::npos) return Fail("expected \"key = value\"");
    const std::string strKey = GuiSourceTrim(strLine.substr(0, uEquals));
    const std::string strValue = GuiSourceTrim(strLine.substr(uEquals + 1));
    if (strKey.empty()) return Fail("empty key");
    if (eSection == kLanguage) {
      std::string strText;
      // Decoded after trimming, so a \n or \t written as an escape at the end of a text survives,
      // while real blanks there are lost.
      if (!GuiSourceUnescape(strValue, strText)) return Fail("bad escape in the text");
      // A key given again (over a language's start) takes the new text.
      auto& texts = languages.back().second;
      // A replaced text keeps its position in the list, so an overridden key stays where the
      // earlier language had it and new keys go to the end.
      const auto it = std::find_if(texts.begin(), texts.end(), [&](const auto& text) { return text.first == strKey; });
      if (it != texts.end())
        it->second = strText;
      else
        texts.emplace_back(strKey, strText);
    } else if (eSection == kItem) {
      const std::string strError = GuiSourceItemField(items.back(), strKey, strValue);
      if (!strError.empty()) return Fail(strError);
    } else {
      return Fail("a line outside any section");
    }
  }
  for (const auto& language : languages) {
    std::vector<uint8_t> bytes;
    std::string strError;
    if (!WriteTextFile(language.second, false, bytes, strError)) {
      strWhy = language.first + ": " + strError;
      return false;
    }
    out.files.emplace_back(std::string("Language/") + language.first + ".bin", std::move(bytes));
  }
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks;
  for (const GuiSourceItem& item : items) {
    // Checked after reading because the factory line may stand anywhere in its section; the
    // message therefore names the item and not a line.
    if (!item.bHasFactory && !item.bRecord) {
      strWhy = "item " + item.strName + " has no factory";
      return false;
    }
    blocks.emplace_back(Hash(item.strName.c_str()).Value(), GuiSourceItemBytes(item));
  }
  std::vector<uint8_t> gui;
  std::string strError;
  if (!WriteDataFile(blocks, 0, false, gui, strError)) {
    strWhy = "FrontEnd.gui: " + strError;
    return false;
  }
  out.files.emplace_back("FrontEnd.gui", std::move(gui));
  return true;
}

}  // namespace Gui
