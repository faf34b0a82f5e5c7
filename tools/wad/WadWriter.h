// Writes WAD archives: a directory record per folder and a file record per
// file, both in name order, the packed bytes after the records, and the
// sparse checksum. Atlas records (an atlas page, its alternative texture,
// the pictures cut from it) come from a folder's side file "atlases.txt".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class WadWriter {
 public:
  struct File {
    std::string strDirectory;  // below the archive's root, "/"-separated, may be empty
    std::string strName;
    std::vector<uint8_t> data;
    uint32_t uFlags = 0;
    uint32_t uAtlasKey = 0;
    uint16_t auRect[4] = {0, 0, 0, 0};  // x, y, width, height inside the atlas
    uint16_t uAtlasWidth = 0;
    uint16_t uAtlasHeight = 0;
    uint32_t uTextureFormat = 0;
    uint32_t uUserWord = 0;
    uint32_t auUserValue[2] = {0, 0};
  };

  void SetTag(uint32_t uTag) { m_uTag = uTag; }
  // Directory and file names are stored in lower case.
  void AddFile(File file);
  // The archive's bytes.
  std::vector<uint8_t> Build() const;
  size_t GetFileCount() const { return m_files.size(); }

  // Adds every file below the folder. "atlases.txt" at its root names the
  // atlas records, one a line ("#" starts a comment):
  //   atlas <path> <key> <width> <height>
  //   alternative <path> <key>
  //   image <path> <key> <x> <y> <width> <height>
  // where <path> is a file of the folder ("image" lines may name a picture
  // that has no file: it is a record without bytes). False with the reason
  // for a folder that cannot be read or a line that does not parse.
  bool AddFolder(const std::string& strFolder, std::string& rError);
  bool WriteFile(const std::string& strPath, std::string& rError) const;

 private:
  bool ReadAtlasFile(const std::string& strFile, std::string& rError);
  File* FindFile(const std::string& strPath);

  uint32_t m_uTag = 0x5A574144;  // "DAWZ"
  std::vector<File> m_files;
};
