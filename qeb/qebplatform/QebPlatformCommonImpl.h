// The base of the target and of its parts: the configuration and the data
// dictionary they were set up with, and the two slots every part answers
// on the pump thread (Update, and HandlePage: true when the part took the
// page).
//
// This is the base only: the store's parts and the table of page codes
// they resolve are built with the store target.
#pragma once

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace QebPlatform {

class DataPageImpl;

class CommonImpl : public ObjectImpl {
 public:
  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Common; }
  virtual void Update() {}
  virtual bool HandlePage(DataPageImpl*) { return false; }

  // Keeps the configuration and the dictionary.
  void Initialise(QebScript::Datum* pConfig, DataDictImpl* pDict);
  QebScript::Datum* GetConfig() const { return m_pConfig.Get(); }
  DataDictImpl* GetDict() const { return m_pDict.Get(); }

 private:
  QebPtr<QebScript::Datum> m_pConfig;
  ImplPtr<DataDictImpl> m_pDict;
};

}  // namespace QebPlatform
