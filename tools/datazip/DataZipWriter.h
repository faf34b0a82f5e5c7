// Makes the final build's data folder from the build's data folder: the
// data archive (DataZipLayout::kArchivePath), written with the engine's zip
// maker, and the loose files beside it as links to the data folder's.
// Files are taken in name order, so the same folder gives the same archive.
#pragma once

#include <cstdint>
#include <string>

class DataZipWriter {
 public:
  // Replaces the final folder's archive and loose links. False with a text
  // naming the file and the failure.
  bool Write(const std::string& strDataFolder, const std::string& strFinalFolder, std::string& strError);

  uint32_t GetArchivedCount() const { return m_uArchived; }
  uint32_t GetLooseCount() const { return m_uLoose; }
  // The bytes of the archived files before packing, and the archive's size.
  uint64_t GetArchivedBytes() const { return m_uArchivedBytes; }
  uint64_t GetArchiveSize() const { return m_uArchiveSize; }
  // The bytes of the loose files.
  uint64_t GetLooseBytes() const { return m_uLooseBytes; }

 private:
  uint32_t m_uArchived = 0;
  uint32_t m_uLoose = 0;
  uint64_t m_uArchivedBytes = 0;
  uint64_t m_uArchiveSize = 0;
  uint64_t m_uLooseBytes = 0;
};
