/*
 * Defines the browse manager's class record, whose factory is the singleton creator, and a
 * destructor that releases the non-null objects in its collections.
 */
#include "qeb/xctr/XBrowseManager.h"

#include "qeb/xbase/XBaseUnit.h"

namespace {
const QebClassInfo s_XBrowseManagerInfo = {"XBrowseManager", 0, sizeof(XBrowseManager), &CLSID_XBrowseManager, &g_XBaseUnit,
                             0, 0, 0, nullptr, nullptr};
}  // namespace

QebSingletonClass XBrowseManager::c_class(&s_XBrowseManagerInfo, &XBrowseManager::c_class,
                                          &QebSingleton<XBrowseManager>::CreateSingleton, kCategorySingleton, nullptr);

XBrowseManager::~XBrowseManager() {
  // Each non-null pointer in these collections counts as one owned reference, so code that fills
  // them must add one.
  for (Entry& e : m_Entries)
    if (e.pObject != nullptr) e.pObject->Release();
  for (IXUnknown* p : m_Objects)
    if (p != nullptr) p->Release();
  for (IXUnknown* p : m_Others)
    if (p != nullptr) p->Release();
}
