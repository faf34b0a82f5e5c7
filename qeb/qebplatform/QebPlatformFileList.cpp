/*
 * Starts storage requests for enumerating, loading and saving, and reads their answers by index.
 * Each start first asks CanStart, then replaces m_Gopher, which drops the answers of the request
 * before. The readers all go through GetPage, which turns a bad index or an unfit object into an
 * empty docket, so they fall back on their defaults.
 */
#include "qeb/qebplatform/QebPlatformFileList.h"

#include <vector>

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/QebAssert.h"

namespace QebPlatform {

namespace {

// Empty dockets are skipped, which shifts the later ones: items A, empty, C go out as two pages,
// with C at index 1 and not 2.
DataVector FileListPages(const std::vector<Docket>& items) {
  DataVector pages;
  for (const Docket& item : items)
    if (item.IsValid()) pages.Add(Object(item.GetImpl()));
  return pages;
}

}  // namespace

FileList::~FileList() = default;

Docket FileList::GetPage(uint32_t uIndex) const {
  QEB_ASSERT(uIndex < m_Gopher.GetLength() && "Index < m_Gopher.GetLength()");
  // The test is repeated after the assert so that a bad index also ends here when the assert does
  // not stop the program. It also keeps an empty answer list from being indexed.
  if (uIndex >= m_Gopher.GetLength()) return Docket();
  ObjectImpl* pObject = m_Gopher.GetImpl()->GetAnswers()[uIndex].GetImpl();
  // File records are pages of their own kind.
  if (pObject == nullptr || !(pObject->IsKindOf(kClassId_DataPage) || pObject->IsKindOf(kClassId_FileData)))
    return Docket();
  return Docket(static_cast<DataPageImpl*>(pObject));
}

XString FileList::GetName(uint32_t uIndex) const {
  XtsString name;
  if (!GetPage(uIndex).GetString("Name", name)) return XString();
  return XString(name.GetText());
}

bool FileList::Exists(uint32_t uIndex) const {
  bool bExists = false;
  GetPage(uIndex).GetBool("Exists", bExists);
  return bExists;
}

// A missing page or field reads as 0.
Result FileList::GetFileResult(uint32_t uIndex) const {
  uint32_t uResult = 0;
  GetPage(uIndex).GetUint32("Result", uResult);
  return uResult;
}

// An object that has made no request yet has no valid gopher and may start.
bool FileList::CanStart() const {
  const bool bPending = m_Gopher.IsValid() && m_Gopher.GetResult() == kResult_Pending;
  QEB_ASSERT(!bPending && "GetResult() != kResult_Pending");
  return !bPending;
}

void FileEnum::Enumerate(const Storage& storage, const Gamer& gamer, const char* pszName, uint32_t) {
  if (!CanStart() || !storage.IsValid()) return;
  m_Gopher = Gopher(storage.GetImpl()->Enumerate(gamer.GetImpl(), {pszName}, nullptr).Get());
}

FileData FileEnum::GetFileData(uint32_t uIndex) const {
  const Docket page = GetPage(uIndex);
  // A plain data page passes GetPage but is refused here; only file records become FileData.
  if (!page.IsValid() || !page.GetImpl()->IsKindOf(kClassId_FileData)) return FileData();
  return FileData(page.GetImpl());
}

// The text goes into the caller's own page, not a copy. An empty docket is still appended and
// counted, and is left out only by Load.
void FileLoad::AddItem(Docket item, const char* pszSubTitle) {
  item.SetString("SubTitleText", XtsString(pszSubTitle ? pszSubTitle : ""));
  m_Items.push_back(item);
}

// The items stay in the list after the start, so another Load sends them again unless ClearItems
// is called.
void FileLoad::Load(const Storage& storage, const Gamer& gamer) {
  if (!CanStart() || !storage.IsValid()) return;
  m_Gopher = Gopher(storage.GetImpl()->Load(gamer.GetImpl(), FileListPages(m_Items)).Get());
}

DataBuffer FileLoad::GetData(uint32_t uIndex) const {
  Docket page = GetPage(uIndex);
  DataBuffer data;
  if (!page.GetBuffer("Data", data)) return DataBuffer();
  // The page gives up its buffer here, so that it no longer keeps the file's bytes alive once the
  // caller lets go of them.
  page.SetBuffer("Data", DataBuffer());
  return data;
}

void FileSave::AddItem(Docket item, const DataBuffer& data, const char* pszTitle, const char* pszSubTitle,
                       const char* pszDesc, const Icon* pIcon) {
  QEB_ASSERT(item.IsValid() && "dataItem");
  if (!item.IsValid()) return;
  item.SetBuffer("Data", data);
  item.SetString("TitleText", XtsString(pszTitle ? pszTitle : ""));
  item.SetString("SubTitleText", XtsString(pszSubTitle ? pszSubTitle : ""));
  item.SetString("DescText", XtsString(pszDesc ? pszDesc : ""));
  // Without an icon these fields are not touched, so a page used before keeps the icon it had.
  if (pIcon != nullptr) {
    item.SetUint32("IconDataWidth", pIcon->uWidth);
    item.SetUint32("IconDataHeight", pIcon->uHeight);
    item.SetBuffer("IconDataBuffer", pIcon->pixels);
  }
  m_Items.push_back(item);
}

void FileSave::Save(const Storage& storage, const Gamer& gamer) {
  if (!CanStart() || !storage.IsValid()) return;
  m_Gopher = Gopher(storage.GetImpl()->Save(gamer.GetImpl(), FileListPages(m_Items)).Get());
}

}  // namespace QebPlatform
