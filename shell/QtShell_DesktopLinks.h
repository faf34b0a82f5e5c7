// The web pages the game asks the desktop to open: a news article's link
// reaches the platform as "CommunityPlaceReq", whose store overlay hands its
// address here. Only an https address of at most 2,048 bytes, with a host,
// is opened, in the desktop's own browser through QDesktopServices (never
// through a shell or a program of ours); anything else is refused with a log
// line. The address is judged and opened on the program's main thread.
//
// Tests set ZARNS_RECORD_OPENED_LINKS to a file: each address that would be
// opened is then appended to it, one a line, and nothing is opened.
#pragma once

#include <cstddef>
#include <string>

class QtShell_DesktopLinks {
 public:
  static constexpr size_t kMaxLinkBytes = 2048;
  static constexpr const char* kRecordVariable = "ZARNS_RECORD_OPENED_LINKS";

  enum class Verdict {
    kOpen,       // an https address of at most kMaxLinkBytes, with a host
    kTooLong,    // more than kMaxLinkBytes
    kNotHttps,   // another scheme (http, file, javascript, none ...)
    kMalformed,  // https, but no valid address or no host
  };
  static Verdict Judge(const std::string& strAddress);
  static const char* VerdictText(Verdict eVerdict);

  // Judges the address and opens (or records) it; false when refused.
  static bool Open(const std::string& strAddress);

  // The store overlay's web pages come here from now on / no longer.
  static void Install();
  static void Uninstall();
};
