// The engine application: the one object that runs a program's frame.
//
// The application bases of the QebHelp library implement it; the input
// service and the window-message hook hand it messages (window events,
// Alt+F4, Alt+Enter) through OnMessage. QebSetApplication stores the running
// application and QebGetApplication returns it.
#pragma once

#include "qeb/xbase/QebDefs.h"

class Message;
class XString;
class IXStorage;
struct DefaultQebAppInit_t;

inline constexpr GUID IID_IXApplication = {
    0x1B7E4D09, 0xC6A2, 0x4F53, {0x80, 0x9D, 0x3E, 0x65, 0x12, 0xAF, 0x7C, 0xB4}};

class IXApplication : public IXTypedObject {
 public:
  virtual HRESULT AddArchive(const XString& strPath) = 0;
  virtual HRESULT AddStorage(IXStorage* pStorage, bool bAppend) = 0;
  // 0 when the message was handled (consumed), 1 when not.
  virtual HRESULT OnMessage(Message* pMsg) = 0;
  // Returns the previous scale.
  virtual float SetTimeScale(float fScale) = 0;
  virtual float GetTimeScale() = 0;
  virtual HRESULT SetTime(float fTime) = 0;
  // 0 when this call paused (resumed) the task manager, 1 otherwise.
  virtual HRESULT Pause() = 0;
  virtual HRESULT Resume() = 0;
  virtual HRESULT RequestQuit() = 0;
  virtual bool IsQuitRequested() = 0;
  virtual HRESULT Run() = 0;
  virtual HRESULT Init(const DefaultQebAppInit_t& rInit) = 0;
  virtual HRESULT Shutdown() = 0;
  virtual HRESULT RequestDisplayReset() = 0;
};

// Stores the running application. A second one (while another is stored)
// reports "s_pTheApp == 0" and replaces it. Null clears it.
void QebSetApplication(IXApplication* pApp);
// The running application, or null; no reference is added.
IXApplication* QebGetApplication();
