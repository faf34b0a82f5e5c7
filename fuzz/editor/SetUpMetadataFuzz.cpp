// The set-up metadata files: any script text through each of the three
// parsers. What they build holds together: a root named "root", no list
// item with more than one child definition, every child linked to its
// parent, and no preset type missing.
#include <cstddef>
#include <cstdint>

#include "editor/WE_MSLevelMetaData.h"
#include "fuzz/editor/FuzzEditorSupport.h"

namespace {

void CheckItem(const WE_MSItemDef& item) {
  editorfuzz::Check(!item.itemId.isEmpty());
  if (item.IsList()) editorfuzz::Check(item.GetChildCount() <= 1);
  for (int i = 0; i < item.GetChildCount(); ++i) {
    const WE_MSItemDef* pChild = item.GetChild(i);
    editorfuzz::Check(pChild != nullptr && pChild->GetParent() == &item);
    CheckItem(*pChild);
  }
  editorfuzz::Check(item.GetChild(item.GetChildCount()) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  editorfuzz::SetUpOnce();
  const char* pText = reinterpret_cast<const char*>(pData);
  const QebPtr<QebScript::Datum> pSource = QebScript::Datum::Parse("fuzz.txt", pText, pText + uSize);
  WE_MSItemDef* pRoot = nullptr;
  const bool bTree = WE_MSLevelMetaData::ParseTreeViewData(pSource, pRoot);
  editorfuzz::Check(bTree == (pSource.Get() != nullptr));
  if (pRoot) {
    editorfuzz::Check(pRoot->itemId == QStringLiteral("root") && pRoot->GetParent() == nullptr);
    CheckItem(*pRoot);
    delete pRoot;
  }
  WE_MSLevelMetaData::PresetTypeMap presets;
  WE_MSLevelMetaData::ParsePresetTypesData(pSource, presets);
  for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
    editorfuzz::Check(!it.key().isEmpty() && it.value() != nullptr);
    delete it.value();
  }
  WE_MSLevelMetaData::PropertyDefMap properties;
  WE_MSLevelMetaData::ParsePropertiesData(pSource, properties);
  for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
    editorfuzz::Check(!it.key().isEmpty());
    for (const WE_MSPropertyDef& row : it.value())
      if (!row.bHasRange) editorfuzz::Check(row.MinValue == 0.0f && row.MaxValue == 0.0f);
  }
  return 0;
}
