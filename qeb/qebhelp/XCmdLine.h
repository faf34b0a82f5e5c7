// A program's arguments as a list of strings.
//
// Filled from an argument vector or by splitting one text (the joined process
// arguments, or the contents of an option file). Arguments keep their text
// exactly: no case change and no trimming beyond the splitting rules.
//
// Splitting (Parse): white space (space, tab, line feed, vertical tab, form
// feed, carriage return) separates arguments. An argument that begins with a
// double quote runs to the next double quote, or to the end of the text when
// there is none; the quotes are not part of it. A double quote inside an
// unquoted argument is an ordinary character. There is no escape character,
// and an empty quoted argument ("") is dropped.
#pragma once

#include <cstdint>

#include "sys/base/SysTypes.h"

class XString;

class XCmdLine {
 public:
  XCmdLine();
  ~XCmdLine();
  XCmdLine(const XCmdLine& other);
  XCmdLine& operator=(const XCmdLine& other);

  uint32_t GetArgCount() const;
  // The argument at the index. A bad index is reported and gives the shared
  // empty string.
  const XString& GetArg(unsigned uIndex) const;

  // Replaces the list by count arguments copied from argv (a null entry gives
  // an empty argument). Returns 0.
  HRESULT SetArgs(int iCount, const char** argv);
  // Replaces the list by the arguments split out of the text (null: none).
  // Returns 0.
  HRESULT Parse(const char* pszText);

  // Pulls one option value out of the arguments: the first argument that
  // contains the prefix (case-sensitive) gives the text right after it up to
  // the first white space or the end of the argument (possibly empty). The
  // prefix and the value are cut out of that argument. Returns a copy the
  // caller releases with free(), or null when no argument contains it.
  char* Extract(const char* pszPrefix);

 private:
  struct Impl;
  Impl* m_pImpl;
};

namespace QebHelp {

// The process-wide command line, owned by the program's shell; stored and
// returned without taking ownership.
void SetCommandLine(XCmdLine* pCmdLine);
XCmdLine* GetCommandLine();

}  // namespace QebHelp
