// The store service's workshop item metadata as it reads it: any text
// either reads as an item whose package (and preview, when named) is a
// plain file name and whose texts keep to their bounds, and which the
// service's writer writes back as the same item, or is refused with a
// reason.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sys/store/SysStoreWorkshop.h"
#include "tools/storeservice/StoreWorkshopRole.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > tools::kStoreWorkshopItemFileMax + 16) return 0;
  const std::string strText(reinterpret_cast<const char*>(data), size);
  tools::StoreWorkshopItem item;
  std::string strWhy;
  if (!tools::ParseStoreWorkshopItem(strText, item, strWhy)) {
    if (strWhy.empty()) std::abort();
    return 0;
  }
  if (!tools::IsPlainStoreFileName(item.strPackage)) std::abort();
  if (!item.strPreview.empty() && !tools::IsPlainStoreFileName(item.strPreview)) std::abort();
  for (const std::string* pName : {&item.strPackage, &item.strPreview})
    if (pName->find('/') != std::string::npos || pName->find("..") != std::string::npos) std::abort();
  if (item.strTitle.size() > sys::kStoreWorkshopTitleMax || item.strTags.size() > sys::kStoreWorkshopTagsMax ||
      item.strDescription.size() > sys::kStoreWorkshopDescriptionMax)
    std::abort();
  // What the service writes of an item reads back as the same item.
  tools::StoreWorkshopItem again;
  if (!tools::ParseStoreWorkshopItem(tools::WriteStoreWorkshopItem(item), again, strWhy)) std::abort();
  if (again.strTitle != item.strTitle || again.strDescription != item.strDescription || again.strTags != item.strTags ||
      again.strPackage != item.strPackage || again.strPreview != item.strPreview || again.uOwner != item.uOwner ||
      again.uCreated != item.uCreated || again.uUpdated != item.uUpdated || again.iVisibility != item.iVisibility)
    std::abort();
  return 0;
}
