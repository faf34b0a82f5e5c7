/*
 * Builds the final folder from the data folder: lists the regular files, asks
 * DataZipLayout::PlaceOf where each belongs, then streams it into the archive or links to it
 * beside the archive. Listing comes before the final folder is wiped, so a data folder that is
 * missing or cannot be listed leaves the previous build as it was. The first failure ends the run
 * with strError set and leaves a partly filled final folder, which the next run that gets past the
 * listing replaces. The counters restart with every Write.
 */
#include "tools/datazip/DataZipWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XZipMaker.h"
#include "qeb/xrm/XZipManager.h"
#include "tools/datazip/DataZipLayout.h"

namespace fs = std::filesystem;

namespace {

// Copies the file's bytes into the open entry's stream.
bool CopyInto(const fs::path& source, IXStream* pStream, std::string& strError) {
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    strError = source.string() + ": cannot be read";
    return false;
  }
  std::vector<char> buffer(1 << 16);
  while (in) {
    // The last read usually comes up short and sets the stream's fail state, yet its bytes still
    // count, so gcount decides: 70000 bytes go out as 65536 and then 4464. An empty file stops at
    // the first read and yields an empty entry.
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize iRead = in.gcount();
    if (iRead <= 0) break;
    uint32_t uWritten = 0;
    if (FAILED(pStream->Write(buffer.data(), static_cast<uint32_t>(iRead), &uWritten)) ||
        uWritten != static_cast<uint32_t>(iRead)) {
      strError = source.string() + ": writing its archive entry failed";
      return false;
    }
  }
  // Reaching the end also sets the fail bit, so only bad() tells a real read error from a normal
  // finish.
  if (in.bad()) {
    strError = source.string() + ": reading it failed";
    return false;
  }
  return true;
}

}  // namespace

bool DataZipWriter::Write(const std::string& strDataFolder, const std::string& strFinalFolder,
                          std::string& strError) {
  *this = DataZipWriter();
  std::error_code ec;
  const fs::path data = fs::absolute(strDataFolder, ec);
  if (ec || !fs::is_directory(data, ec)) {
    strError = strDataFolder + ": no such folder";
    return false;
  }
  // Every file below the data folder, links followed, in name order.
  std::set<std::string> files;
  for (auto it = fs::recursive_directory_iterator(data, fs::directory_options::follow_directory_symlink, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Kept apart from ec, which ends the walk and fails the run; a path whose type cannot be told,
    // such as a dangling link, is merely passed over.
    std::error_code ecFile;
    if (fs::is_regular_file(it->path(), ecFile))
      files.insert(it->path().lexically_relative(data).generic_string());
  }
  if (ec) {
    strError = strDataFolder + ": cannot be listed (" + ec.message() + ")";
    return false;
  }

  // The final folder is made anew.
  const fs::path finalFolder = fs::absolute(strFinalFolder, ec);
  fs::remove_all(finalFolder, ec);
  fs::create_directories(finalFolder / fs::path(DataZipLayout::kArchivePath).parent_path(), ec);
  if (ec) {
    strError = strFinalFolder + ": cannot be made (" + ec.message() + ")";
    return false;
  }
  const fs::path archive = finalFolder / DataZipLayout::kArchivePath;
  QebPtr<IXZipMaker> pMaker;
  if (FAILED(XZipManager::GetInstance()->CreateZip(archive.string().c_str(), pMaker.GetAddressOf())) || !pMaker) {
    strError = archive.string() + ": cannot be created";
    return false;
  }
  for (const std::string& strRelative : files) {
    const fs::path source = data / strRelative;
    std::string strEntry;
    switch (DataZipLayout::PlaceOf(strRelative, strEntry)) {
      case DataZipLayout::Place::kLeftOut:
        break;
      case DataZipLayout::Place::kLoose: {
        const fs::path target = finalFolder / strRelative;
        fs::create_directories(target.parent_path(), ec);
        // The link holds the source's resolved absolute path, so loose files keep working only
        // while the data folder stays where it is.
        if (!ec) fs::create_symlink(fs::canonical(source, ec), target, ec);
        if (ec) {
          strError = target.string() + ": cannot be linked (" + ec.message() + ")";
          return false;
        }
        ++m_uLoose;
        m_uLooseBytes += fs::file_size(source, ec);
        break;
      }
      case DataZipLayout::Place::kArchive: {
        QebPtr<IXStream> pStream;
        if (FAILED(pMaker->OpenStream(strEntry.c_str(), kOpen_Write, pStream.GetAddressOf())) || !pStream) {
          strError = archive.string() + ": the entry " + strEntry + " cannot be opened";
          return false;
        }
        if (!CopyInto(source, pStream.Get(), strError)) return false;
        ++m_uArchived;
        m_uArchivedBytes += fs::file_size(source, ec);
        break;
      }
    }
  }
  if (FAILED(pMaker->Close())) {
    strError = archive.string() + ": closing the archive failed";
    return false;
  }
  // Measured after Close, so that whatever closing still writes is counted.
  m_uArchiveSize = fs::file_size(archive, ec);
  return true;
}
