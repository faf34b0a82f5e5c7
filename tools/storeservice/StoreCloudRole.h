// The store service's cloud files: each user's own files, in
// "<service folder>/users/<user id>/remote" (a sys::StoreRemoteFolder under
// the user's quota). A user reaches only the files of the user it logged
// on as. Names, sizes and offsets come from the peer and are checked: a
// name that is not plain, a size over the cap or a part out of place is
// refused (result 2 or 25, one log line), never written.
//
// A write comes a part at a time; the parts of a user's write are held
// until the last, then the file is replaced whole (a file is never seen
// half-written). A write that starts again from offset 0 drops the one
// held, and so does the user's logging off.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sys/store/SysStoreCloud.h"
#include "sys/store/SysStoreWire.h"

namespace tools {

class StoreCloudRole {
 public:
  using LogFn = std::function<void(const std::string&)>;
  explicit StoreCloudRole(LogFn log) : m_Log(std::move(log)) {}

  // The service's folder; empty: there are no cloud files (every request
  // is refused).
  void SetFolder(const std::string& strFolder) { m_strFolder = strFolder; }
  void SetQuota(uint64_t uQuota) { m_uQuota = uQuota; }

  static bool IsRequest(uint8_t uType) {
    return uType >= sys::kStoreMsg_CloudWrite && uType <= sys::kStoreMsg_CloudList;
  }
  // A cloud request of a logged-on user (strLabel names it in the log):
  // the answer to send, or false for a malformed request (why says what).
  bool HandleRequest(uint8_t uType, sys::StoreWireReader& in, uint64_t uUser, const std::string& strLabel,
                     std::optional<sys::StoreWireWriter>& answer, std::string& strWhy);
  // The user logged off: the write it held is dropped.
  void OnLogoff(uint64_t uUser) { m_Writes.erase(uUser); }
  // The user's folder ("" when the service has none).
  std::string UserFolder(uint64_t uUser) const { return UserFolderOf(m_strFolder, uUser); }
  // The same below a service folder.
  static std::string UserFolderOf(const std::string& strFolder, uint64_t uUser);

 private:
  struct Write {
    uint64_t uCall = 0;
    std::string strName;
    uint32_t uSize = 0;
    std::vector<uint8_t> bytes;
  };
  sys::StoreWireWriter HandleWrite(uint64_t uCall, uint64_t uUser, const std::string& strName, uint32_t uSize,
                                   uint32_t uOffset, const std::string& part, const std::string& strLabel);

  LogFn m_Log;
  std::string m_strFolder;
  uint64_t m_uQuota = sys::kStoreRemoteQuota;
  std::map<uint64_t, Write> m_Writes;  // by user
};

}  // namespace tools
