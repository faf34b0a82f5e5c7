// One mounted WAD file: the file kept open while mounted, its header and
// the in-memory directory built from its record chain.
//
// The chain is checked as it is read: every record must lie inside the
// file, names end inside their fields, the counts must fit the file's size,
// and every taken file's bytes must lie inside the file. A chain that
// leaves the file, comes back to a record it has read or breaks one of
// those rules is reported ("--> Damaged Wadfile --> [path]: why") and the
// archive does not mount; nothing half-read is served. Files of 2 GiB or
// more are refused (stream offsets are signed 32-bit).
//
// One thread at a time: the archive's file position is shared by the
// directory reader and every stream over it, each of which seeks before
// it reads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qeb/xwad/XWadFormat.h"
#include "qeb/xwad/XWadMap.h"
#include "qeb/xwad/XWadString.h"

class IXStream;
class XWadNode;
class XWadStream;
class XWadSystem;

// What a stream holds of its archive: cleared when the archive resets, so
// a stream that outlives its mount fails instead of reading freed nodes.
struct XWadArchiveLink {
  XWadArchive* pArchive = nullptr;
};

class XWadArchive {
 public:
  // Files this size or larger are refused.
  static constexpr uint32_t kMaxFileSize = 0x7FFFFFFF;

  XWadArchive();
  ~XWadArchive();
  XWadArchive(const XWadArchive&) = delete;
  XWadArchive& operator=(const XWadArchive&) = delete;

  // Opens the WAD file at the path (through the storage search path) and
  // reads its directory. False for an empty path, a file that cannot be
  // opened ("--> Problem Loading Wadfile --> [path]") or a damaged one.
  bool Open(XWadSystem* pSystem, const char* pszPath, int32_t iKey, const char* pszName);
  // The same over a stream already open (one reference is taken); the path
  // names the archive in messages and for Unmount.
  bool Open(XWadSystem* pSystem, IXStream* pStream, const char* pszPath, int32_t iKey, const char* pszName);
  // Rebuilds the map from the open file; false (reported) for a damaged
  // chain, with the map left empty.
  bool ReadDirectory();
  // Closes the file, empties the map and cuts every stream's link; the
  // name is kept until destruction.
  void Reset();
  bool Close() {
    Reset();
    return true;
  }

  // A stream over the node of a path or over a node of this archive (one
  // reference); null when there is none.
  XWadStream* OpenStream(const char* pszPath);
  XWadStream* OpenStream(XWadNode* pNode);
  bool Exists(const char* pszPath) const;
  // Appends the names of the files of the path's directory that the list
  // lacks; answers the list's size.
  uint32_t ListDirectory(const char* pszPath, std::vector<XWadString>& rNames) const;
  // Checks the header and the sparse checksum of a WAD file.
  static bool Verify(const char* pszPath);
  static bool Verify(IXStream* pStream);

  // The path normalised as lookups take it: separators normalised, every
  // "./" removed, one leading slash dropped.
  static XWadString NormaliseLookupPath(const char* pszPath);

  bool IsOpen() const { return m_bOpen; }
  IXStream* GetFile() const { return m_pFile; }
  const XWadFormat::Header& GetHeader() const { return m_header; }
  const XWadMap& GetMap() const { return m_map; }
  uint32_t GetFileSize() const { return m_uFileSize; }
  const XWadString& GetPath() const { return m_path; }
  int32_t GetKey() const { return m_iKey; }
  const XWadString& GetName() const { return m_name; }
  XWadSystem* GetSystem() const { return m_pSystem; }
  const std::shared_ptr<XWadArchiveLink>& GetLink() const { return m_pLink; }
  // Why the last ReadDirectory failed (empty when it did not).
  const XWadString& GetDamage() const { return m_damage; }

  // Reads exactly uSize bytes at the absolute offset; false on a failed
  // seek or a short read.
  bool ReadAt(uint32_t uOffset, void* pBuffer, uint32_t uSize) const;

 private:
  bool Damaged(const char* pszWhy);

  bool m_bOpen = false;
  IXStream* m_pFile = nullptr;
  XWadFormat::Header m_header;
  XWadMap m_map;
  uint32_t m_uFileSize = 0;
  XWadString m_path;
  int32_t m_iKey = 0;
  XWadString m_name;
  XWadSystem* m_pSystem = nullptr;
  std::shared_ptr<XWadArchiveLink> m_pLink;
  XWadString m_damage;
};
