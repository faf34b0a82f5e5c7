// The resource-group script an asset archive carries ("CustomUGC.udf"):
// the path alias its files are reached under, the item's information and
// one block per asset, written as an engine data tree. The block types are
// those the game's resource-group manager reads user content under.
//
// The data-tree writer writes texts between double quotes as they stand:
// a text holding a double quote would end its value early and add keys of
// its own, so Write refuses such a title or description (E_INVALIDARG).
#pragma once

#include <cstdint>
#include <string>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"

class UDFWriter {
 public:
  static constexpr const char* kScriptPath = "ugc_workspace:/CustomUGC.udf";
  static constexpr int32_t kKind_Level = 0;

  UDFWriter();
  ~UDFWriter();
  UDFWriter(const UDFWriter&) = delete;
  UDFWriter& operator=(const UDFWriter&) = delete;

  // Builds the script and dumps it to kScriptPath (replacing it).
  HRESULT Write(const std::string& title, const std::string& description, const std::string& entryName,
                int32_t iKind, const std::string& assetId, uint64_t uOwnerId);
  // Writes into another file (the same tree).
  HRESULT WriteTo(const char* pszPath, const std::string& title, const std::string& description,
                  const std::string& entryName, int32_t iKind, const std::string& assetId, uint64_t uOwnerId);

  // Block writers, each appending its block to the root.
  void WriteInfoBlock(const std::string& title, const std::string& description, const std::string& assetId,
                      uint64_t uOwnerId);
  void WriteLevelBlock(const std::string& entryName, const std::string& assetId);
  void WriteGravestoneBlock(const std::string& id, const std::string& resource, const std::string& mappedPath,
                            float fScale, float fX, float fY, float fZ);
  void WriteSpeechBlock(const std::string& id);
  struct StoreRecord {
    uint64_t uPublishedFileId = 0;
    uint64_t uFile = 0;
    uint64_t uPreviewFile = 0;
    uint64_t uOwner = 0;
    uint32_t uCreated = 0;
    uint32_t uUpdated = 0;
    uint32_t uVisibility = 0;
    uint32_t uFileSize = 0;
    uint32_t uPreviewFileSize = 0;
    std::string Title, Description, URL;
  };
  void WriteStoreRecordBlock(const StoreRecord& record);

  // Whether a text may be written as a value (it holds no double quote).
  static bool IsWritableText(const std::string& text);
  QebScript::Datum* GetRoot() const { return m_pUDFScriptWriter.Get(); }

 private:
  QebPtr<QebScript::Datum> m_pUDFScriptWriter;
};
