#include "tools/storeservice/StoreWorkshopRole.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "sys/base/SysFile.h"
#include "sys/base/SysFileWrite.h"
#include "sys/store/SysStoreRemote.h"
#include "tools/storeservice/StoreCloudRole.h"

namespace tools {

namespace {

constexpr uint64_t kSubscriptionsFileMax = 1u << 20;

bool IsLineTextOrEmpty(const std::string& strText, size_t uMax) {
  if (strText.size() > uMax) return false;
  for (const char c : strText)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

bool ParseU64(const std::string& strText, uint64_t uMax, uint64_t& uValue) {
  if (strText.empty() || strText.size() > 20 || !std::all_of(strText.begin(), strText.end(), [](char c) {
        return c >= '0' && c <= '9';
      }))
    return false;
  errno = 0;
  char* pEnd = nullptr;
  const unsigned long long uRead = std::strtoull(strText.c_str(), &pEnd, 10);
  if (errno != 0 || *pEnd != '\0' || uRead > uMax) return false;
  uValue = uRead;
  return true;
}

// A description as the metadata keeps it on its one line, and back.
std::string EscapeDescription(const std::string& strText) {
  std::string strOut;
  for (const char c : strText) {
    if (c == '\\') strOut += "\\\\";
    else if (c == '\n') strOut += "\\n";
    else strOut += c;
  }
  return strOut;
}

std::string UnescapeDescription(const std::string& strText) {
  std::string strOut;
  for (size_t i = 0; i < strText.size(); ++i) {
    if (strText[i] == '\\' && i + 1 < strText.size() && (strText[i + 1] == 'n' || strText[i + 1] == '\\')) {
      strOut += strText[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      strOut += strText[i];
    }
  }
  return strOut;
}

// A text a publish may give: within its bound, printable but for the line
// breaks a description may hold.
bool IsPublishText(const std::string& strText, size_t uMax, bool bLines) {
  if (strText.size() > uMax) return false;
  return std::all_of(strText.begin(), strText.end(), [bLines](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 0x20 && u != 0x7F) || (bLines && c == '\n');
  });
}

// An item's web address: empty, or "https://" and more, within its bound
// and without control characters or spaces.
bool IsWebAddress(const std::string& strText) {
  if (strText.empty()) return true;
  return strText.size() <= sys::kStoreWorkshopURLMax && strText.rfind("https://", 0) == 0 &&
         strText.size() > std::strlen("https://") && std::all_of(strText.begin(), strText.end(), [](char c) {
           const unsigned char u = static_cast<unsigned char>(c);
           return u > 0x20 && u != 0x7F;
         });
}

// A cloud file a publish may name: plain, and never the metadata's name.
bool IsPublishFileName(const std::string& strName) {
  return IsPlainStoreFileName(strName) && strName != "item.txt";
}

}  // namespace

bool IsPlainStoreFileName(const std::string& strName) {
  static_assert(sys::kStoreWorkshopFileNameMax == sys::kStoreRemoteNameMax);
  return sys::IsStoreRemoteName(strName);
}

bool ParseStoreWorkshopItem(const std::string& strText, StoreWorkshopItem& item, std::string& strWhy) {
  item = StoreWorkshopItem();
  if (strText.size() > kStoreWorkshopItemFileMax) {
    strWhy = "longer than " + std::to_string(kStoreWorkshopItemFileMax) + " bytes";
    return false;
  }
  std::istringstream in(strText);
  int iLine = 0;
  for (std::string strLine; std::getline(in, strLine);) {
    ++iLine;
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    if (strLine.empty() || strLine[0] == '#') continue;
    const size_t uSpace = strLine.find(' ');
    const std::string strKey = strLine.substr(0, uSpace);
    const std::string strValue = uSpace == std::string::npos ? std::string() : strLine.substr(uSpace + 1);
    const std::string strAt = "line " + std::to_string(iLine) + ": ";
    // A description's escapes may double it on its line.
    if (!IsLineTextOrEmpty(strValue, 2 * sys::kStoreWorkshopDescriptionMax)) {
      strWhy = strAt + "control characters or too long";
      return false;
    }
    if (strKey == "title" && strValue.size() <= sys::kStoreWorkshopTitleMax) {
      item.strTitle = strValue;
    } else if (strKey == "description") {
      item.strDescription = UnescapeDescription(strValue);
      if (item.strDescription.size() > sys::kStoreWorkshopDescriptionMax) {
        strWhy = strAt + "too long";
        return false;
      }
    } else if (strValue.size() > sys::kStoreWorkshopDescriptionMax) {
      strWhy = strAt + "too long";
      return false;
    } else if (strKey == "tags" && strValue.size() <= sys::kStoreWorkshopTagsMax) {
      item.strTags = strValue;
    } else if (strKey == "updated") {
      uint64_t uUpdated = 0;
      if (!ParseU64(strValue, UINT32_MAX, uUpdated)) {
        strWhy = strAt + "the update time is not a number of seconds";
        return false;
      }
      item.uUpdated = static_cast<uint32_t>(uUpdated);
    } else if (strKey == "created" || strKey == "owner" || strKey == "visibility") {
      uint64_t uValue = 0;
      const uint64_t uMax = strKey == "owner" ? UINT64_MAX
                            : strKey == "created" ? UINT32_MAX
                                                  : static_cast<uint64_t>(sys::kStoreWorkshopVisibilityMax);
      if (!ParseU64(strValue, uMax, uValue)) {
        strWhy = strAt + "the " + strKey + " is not a number in range";
        return false;
      }
      if (strKey == "owner") item.uOwner = uValue;
      else if (strKey == "created") item.uCreated = static_cast<uint32_t>(uValue);
      else item.iVisibility = static_cast<int32_t>(uValue);
    } else if (strKey == "app" || strKey == "filetype") {
      uint64_t uValue = 0;
      if (!ParseU64(strValue, strKey == "app" ? UINT32_MAX : static_cast<uint64_t>(sys::kStoreWorkshopFileTypeMax),
                    uValue)) {
        strWhy = strAt + "the " + strKey + " is not a number in range";
        return false;
      }
      if (strKey == "app") item.uApp = static_cast<uint32_t>(uValue);
      else item.iFileType = static_cast<int32_t>(uValue);
    } else if (strKey == "url") {
      if (!IsWebAddress(strValue)) {
        strWhy = strAt + "the url is not an https address of at most " + std::to_string(sys::kStoreWorkshopURLMax) +
                 " bytes";
        return false;
      }
      item.strURL = strValue;
    } else if ((strKey == "package" || strKey == "preview") && IsPlainStoreFileName(strValue)) {
      (strKey == "package" ? item.strPackage : item.strPreview) = strValue;
    } else {
      strWhy = strAt + (strKey == "package" || strKey == "preview" ? "not a plain file name"
                        : strKey == "title" || strKey == "tags" ? "too long"
                                                                 : "unknown key \"" + strKey.substr(0, 32) + "\"");
      return false;
    }
  }
  if (item.strPackage.empty()) {
    strWhy = "no package";
    return false;
  }
  return true;
}

std::string WriteStoreWorkshopItem(const StoreWorkshopItem& item) {
  std::string strText = "title " + item.strTitle + "\n";
  if (!item.strDescription.empty()) strText += "description " + EscapeDescription(item.strDescription) + "\n";
  if (!item.strTags.empty()) strText += "tags " + item.strTags + "\n";
  strText += "owner " + std::to_string(item.uOwner) + "\n";
  strText += "created " + std::to_string(item.uCreated) + "\n";
  strText += "updated " + std::to_string(item.uUpdated) + "\n";
  strText += "app " + std::to_string(item.uApp) + "\n";
  strText += "filetype " + std::to_string(item.iFileType) + "\n";
  if (!item.strURL.empty()) strText += "url " + item.strURL + "\n";
  strText += "visibility " + std::to_string(item.iVisibility) + "\n";
  strText += "package " + item.strPackage + "\n";
  if (!item.strPreview.empty()) strText += "preview " + item.strPreview + "\n";
  return strText;
}

std::string StoreWorkshopRole::ItemFolder(uint64_t uItem) const {
  return m_strFolder + "/workshop/" + std::to_string(uItem);
}

std::string StoreWorkshopRole::SubscriptionsFile(uint64_t uUser) const {
  return m_strFolder + "/users/" + std::to_string(uUser) + "/subscribed.txt";
}

bool StoreWorkshopRole::ReadSubscriptions(uint64_t uUser, std::vector<uint64_t>& items) const {
  items.clear();
  if (m_strFolder.empty()) return true;
  std::string strText;
  sys::DataFileError eError = sys::DataFileError::kNone;
  const std::string strFile = SubscriptionsFile(uUser);
  if (!sys::ReadDataFile(strFile.c_str(), kSubscriptionsFileMax, strText, eError)) {
    if (eError == sys::DataFileError::kNotFound) return true;
    m_Log("workshop: " + strFile + " is unreadable: " + sys::DescribeDataFileError(eError));
    return false;
  }
  std::istringstream in(strText);
  for (std::string strLine; std::getline(in, strLine);) {
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    if (strLine.empty()) continue;
    uint64_t uItem = 0;
    if (!ParseU64(strLine, UINT64_MAX, uItem) || uItem == 0 || items.size() >= sys::kStoreWorkshopSubscriptionsMax) {
      m_Log("workshop: " + strFile + " is not a list of item ids");
      items.clear();
      return false;
    }
    if (std::find(items.begin(), items.end(), uItem) == items.end()) items.push_back(uItem);
  }
  return true;
}

bool StoreWorkshopRole::WriteSubscriptions(uint64_t uUser, const std::vector<uint64_t>& items) {
  const std::string strFile = SubscriptionsFile(uUser);
  std::string strWhy;
  if (!sys::CreateFolders(strFile.substr(0, strFile.rfind('/')).c_str(), strWhy)) {
    m_Log("workshop: cannot make the folder of " + strFile + ": " + strWhy);
    return false;
  }
  std::string strText;
  for (const uint64_t uItem : items) strText += std::to_string(uItem) + "\n";
  if (!sys::WriteFileReplacing(strFile.c_str(), {{strText.data(), strText.size()}}, strWhy)) {
    m_Log("workshop: cannot write " + strFile + ": " + strWhy);
    return false;
  }
  return true;
}

bool StoreWorkshopRole::ReadItem(uint64_t uItem, StoreWorkshopItem& item, bool& bMissing) const {
  bMissing = false;
  if (m_strFolder.empty() || uItem == 0) {
    bMissing = true;
    return false;
  }
  const std::string strFile = ItemFolder(uItem) + "/item.txt";
  std::string strText;
  sys::DataFileError eError = sys::DataFileError::kNone;
  if (!sys::ReadDataFile(strFile.c_str(), kStoreWorkshopItemFileMax, strText, eError)) {
    bMissing = eError == sys::DataFileError::kNotFound;
    if (!bMissing) m_Log("workshop: " + strFile + " is unreadable: " + sys::DescribeDataFileError(eError));
    return false;
  }
  std::string strWhy;
  if (!ParseStoreWorkshopItem(strText, item, strWhy)) {
    m_Log("workshop: " + strFile + " is not an item's metadata: " + strWhy);
    return false;
  }
  return true;
}

uint64_t StoreWorkshopRole::HandleOf(uint64_t uItem, bool bPreview) {
  const auto it = m_HandleOf.find({uItem, bPreview});
  if (it != m_HandleOf.end()) return it->second;
  if (m_Handles.size() >= kStoreWorkshopHandlesMax) return sys::kStoreWorkshopNoHandle;
  const uint64_t uHandle = m_uNextHandle++;
  m_Handles[uHandle] = {uItem, bPreview};
  m_HandleOf[{uItem, bPreview}] = uHandle;
  return uHandle;
}

sys::StoreWireWriter StoreWorkshopRole::Enumerate(uint64_t uCall, uint64_t uUser, uint32_t uStart,
                                                  const std::string& strLabel) {
  std::vector<uint64_t> items;
  const bool bRead = ReadSubscriptions(uUser, items);
  sys::StoreWireWriter answer(sys::kStoreMsg_WorkshopEnumerated);
  answer.U64(uCall).I32(bRead ? sys::kStoreResult_OK : sys::kStoreResult_Fail);
  answer.I32(static_cast<int32_t>(items.size()));
  const size_t uFirst = std::min<size_t>(uStart, items.size());
  const size_t uCount = std::min<size_t>(sys::kStoreWorkshopPageMax, items.size() - uFirst);
  answer.U8(static_cast<uint8_t>(uCount));
  for (size_t i = 0; i < uCount; ++i) answer.U64(items[uFirst + i]);
  m_Log("workshop: " + strLabel + " listed " + std::to_string(uCount) + " of its " + std::to_string(items.size()) +
        " subscribed items from " + std::to_string(uStart));
  return answer;
}

// A private item is its owner's alone: to anyone else it is as if it were
// not there. Public and friends-only items are everyone's (the service
// keeps no friends lists to tell friends by).
bool StoreWorkshopRole::IsVisibleTo(const StoreWorkshopItem& item, uint64_t uUser) {
  return item.iVisibility != kPrivateVisibility || item.uOwner == uUser;
}

sys::StoreWireWriter StoreWorkshopRole::Details(uint64_t uCall, uint64_t uUser, uint64_t uItem) {
  StoreWorkshopItem item;
  bool bMissing = false;
  bool bRead = ReadItem(uItem, item, bMissing);
  if (bRead && !IsVisibleTo(item, uUser)) {
    bRead = false;
    bMissing = true;
    item = StoreWorkshopItem();
  }
  sys::StoreWireWriter answer(sys::kStoreMsg_WorkshopItem);
  answer.U64(uCall);
  answer.I32(bRead ? sys::kStoreResult_OK : bMissing ? sys::kStoreResult_FileNotFound : sys::kStoreResult_Fail);
  answer.U64(uItem);
  answer.U64(bRead ? HandleOf(uItem, false) : sys::kStoreWorkshopNoHandle);
  answer.U64(bRead && !item.strPreview.empty() ? HandleOf(uItem, true) : sys::kStoreWorkshopNoHandle);
  answer.U32(item.uUpdated).Text(item.strTitle).Text(item.strDescription).Text(item.strPackage).Text(item.strTags);
  // The sizes of the files as they are (0 for one that is not there).
  const auto SizeOf = [&](const std::string& strName) -> uint32_t {
    struct stat info;
    if (!bRead || strName.empty() || lstat((ItemFolder(uItem) + "/" + strName).c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > sys::kStoreWorkshopContentMax)
      return 0;
    return static_cast<uint32_t>(info.st_size);
  };
  answer.U64(item.uOwner).U32(item.uCreated).I32(item.iVisibility);
  answer.U32(SizeOf(item.strPackage)).U32(SizeOf(item.strPreview));
  answer.U32(item.uApp).I32(item.iFileType).Text(item.strURL);
  return answer;
}

std::vector<uint64_t> StoreWorkshopRole::ItemIds() const {
  std::vector<uint64_t> ids;
  if (m_strFolder.empty()) return ids;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(m_strFolder + "/workshop", error)) {
    uint64_t uItem = 0;
    if (entry.is_directory(error) && !entry.is_symlink(error) &&
        ParseU64(entry.path().filename().string(), UINT64_MAX, uItem) && uItem != 0)
      ids.push_back(uItem);
    if (ids.size() >= kStoreWorkshopItemsMax) break;
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

bool StoreWorkshopRole::CopyCloudFile(uint64_t uUser, const std::string& strName, const std::string& strFolder,
                                      std::string& strWhy) const {
  const sys::StoreRemoteFolder cloud(StoreCloudRole::UserFolderOf(m_strFolder, uUser));
  std::vector<uint8_t> bytes;
  if (!cloud.Read(strName.c_str(), bytes, strWhy)) return false;
  if (bytes.size() > sys::kStoreWorkshopContentMax) {
    strWhy = "more than " + std::to_string(sys::kStoreWorkshopContentMax) + " bytes";
    return false;
  }
  return sys::WriteFileReplacing((strFolder + "/" + strName).c_str(), {{bytes.data(), bytes.size()}}, strWhy);
}

bool StoreWorkshopRole::WriteItem(uint64_t uItem, const StoreWorkshopItem& item, std::string& strWhy) const {
  const std::string strText = WriteStoreWorkshopItem(item);
  return sys::WriteFileReplacing((ItemFolder(uItem) + "/item.txt").c_str(), {{strText.data(), strText.size()}},
                                 strWhy);
}

sys::StoreWireWriter StoreWorkshopRole::Share(uint64_t uCall, uint64_t uUser, const std::string& strName,
                                              const std::string& strLabel) {
  sys::StoreWireWriter answer(sys::kStoreMsg_WorkshopShared);
  answer.U64(uCall);
  const sys::StoreRemoteFolder cloud(StoreCloudRole::UserFolderOf(m_strFolder, uUser));
  if (m_strFolder.empty() || !IsPublishFileName(strName) || !cloud.Exists(strName.c_str())) {
    m_Log("workshop: " + strLabel + " cannot share \"" + strName.substr(0, 64) + "\": no such cloud file");
    return answer.I32(sys::kStoreResult_FileNotFound).U64(sys::kStoreWorkshopNoHandle);
  }
  const auto key = std::make_pair(uUser, strName);
  auto it = m_Shared.find(key);
  if (it == m_Shared.end()) {
    if (m_Handles.size() + m_Shared.size() >= kStoreWorkshopHandlesMax)
      return answer.I32(sys::kStoreResult_LimitExceeded).U64(sys::kStoreWorkshopNoHandle);
    it = m_Shared.emplace(key, m_uNextHandle++).first;
  }
  m_Log("workshop: " + strLabel + " shared the cloud file \"" + strName + "\"");
  return answer.I32(sys::kStoreResult_OK).U64(it->second);
}

sys::StoreWireWriter StoreWorkshopRole::Publish(uint64_t uCall, uint64_t uUser, const sys::StoreWorkshopPublish& request,
                                                const std::string& strLabel) {
  sys::StoreWireWriter answer(sys::kStoreMsg_WorkshopPublished);
  answer.U64(uCall);
  const auto Refuse = [&](int32_t iResult, const std::string& strWhy) {
    m_Log("workshop: " + strLabel + " cannot publish: " + strWhy);
    return answer.I32(iResult).U64(0);
  };
  if (m_strFolder.empty()) return Refuse(sys::kStoreResult_Fail, "no folder");
  if (!IsPublishFileName(request.strFile) || (!request.strPreview.empty() && !IsPublishFileName(request.strPreview)))
    return Refuse(sys::kStoreResult_Fail, "not a plain file name");
  if (!IsPublishText(request.strTitle, sys::kStoreWorkshopTitleMax, false) ||
      !IsPublishText(request.strDescription, sys::kStoreWorkshopDescriptionMax, true) ||
      !IsPublishText(request.strTags, sys::kStoreWorkshopTagsMax, false) || request.iVisibility < 0 ||
      request.iVisibility > sys::kStoreWorkshopVisibilityMax)
    return Refuse(sys::kStoreResult_Fail, "a text or the visibility out of bounds");
  if (request.iFileType < 0 || request.iFileType > sys::kStoreWorkshopFileTypeMax)
    return Refuse(sys::kStoreResult_Fail, "the file type " + std::to_string(request.iFileType) + " is not the store's");
  const sys::StoreRemoteFolder cloud(StoreCloudRole::UserFolderOf(m_strFolder, uUser));
  for (const std::string* pName : {&request.strFile, &request.strPreview})
    if (!pName->empty() && !cloud.Exists(pName->c_str()))
      return Refuse(sys::kStoreResult_FileNotFound, "no cloud file \"" + *pName + "\"");
  const std::vector<uint64_t> ids = ItemIds();
  if (ids.size() >= kStoreWorkshopItemsMax) return Refuse(sys::kStoreResult_LimitExceeded, "the workshop is full");
  std::string strWhy;
  if (!sys::CreateFolders((m_strFolder + "/workshop").c_str(), strWhy)) return Refuse(sys::kStoreResult_Fail, strWhy);
  // The next free id: a folder made meanwhile (by hand) is skipped.
  uint64_t uItem = ids.empty() ? 1 : ids.back() + 1;
  for (int iTry = 0; iTry < 100 && mkdir(ItemFolder(uItem).c_str(), 0755) != 0; ++iTry, ++uItem)
    if (errno != EEXIST) return Refuse(sys::kStoreResult_Fail, std::string("cannot make a folder: ") + std::strerror(errno));
  StoreWorkshopItem item;
  item.strTitle = request.strTitle;
  item.strDescription = request.strDescription;
  item.strTags = request.strTags;
  item.strPackage = request.strFile;
  item.strPreview = request.strPreview;
  item.uOwner = uUser;
  item.uCreated = item.uUpdated = static_cast<uint32_t>(std::time(nullptr));
  item.iVisibility = request.iVisibility;
  item.uApp = request.uApp;
  item.iFileType = request.iFileType;
  const bool bDone = CopyCloudFile(uUser, request.strFile, ItemFolder(uItem), strWhy) &&
                     (request.strPreview.empty() || CopyCloudFile(uUser, request.strPreview, ItemFolder(uItem), strWhy)) &&
                     WriteItem(uItem, item, strWhy);
  if (!bDone) {
    std::error_code error;
    std::filesystem::remove_all(ItemFolder(uItem), error);
    return Refuse(sys::kStoreResult_Fail, strWhy);
  }
  m_Log("workshop: " + strLabel + " published item " + std::to_string(uItem) + " \"" + item.strTitle +
        "\" (package \"" + item.strPackage + "\", visibility " + std::to_string(item.iVisibility) + ", app " +
        std::to_string(item.uApp) + ", file type " + std::to_string(item.iFileType) + ")");
  return answer.I32(sys::kStoreResult_OK).U64(uItem);
}

sys::StoreWireWriter StoreWorkshopRole::Update(uint64_t uCall, uint64_t uUser, uint64_t uItem, uint8_t uWhat,
                                               const sys::StoreWorkshopPublish& request, const std::string& strLabel) {
  sys::StoreWireWriter answer(sys::kStoreMsg_WorkshopUpdated);
  answer.U64(uCall);
  const auto Refuse = [&](int32_t iResult, const std::string& strWhy) {
    m_Log("workshop: " + strLabel + " cannot update item " + std::to_string(uItem) + ": " + strWhy);
    return answer.I32(iResult).U64(uItem);
  };
  StoreWorkshopItem item;
  bool bMissing = false;
  if (!ReadItem(uItem, item, bMissing))
    return Refuse(bMissing ? sys::kStoreResult_FileNotFound : sys::kStoreResult_Fail, bMissing ? "no such item" : "unreadable");
  if (item.uOwner != uUser) return Refuse(sys::kStoreResult_AccessDenied, "not the user's own");
  const bool bFile = uWhat & sys::kStoreWorkshopUpdate_File;
  const bool bPreview = uWhat & sys::kStoreWorkshopUpdate_Preview;
  if ((bFile && !IsPublishFileName(request.strFile)) || (bPreview && !IsPublishFileName(request.strPreview)))
    return Refuse(sys::kStoreResult_Fail, "not a plain file name");
  if (((uWhat & sys::kStoreWorkshopUpdate_Title) && !IsPublishText(request.strTitle, sys::kStoreWorkshopTitleMax, false)) ||
      ((uWhat & sys::kStoreWorkshopUpdate_Description) &&
       !IsPublishText(request.strDescription, sys::kStoreWorkshopDescriptionMax, true)) ||
      ((uWhat & sys::kStoreWorkshopUpdate_Tags) && !IsPublishText(request.strTags, sys::kStoreWorkshopTagsMax, false)) ||
      request.iVisibility < 0 || request.iVisibility > sys::kStoreWorkshopVisibilityMax)
    return Refuse(sys::kStoreResult_Fail, "a text or the visibility out of bounds");
  const sys::StoreRemoteFolder cloud(StoreCloudRole::UserFolderOf(m_strFolder, uUser));
  if ((bFile && !cloud.Exists(request.strFile.c_str())) || (bPreview && !cloud.Exists(request.strPreview.c_str())))
    return Refuse(sys::kStoreResult_FileNotFound, "a cloud file is not there");
  const StoreWorkshopItem old = item;
  std::string strWhy;
  if (bFile) {
    if (!CopyCloudFile(uUser, request.strFile, ItemFolder(uItem), strWhy)) return Refuse(sys::kStoreResult_Fail, strWhy);
    item.strPackage = request.strFile;
  }
  if (bPreview) {
    if (!CopyCloudFile(uUser, request.strPreview, ItemFolder(uItem), strWhy)) return Refuse(sys::kStoreResult_Fail, strWhy);
    item.strPreview = request.strPreview;
  }
  if (uWhat & sys::kStoreWorkshopUpdate_Title) item.strTitle = request.strTitle;
  if (uWhat & sys::kStoreWorkshopUpdate_Description) item.strDescription = request.strDescription;
  if (uWhat & sys::kStoreWorkshopUpdate_Visibility) item.iVisibility = request.iVisibility;
  if (uWhat & sys::kStoreWorkshopUpdate_Tags) item.strTags = request.strTags;
  item.uUpdated = static_cast<uint32_t>(std::time(nullptr));
  if (!WriteItem(uItem, item, strWhy)) return Refuse(sys::kStoreResult_Fail, strWhy);
  // Files the item no longer names go once the metadata names the new ones.
  for (const std::string* pOld : {&old.strPackage, &old.strPreview})
    if (!pOld->empty() && *pOld != item.strPackage && *pOld != item.strPreview)
      unlink((ItemFolder(uItem) + "/" + *pOld).c_str());
  m_Log("workshop: " + strLabel + " updated item " + std::to_string(uItem) + " (what " + std::to_string(uWhat) +
        ", visibility " + std::to_string(item.iVisibility) + ")");
  return answer.I32(sys::kStoreResult_OK).U64(uItem);
}

sys::StoreWireWriter StoreWorkshopRole::ListPublished(uint64_t uCall, uint64_t uUser, uint32_t uStart,
                                                      const std::string& strLabel) {
  std::vector<uint64_t> items;
  for (const uint64_t uItem : ItemIds()) {
    StoreWorkshopItem item;
    bool bMissing = false;
    if (ReadItem(uItem, item, bMissing) && item.uOwner == uUser) items.push_back(uItem);
  }
  sys::StoreWireWriter answer(sys::kStoreMsg_WorkshopPublishedList);
  answer.U64(uCall).I32(sys::kStoreResult_OK).I32(static_cast<int32_t>(items.size()));
  const size_t uFirst = std::min<size_t>(uStart, items.size());
  const size_t uCount = std::min<size_t>(sys::kStoreWorkshopPageMax, items.size() - uFirst);
  answer.U8(static_cast<uint8_t>(uCount));
  for (size_t i = 0; i < uCount; ++i) answer.U64(items[uFirst + i]);
  m_Log("workshop: " + strLabel + " listed " + std::to_string(uCount) + " of its " + std::to_string(items.size()) +
        " published items from " + std::to_string(uStart));
  return answer;
}

sys::StoreWireWriter StoreWorkshopRole::Part(uint64_t uCall, uint64_t uUser, uint64_t uHandle, uint32_t uOffset,
                                             const std::string& strLabel) {
  sys::StoreWireWriter answer(sys::kStoreMsg_WorkshopPart);
  const auto failed = [&](int32_t iResult) {
    sys::StoreWireWriter refused(sys::kStoreMsg_WorkshopPart);
    refused.U64(uCall).I32(iResult).U64(uHandle).U32(0).U32(uOffset).Text("");
    return refused;
  };
  const auto it = m_Handles.find(uHandle);
  if (it == m_Handles.end()) return failed(sys::kStoreResult_FileNotFound);
  const auto [uItem, bPreview] = it->second;
  StoreWorkshopItem item;
  bool bMissing = false;
  if (!ReadItem(uItem, item, bMissing)) return failed(bMissing ? sys::kStoreResult_FileNotFound : sys::kStoreResult_Fail);
  if (!IsVisibleTo(item, uUser)) return failed(sys::kStoreResult_FileNotFound);
  const std::string& strName = bPreview ? item.strPreview : item.strPackage;
  if (strName.empty()) return failed(sys::kStoreResult_FileNotFound);
  const std::string strFile = ItemFolder(uItem) + "/" + strName;
  // The item's own file only: never through a symlink, never a device.
  const int iFile = open(strFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (iFile < 0) {
    if (errno != ENOENT) m_Log("workshop: cannot read " + strFile + ": " + std::strerror(errno));
    return failed(errno == ENOENT ? sys::kStoreResult_FileNotFound : sys::kStoreResult_Fail);
  }
  struct stat info;
  if (fstat(iFile, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<uint64_t>(info.st_size) > sys::kStoreWorkshopContentMax) {
    close(iFile);
    m_Log("workshop: " + strFile + " is not a regular file of at most " +
          std::to_string(sys::kStoreWorkshopContentMax) + " bytes");
    return failed(sys::kStoreResult_Fail);
  }
  const uint32_t uSize = static_cast<uint32_t>(info.st_size);
  if (uOffset > uSize) {
    close(iFile);
    return failed(sys::kStoreResult_Fail);
  }
  std::string part(std::min<uint32_t>(sys::kStoreWorkshopPartMax, uSize - uOffset), '\0');
  size_t uDone = 0;
  while (uDone < part.size()) {
    const ssize_t iRead = pread(iFile, part.data() + uDone, part.size() - uDone, static_cast<off_t>(uOffset + uDone));
    if (iRead < 0 && errno == EINTR) continue;
    if (iRead <= 0) break;
    uDone += static_cast<size_t>(iRead);
  }
  close(iFile);
  if (uDone != part.size()) return failed(sys::kStoreResult_Fail);
  if (uOffset + part.size() == uSize)
    m_Log("workshop: item " + std::to_string(uItem) + (bPreview ? " preview" : " package") + " \"" + strName +
          "\" (" + std::to_string(uSize) + " bytes) sent to " + strLabel);
  answer.U64(uCall).I32(sys::kStoreResult_OK).U64(uHandle).U32(uSize).U32(uOffset).Text(part);
  return answer;
}

bool StoreWorkshopRole::HandleRequest(uint8_t uType, sys::StoreWireReader& in, uint64_t uUser,
                                      const std::string& strLabel, std::optional<sys::StoreWireWriter>& answer,
                                      std::string& strWhy) {
  answer.reset();
  switch (uType) {
    case sys::kStoreMsg_WorkshopEnumerate: {
      const uint64_t uCall = in.U64();
      const uint32_t uStart = in.U32();
      if (!in.Done()) break;
      answer = Enumerate(uCall, uUser, uStart, strLabel);
      return true;
    }
    case sys::kStoreMsg_WorkshopDetails: {
      const uint64_t uCall = in.U64();
      const uint64_t uItem = in.U64();
      if (!in.Done()) break;
      answer = Details(uCall, uUser, uItem);
      return true;
    }
    case sys::kStoreMsg_WorkshopRead: {
      const uint64_t uCall = in.U64();
      const uint64_t uHandle = in.U64();
      const uint32_t uOffset = in.U32();
      if (!in.Done()) break;
      answer = Part(uCall, uUser, uHandle, uOffset, strLabel);
      return true;
    }
    case sys::kStoreMsg_WorkshopShare: {
      const uint64_t uCall = in.U64();
      const std::string strName = in.Text(sys::kStoreWorkshopFileNameMax);
      if (!in.Done()) break;
      answer = Share(uCall, uUser, strName, strLabel);
      return true;
    }
    case sys::kStoreMsg_WorkshopPublish: {
      const uint64_t uCall = in.U64();
      sys::StoreWorkshopPublish request;
      request.strFile = in.Text(sys::kStoreWorkshopFileNameMax);
      request.strPreview = in.Text(sys::kStoreWorkshopFileNameMax);
      request.uApp = in.U32();
      request.strTitle = in.Text(sys::kStoreWorkshopTitleMax);
      request.strDescription = in.Text(sys::kStoreWorkshopDescriptionMax);
      request.iVisibility = in.I32();
      request.strTags = in.Text(sys::kStoreWorkshopTagsMax);
      request.iFileType = in.I32();
      if (!in.Done()) break;
      answer = Publish(uCall, uUser, request, strLabel);
      return true;
    }
    case sys::kStoreMsg_WorkshopUpdate: {
      const uint64_t uCall = in.U64();
      const uint64_t uItem = in.U64();
      const uint8_t uWhat = in.U8();
      sys::StoreWorkshopPublish request;
      if (uWhat & sys::kStoreWorkshopUpdate_File) request.strFile = in.Text(sys::kStoreWorkshopFileNameMax);
      if (uWhat & sys::kStoreWorkshopUpdate_Preview) request.strPreview = in.Text(sys::kStoreWorkshopFileNameMax);
      if (uWhat & sys::kStoreWorkshopUpdate_Title) request.strTitle = in.Text(sys::kStoreWorkshopTitleMax);
      if (uWhat & sys::kStoreWorkshopUpdate_Description)
        request.strDescription = in.Text(sys::kStoreWorkshopDescriptionMax);
      if (uWhat & sys::kStoreWorkshopUpdate_Visibility) request.iVisibility = in.I32();
      if (uWhat & sys::kStoreWorkshopUpdate_Tags) request.strTags = in.Text(sys::kStoreWorkshopTagsMax);
      if (!in.Done() || uWhat == 0 || (uWhat & ~sys::kStoreWorkshopUpdate_All) != 0) break;
      answer = Update(uCall, uUser, uItem, uWhat, request, strLabel);
      return true;
    }
    case sys::kStoreMsg_WorkshopEnumeratePublished: {
      const uint64_t uCall = in.U64();
      const uint32_t uStart = in.U32();
      if (!in.Done()) break;
      answer = ListPublished(uCall, uUser, uStart, strLabel);
      return true;
    }
    case sys::kStoreMsg_WorkshopUnsubscribe:
    case sys::kStoreMsg_WorkshopSubscribe: {
      const bool bSubscribe = uType == sys::kStoreMsg_WorkshopSubscribe;
      uint64_t uFor = bSubscribe ? in.U64() : 0;
      const uint64_t uItem = in.U64();
      if (!in.Done() || uItem == 0 || m_strFolder.empty()) break;
      if (uFor == 0) uFor = uUser;
      std::vector<uint64_t> items;
      if (!ReadSubscriptions(uFor, items)) return true;  // logged; the file is left as it is
      const auto it = std::find(items.begin(), items.end(), uItem);
      if (bSubscribe == (it != items.end())) return true;  // nothing to change
      if (bSubscribe) {
        if (items.size() >= sys::kStoreWorkshopSubscriptionsMax) {
          strWhy = "workshop subscription over the limit";
          return false;
        }
        items.push_back(uItem);
      } else {
        items.erase(it);
      }
      if (WriteSubscriptions(uFor, items))
        m_Log("workshop: " + strLabel + (bSubscribe ? " subscribed " : " unsubscribed ") + std::to_string(uFor) +
              (bSubscribe ? " to item " : " from item ") + std::to_string(uItem));
      return true;
    }
    default: break;
  }
  strWhy = "workshop request";
  return false;
}

}  // namespace tools
