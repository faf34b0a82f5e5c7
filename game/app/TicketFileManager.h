// The designer's ticket file: a small JSON object of texts kept between
// runs in "GameTicket.txt" below the game's root. Outside designer mode
// every operation does nothing. The file is read at construction and
// written back at destruction.
#pragma once

#include <json/value.h>

#include "qeb/xbase/XString.h"

class TicketFileManager {
 public:
  static constexpr const char* kTicketFileName = "GameTicket.txt";
  // The file's largest size read.
  static constexpr uint32_t kMaxTicketSize = 1u << 20;

  explicit TicketFileManager(bool bDesignerMode);
  ~TicketFileManager();
  TicketFileManager(const TicketFileManager&) = delete;
  TicketFileManager& operator=(const TicketFileManager&) = delete;

  // "" when missing (or not a text).
  XString GetString(const char* pszKey) const;
  void SetString(const char* pszKey, const char* pszText);
  bool Exists() const;
  // Removes the file when it exists; whether the removal worked.
  bool Delete();
  bool IsLoaded() const { return m_bLoaded; }

  // The file's text read as a ticket: a JSON object of at most
  // kMaxTicketSize bytes. False (rOut unchanged) for anything else.
  static bool ParseTicket(const char* pBegin, const char* pEnd, Json::Value& rOut);

 private:
  bool m_bDesignerMode;
  bool m_bLoaded = false;
  Json::Value m_Value;
};
