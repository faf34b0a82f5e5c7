// A row as one sheet shows it: the row, the sheet, and the shown rows above
// and below it. A row put under two shown rows has an item under each.
#pragma once

#include <QList>

class QtAbstractPropertyBrowser;
class QtProperty;

class QtBrowserItem {
 public:
  QtProperty* property() const { return m_pProperty; }
  QtBrowserItem* parent() const { return m_pParent; }
  const QList<QtBrowserItem*>& children() const { return m_Children; }
  QtAbstractPropertyBrowser* browser() const { return m_pBrowser; }

 private:
  friend class QtAbstractPropertyBrowser;
  QtBrowserItem(QtAbstractPropertyBrowser* pBrowser, QtProperty* pProperty, QtBrowserItem* pParent)
      : m_pBrowser(pBrowser), m_pProperty(pProperty), m_pParent(pParent) {}
  ~QtBrowserItem() = default;

  QtAbstractPropertyBrowser* m_pBrowser;
  QtProperty* m_pProperty;
  QtBrowserItem* m_pParent;
  QList<QtBrowserItem*> m_Children;
};
