// The user's Qt settings file ("Zarns/Zarns PQX.conf" in the user's config
// folder), where the windows keep their places. Qt decodes a value written
// as "@Variant(...)" whole as it reads it, and a damaged one (a list that
// claims billions of entries) takes the program down in the read; a FIFO in
// the file's place would hold Qt's open for ever. The program itself writes
// only byte arrays there, so the file is checked before Qt reads it.
#pragma once

#include <cstdint>
#include <string>

class QtShell_SettingsFile {
 public:
  // A settings file above this is no file of ours.
  static constexpr uint64_t kMaxBytes = 1u << 20;

  // Why the text cannot be handed to Qt (empty when it can): a NUL byte,
  // or a value Qt would decode from a data stream.
  static std::string CheckText(const std::string& strText);
  // Checks the file QSettings reads for this application (QApplication's
  // names set). A file that cannot be used is set aside as "<file>.damaged"
  // (never removed: it is the user's), so that Qt starts from no settings;
  // the line that says so is returned, empty when the file was usable or
  // not there. Main thread, before any QSettings is made.
  static std::string Screen();
};
