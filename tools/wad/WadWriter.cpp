/*
 * Gathers files into one list, lays that list out as archive bytes in memory and writes the bytes
 * to disk. Paths are folded to lower case both when a file is stored and when one is looked up, so
 * matching ignores case. Loading a folder adds its files first and reads its atlas lines second,
 * because those lines look up and change entries already in the list. Laying out leaves the list
 * as it is, so it can be repeated.
 */
#include "tools/wad/WadWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "qeb/xwad/XWadFormat.h"

namespace {

std::string Lower(std::string s) {
  // tolower is defined only for EOF and the values of unsigned char, so a char with its high bit
  // set must be cast first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "ui/hud/bar.png" gives "ui/hud" and "bar.png"; a path without a slash gives an empty directory,
// the archive's root.
void SplitPath(const std::string& strPath, std::string& rDir, std::string& rName) {
  const size_t uCut = strPath.find_last_of('/');
  rDir = uCut == std::string::npos ? "" : strPath.substr(0, uCut);
  rName = uCut == std::string::npos ? strPath : strPath.substr(uCut + 1);
}

}  // namespace

void WadWriter::AddFile(File file) {
  file.strDirectory = Lower(file.strDirectory);
  file.strName = Lower(file.strName);
  m_files.push_back(std::move(file));
}

// Gives the first match in the order of adding, or null. The pointer leads into m_files, so a
// later AddFile may invalidate it.
WadWriter::File* WadWriter::FindFile(const std::string& strPath) {
  std::string strDir, strName;
  SplitPath(Lower(strPath), strDir, strName);
  for (File& file : m_files)
    if (file.strDirectory == strDir && file.strName == strName) return &file;
  return nullptr;
}

std::vector<uint8_t> WadWriter::Build() const {
  using namespace XWadFormat;
  std::map<std::string, std::vector<const File*>> dirs;
  for (const File& file : m_files) dirs[file.strDirectory].push_back(&file);
  // Names that differed only in case are equal by now; the stable sort keeps such files in the
  // order they were added, and each gets its own record.
  for (auto& [strDir, files] : dirs)
    std::stable_sort(files.begin(), files.end(), [](const File* a, const File* b) { return a->strName < b->strName; });

  const uint32_t uRecords = static_cast<uint32_t>(dirs.size() * kDirectoryRecordSize + m_files.size() * kFileRecordSize);
  // The records' total size is known before any is written, so their room is reserved here and the
  // data is appended behind it. uPosition walks the records while uData follows the end of the
  // data.
  std::vector<uint8_t> out(kDataStart + uRecords, 0);
  uint32_t uData = static_cast<uint32_t>(out.size());
  uint32_t uPosition = kDataStart;
  Header header;
  header.directoryOffset = kDataStart;
  header.directoryCount = static_cast<uint32_t>(dirs.size());
  header.tag = m_uTag;
  for (const auto& [strDir, files] : dirs) {
    DirectoryRecord dir;
    dir.nextRecordOffset = kDirectoryRecordSize;
    std::snprintf(dir.name, sizeof(dir.name), "%s", strDir.c_str());
    dir.fileCount = static_cast<uint32_t>(files.size());
    dir.Write(out.data() + uPosition);
    uPosition += kDirectoryRecordSize;
    for (const File* pFile : files) {
      FileRecord record;
      record.userValue[0] = pFile->auUserValue[0];
      record.userValue[1] = pFile->auUserValue[1];
      record.nextRecordOffset = kFileRecordSize;
      std::snprintf(record.name, sizeof(record.name), "%s", pFile->strName.c_str());
      record.userWord = pFile->uUserWord;
      // With uData at 1000, files of 10, 0 and 5 bytes get the offsets 1000, 0 and 1010: an empty
      // file has no place in the data and does not move uData.
      record.dataOffset = pFile->data.empty() ? 0 : uData;
      record.dataSize = static_cast<uint32_t>(pFile->data.size());
      record.flags = pFile->uFlags;
      record.atlasKey = pFile->uAtlasKey;
      record.rectX = pFile->auRect[0];
      record.rectY = pFile->auRect[1];
      record.rectWidth = pFile->auRect[2];
      record.rectHeight = pFile->auRect[3];
      record.atlasWidth = pFile->uAtlasWidth;
      record.atlasHeight = pFile->uAtlasHeight;
      record.textureFormat = pFile->uTextureFormat;
      record.tag = m_uTag;
      // The buffer's address is taken anew for each record, since the insert below may move the
      // buffer.
      record.Write(out.data() + uPosition);
      uPosition += kFileRecordSize;
      out.insert(out.end(), pFile->data.begin(), pFile->data.end());
      uData += record.dataSize;
    }
  }
  // The header holds the checksum, so it is written last; its bytes in the buffer are still zero
  // while the sum is taken.
  header.checksum = Checksum(out.data(), out.size());
  header.Write(out.data());
  return out;
}

bool WadWriter::AddFolder(const std::string& strFolder, std::string& rError) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path root(strFolder);
  if (!fs::is_directory(root, ec)) {
    rError = "the folder " + strFolder + " cannot be read";
    return false;
  }
  std::vector<fs::path> paths;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) paths.push_back(it->path());
  if (ec) {
    rError = "the folder " + strFolder + " cannot be read: " + ec.message();
    return false;
  }
  // The order in which a folder is walked is unspecified; sorting makes the list, and so the
  // archive, the same on each run.
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    const std::string strRelative = fs::relative(path, root, ec).generic_string();
    // Only the one at the root is left out; "sub/atlases.txt" is packed like other files.
    if (strRelative == "atlases.txt") continue;
    std::ifstream in(path, std::ios::binary);
    File file;
    file.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      rError = "the file " + path.string() + " cannot be read";
      return false;
    }
    SplitPath(strRelative, file.strDirectory, file.strName);
    AddFile(std::move(file));
  }
  // A folder without the side file is complete as it stands. On failure the files added so far
  // stay in the list.
  const fs::path atlases = root / "atlases.txt";
  return !fs::exists(atlases, ec) || ReadAtlasFile(atlases.string(), rError);
}

