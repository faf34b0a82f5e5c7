// The option file of a task application: its text rules and its table of
// configuration lines.
//
// An option file is command-line text. Before it is split into arguments it
// is normalised (Normalise): line breaks and tabs fold into single blanks,
// and "//" comments out one token. The application remembers the file's
// option lines so that it can change one and write the file back, one line
// per option with "\r\n" line ends.
//
// A configuration line is {key, value, disabled}: the key is one "/" and a
// name, the value may be empty, and a disabled line is written with an extra
// "/" in front (which comments it out when the file is read again). At most
// kMaxConfigLines - 1 option lines are kept. Lines of the file that are not
// a single option token, and option lines beyond that limit, are kept as
// they stand and written back in their place, so that rewriting the file
// never loses what the user wrote.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/XString.h"

class QebConfigFile {
 public:
  static constexpr uint32_t kMaxConfigLines = 20;
  // Largest option file read, in bytes.
  static constexpr uint32_t kMaxFileSize = 1u << 20;
  // Most lines remembered from one file (option and verbatim lines).
  static constexpr uint32_t kMaxRememberedLines = 4096;

  struct Line {
    XString strKey;    // "/NAME"; empty for a verbatim line
    XString strValue;  // may be empty
    bool bDisabled = false;
    XString strVerbatim;  // the line as the file held it (verbatim lines only)
    bool IsVerbatim() const { return strKey.IsEmpty(); }
  };

  // Normalises option-file text in place (the text stays NUL-terminated and
  // never grows):
  // - tab, line feed and carriage return become one blank, but are dropped at
  //   the start of the output and after an output blank (a real blank is
  //   copied unchanged);
  // - a double quote flips the in-quotes state and is copied;
  // - "//" outside quotes drops itself and everything up to the next tab,
  //   line feed, carriage return or blank outside quotes (quotes inside the
  //   dropped text still flip the state);
  // - "//" inside quotes drops the text up to the next double quote;
  // - anything else is copied.
  static void Normalise(char* pszText);

  // Forgets every line and remembers the option lines of the file text (the
  // raw text, before normalisation) for the file at the path. Option lines
  // beyond the limit are reported once and kept verbatim.
  void Load(const char* pszPath, const char* pszText);
  // Forgets every line; the path becomes the one given.
  void Reset(const char* pszPath);

  const XString& GetPath() const { return m_strPath; }
  uint32_t GetNumUsedLines() const { return m_uNumUsedLines; }
  const std::vector<Line>& GetLines() const { return m_Lines; }
  // The option line with the key (case-sensitive), or null.
  const Line* FindLine(const char* pszKey) const;

  // Sets a line's value: an existing line with that exact key is enabled and
  // takes the value; otherwise the key is parsed into a new line (quotes
  // removed, leading "/" skipped, more than one marking it disabled, the name
  // up to the first ":") whose value is the one given. A new line beyond the
  // limit is reported and not added. Returns true when a line was changed or
  // added.
  bool SetValue(const char* pszKey, const char* pszValue);
  // Marks the line disabled. False when there is no such line or it already
  // is disabled.
  bool Disable(const char* pszKey);

  // The text form of one line: "/" first when disabled, the key, ":" and the
  // value when there is one; in double quotes when it holds white space.
  static XString FormatLine(const Line& rLine);
  // The whole file: every line followed by "\r\n".
  XString FormatFile() const;

 private:
  // Parses an option token into a line; false when it is not one.
  static bool ParseOptionToken(const char* pszToken, Line& rLine);

  XString m_strPath;
  std::vector<Line> m_Lines;
  uint32_t m_uNumUsedLines = 0;
};
