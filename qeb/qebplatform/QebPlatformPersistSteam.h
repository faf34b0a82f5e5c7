// The persistence part of the store target, in its least form: it opens the
// storage ("StorageOpenReq" is answered kResult_Running) but reaches no
// cloud files, so every enumerate, load, save or delete request is
// acknowledged with kResult_Failure and its file list unchanged. Award
// notices do nothing. Pump thread only.
#pragma once

#include "qeb/qebplatform/QebPlatformCommonImpl.h"

namespace QebPlatform {

class OnlineImpl;
class SwitchImpl;

class PersistSteam : public PersistImpl {
 public:
  void Setup(QebScript::Datum* pConfig, DataDictImpl* pDict, SwitchImpl* pSwitch, OnlineImpl* pOnline);
  bool HandlePage(DataPageImpl* pPage) override;

 private:
  SwitchImpl* m_pSwitch = nullptr;
};

}  // namespace QebPlatform