bool WadWriter::ReadAtlasFile(const std::string& strFile, std::string& rError) {
  std::ifstream in(strFile);
  std::string strLine;
  for (int iLine = 1; std::getline(in, strLine); ++iLine) {
    const size_t uHash = strLine.find('#');
    if (uHash != std::string::npos) strLine.resize(uHash);
    std::istringstream words(strLine);
    std::string strKind, strPath;
    if (!(words >> strKind)) continue;
    uint32_t uKey = 0;
    const std::string strWhere = strFile + ":" + std::to_string(iLine);
    if (!(words >> strPath >> uKey) || uKey == 0) {
      rError = strWhere + ": a line names a kind, a file and a key other than 0";
      return false;
    }
    File* pFile = FindFile(strPath);
    if (strKind == "atlas") {
      uint32_t uWidth = 0, uHeight = 0;
      if (!(words >> uWidth >> uHeight) || !pFile || uWidth == 0 || uHeight == 0 || uWidth > 65535 ||
          uHeight > 65535) {
        rError = strWhere + ": \"atlas <file> <key> <width> <height>\" names a file of the folder";
        return false;
      }
      // Flags add up over several lines for one file, while the key is replaced by the last line.
      pFile->uFlags |= XWadFormat::kFlag_Atlas;
      pFile->uAtlasKey = uKey;
      pFile->uAtlasWidth = static_cast<uint16_t>(uWidth);
      pFile->uAtlasHeight = static_cast<uint16_t>(uHeight);
    } else if (strKind == "alternative") {
      if (!pFile) {
        rError = strWhere + ": \"alternative <file> <key>\" names a file of the folder";
        return false;
      }
      pFile->uFlags |= XWadFormat::kFlag_AlternativeAtlas;
      pFile->uAtlasKey = uKey;
    } else if (strKind == "image") {
      uint32_t auRect[4] = {0, 0, 0, 0};
      if (!(words >> auRect[0] >> auRect[1] >> auRect[2] >> auRect[3]) || auRect[0] > 65535 || auRect[1] > 65535 ||
          auRect[2] > 65535 || auRect[3] > 65535) {
        rError = strWhere + ": \"image <file> <key> <x> <y> <width> <height>\"";
        return false;
      }
      if (!pFile) {
        File image;
        SplitPath(strPath, image.strDirectory, image.strName);
        AddFile(std::move(image));
        // AddFile may have moved the list's storage, so the new entry is fetched from its end. A
        // later line with the same path finds this entry again.
        pFile = &m_files.back();
      }
      pFile->uAtlasKey = uKey;
      for (int i = 0; i < 4; ++i) pFile->auRect[i] = static_cast<uint16_t>(auRect[i]);
    } else {
      rError = strWhere + ": the kind \"" + strKind + "\" is none of atlas, alternative and image";
      return false;
    }
  }
  return true;
}

bool WadWriter::WriteFile(const std::string& strPath, std::string& rError) const {
  const std::vector<uint8_t> bytes = Build();
  std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the one test below covers opening, writing and
  // flushing.
  out.close();
  if (!out) {
    rError = "the archive " + strPath + " cannot be written";
    return false;
  }
  return true;
}
