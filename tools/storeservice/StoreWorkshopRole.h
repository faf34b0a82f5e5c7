// The store service's workshop: the published items, each a folder
// "<root>/workshop/<id>/" holding its metadata text ("item.txt") and its
// files, and each user's subscriptions, "<root>/users/<id>/subscribed.txt"
// (one decimal item id a line, in subscription order). Both are read at
// each request, so items and subscriptions put there by hand count at once.
//
// The metadata text has a line per key, "key value", keys in any order:
// "title", "description" (its line breaks written "\n", its backslashes
// "\\"), "tags" (the store's comma-separated tags), "owner" (the
// publisher's user id, 0 or absent for an item put there by hand),
// "created" and "updated" (Unix seconds), "visibility" (0 public, 1
// friends only, 2 private), "app" (the consumer application id its publish
// gave), "filetype" (the store's workshop file type, 0 to 13), "url" (its
// web address, "https://" only, at most kStoreWorkshopURLMax bytes),
// "package" and "preview" (file names in the item's folder; only the
// package is required). Empty lines and lines
// starting with "#" are skipped. Everything in it is outside input: a text
// over kStoreWorkshopItemFileMax, a value over its wire bound, an unknown
// key, a number that does not parse or a file name that is not a plain name
// (sys::IsStoreRemoteName: no "/", "\", "..", leading ".", control characters, ".tmp" ending, at most 255 bytes)
// makes the item unreadable (details answer 2, one log line). A file is
// served only from the item's own folder, only when it is a regular file
// (not a symlink) of at most kStoreWorkshopContentMax bytes.
//
// Content handles are the service's own, given out with the details and
// with a share of a cloud file, and kept for the life of the service.
//
// Publishing takes the user's cloud files (StoreCloudRole's folder): a
// share answers a handle for a file that is there; a publish makes the
// next free item folder, copies the package and the preview into it and
// writes its metadata last (a failed publish leaves no folder behind); an
// update, of an item the user owns only, copies the files named again,
// changes the texts, visibility or tags named, replaces the metadata whole
// and then removes a package or preview the item no longer names. Texts are
// held to the wire bounds and to printable characters (a description may
// hold line breaks); a file must be a plain cloud name other than
// "item.txt".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sys/store/SysStoreWire.h"
#include "sys/store/SysStoreWorkshop.h"

namespace tools {

inline constexpr uint64_t kStoreWorkshopItemFileMax = 64 * 1024;
inline constexpr size_t kStoreWorkshopHandlesMax = 100000;

inline constexpr size_t kStoreWorkshopItemsMax = 10000;  // item folders a listing of published items looks at

struct StoreWorkshopItem {
  std::string strTitle, strDescription, strTags, strPackage, strPreview;
  uint32_t uUpdated = 0;
  uint32_t uCreated = 0;
  uint64_t uOwner = 0;
  int32_t iVisibility = 0;
  uint32_t uApp = 0;
  int32_t iFileType = 0;
  std::string strURL;
};

// Reads a metadata text; false (and why) for one that is not valid.
bool ParseStoreWorkshopItem(const std::string& strText, StoreWorkshopItem& item, std::string& strWhy);
// The metadata text of an item (read back whole by the parser).
std::string WriteStoreWorkshopItem(const StoreWorkshopItem& item);
// A plain file name, as above.
bool IsPlainStoreFileName(const std::string& strName);

class StoreWorkshopRole {
 public:
  using LogFn = std::function<void(const std::string&)>;
  explicit StoreWorkshopRole(LogFn log) : m_Log(std::move(log)) {}

  // The service's folder; empty: there is no workshop (every enumeration
  // answers no items, every item is not found).
  void SetFolder(const std::string& strFolder) { m_strFolder = strFolder; }

  static bool IsRequest(uint8_t uType) {
    return uType >= sys::kStoreMsg_WorkshopEnumerate && uType <= sys::kStoreMsg_WorkshopEnumeratePublished;
  }
  // A workshop request of a logged-on user (strLabel names it in the log):
  // the answer to send (none for the requests that have none), or false
  // for a bad request (why says what was wrong).
  bool HandleRequest(uint8_t uType, sys::StoreWireReader& in, uint64_t uUser, const std::string& strLabel,
                     std::optional<sys::StoreWireWriter>& answer, std::string& strWhy);

  // The user's subscriptions, in order; false (with a log line) when the
  // file is there but unreadable.
  bool ReadSubscriptions(uint64_t uUser, std::vector<uint64_t>& items) const;

 private:
  sys::StoreWireWriter Enumerate(uint64_t uCall, uint64_t uUser, uint32_t uStart, const std::string& strLabel);
  static constexpr int32_t kPrivateVisibility = 2;
  static bool IsVisibleTo(const StoreWorkshopItem& item, uint64_t uUser);
  sys::StoreWireWriter Details(uint64_t uCall, uint64_t uUser, uint64_t uItem);
  sys::StoreWireWriter Part(uint64_t uCall, uint64_t uUser, uint64_t uHandle, uint32_t uOffset,
                            const std::string& strLabel);
  sys::StoreWireWriter Share(uint64_t uCall, uint64_t uUser, const std::string& strName, const std::string& strLabel);
  sys::StoreWireWriter Publish(uint64_t uCall, uint64_t uUser, const sys::StoreWorkshopPublish& request,
                               const std::string& strLabel);
  sys::StoreWireWriter Update(uint64_t uCall, uint64_t uUser, uint64_t uItem, uint8_t uWhat,
                              const sys::StoreWorkshopPublish& request, const std::string& strLabel);
  sys::StoreWireWriter ListPublished(uint64_t uCall, uint64_t uUser, uint32_t uStart, const std::string& strLabel);
  // The item folders' ids, in order (at most kStoreWorkshopItemsMax).
  std::vector<uint64_t> ItemIds() const;
  // Copies the user's cloud file into the item's folder; false (and why)
  // when it is not there or cannot be written.
  bool CopyCloudFile(uint64_t uUser, const std::string& strName, const std::string& strFolder,
                     std::string& strWhy) const;
  bool WriteItem(uint64_t uItem, const StoreWorkshopItem& item, std::string& strWhy) const;
  bool WriteSubscriptions(uint64_t uUser, const std::vector<uint64_t>& items);
  bool ReadItem(uint64_t uItem, StoreWorkshopItem& item, bool& bMissing) const;
  uint64_t HandleOf(uint64_t uItem, bool bPreview);
  std::string ItemFolder(uint64_t uItem) const;
  std::string SubscriptionsFile(uint64_t uUser) const;

  LogFn m_Log;
  std::string m_strFolder;
  std::map<uint64_t, std::pair<uint64_t, bool>> m_Handles;  // handle: item, preview
  std::map<std::pair<uint64_t, bool>, uint64_t> m_HandleOf;
  std::map<std::pair<uint64_t, std::string>, uint64_t> m_Shared;  // user and cloud file: handle
  uint64_t m_uNextHandle = 0x0D00000000000001ull;
};

}  // namespace tools
