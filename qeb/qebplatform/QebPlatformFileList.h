// The game's file operations on the storage: enumerate, load and save a
// gamer's files. Each operation starts one storage request and keeps the
// gopher that collects its answer: one file record per file, read here by
// index ("Name", "Exists", "Result", "Data"). One request at a time per
// object: a start while the last request is pending is refused (reported)
// and the pending one goes on. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/qebplatform/QebPlatformStorageImpl.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XtsVector.h"

namespace QebPlatform {

class Gamer;

// A file record's page (class id 46), as a docket.
class FileData : public Docket {
 public:
  FileData() = default;
  explicit FileData(DataPageImpl* pImpl) : Docket(pImpl) {}
};

class FileList {
 public:
  virtual ~FileList();

  // The gopher's result: kResult_Failure before any request.
  Result GetResult() const { return m_Gopher.GetResult(); }
  uint32_t GetCount() const { return m_Gopher.GetLength(); }
  // Of answer page i; empty, false and 0 past the end (reported).
  XString GetName(uint32_t uIndex) const;
  bool Exists(uint32_t uIndex) const;
  Result GetFileResult(uint32_t uIndex) const;

 protected:
  // The answer page i as a docket; empty past the end (reported).
  Docket GetPage(uint32_t uIndex) const;
  // Refuses (reported) while the last request is pending.
  bool CanStart() const;

  Gopher m_Gopher;
};

class FileEnum : public FileList {
 public:
  // Enumerates the one named file set for the gamer; uOption is kept for the
  // storage's own use (none here).
  void Enumerate(const Storage& storage, const Gamer& gamer, const char* pszName, uint32_t uOption = 0);
  // Answer page i when it is a file record, else empty.
  FileData GetFileData(uint32_t uIndex) const;
};

class FileLoad : public FileList {
 public:
  // Writes the text into the page's "SubTitleText" and appends it.
  void AddItem(Docket item, const char* pszSubTitle);
  void ClearItems() { m_Items.clear(); }
  uint32_t GetItemCount() const { return static_cast<uint32_t>(m_Items.size()); }
  // Loads the items (empty ones are left out).
  void Load(const Storage& storage, const Gamer& gamer);
  // The "Data" of answer page i, moved out: a second call gives an empty
  // buffer.
  DataBuffer GetData(uint32_t uIndex) const;

 private:
  std::vector<Docket> m_Items;
};

class FileSave : public FileList {
 public:
  struct Icon {
    uint32_t uWidth = 0;
    uint32_t uHeight = 0;
    DataBuffer pixels;
  };

  explicit FileSave(const Matron& matron) : m_Matron(matron) {}

  // Writes the data and the three display texts (and the icon, when given)
  // into the page and appends it; an empty docket is reported ("dataItem")
  // and adds nothing.
  void AddItem(Docket item, const DataBuffer& data, const char* pszTitle, const char* pszSubTitle,
               const char* pszDesc, const Icon* pIcon = nullptr);
  void ClearItems() { m_Items.clear(); }
  uint32_t GetItemCount() const { return static_cast<uint32_t>(m_Items.size()); }
  void Save(const Storage& storage, const Gamer& gamer);

 private:
  std::vector<Docket> m_Items;
  Matron m_Matron;
};

}  // namespace QebPlatform
