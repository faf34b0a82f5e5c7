// The application base: names the application, owns the storage search path
// and the default file-system storage, and mounts archives.
//
// Every engine program is one application object, normally a member or a
// static object of the program: it is not reference counted. The constructor
// makes it the running application (QebSetApplication and QebHelp::GetApp).
// The host starts it with InitApp and stops it with ShutdownApp.
#pragma once

#include <cstdint>

#include "qeb/xapp/IXApplication.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

class IXMultiStorage;
class IXStorage;

// The initialisation record the program's shell fills and passes to Init.
// The constructor zeroes every field.
struct DefaultQebAppInit_t {
  DefaultQebAppInit_t() = default;
  virtual ~DefaultQebAppInit_t() = default;

  const char* pszApplicationName = nullptr;  // the program's title
  uint8_t bSplitUpdate = 0;                  // copied into the task manager (the shell sets 1)
  uint32_t aValues[3] = {0, 0, 0};           // not read by the application bases
  XRenderInit renderInit;                    // handed unchanged to the render manager
  uint16_t uRenderValue = 0;                 // handed to the render manager with renderInit
  uint8_t uByte = 0;
  uint8_t uLastByte = 0;                     // handed to the render manager (the shell sets 1)
};

namespace QebHelp {

class QebAppBase : public QebObject<IXApplication, QEB::OnStackNoRefCnt> {
  QEB_DECLARE_CLASS(QebAppBase)
  QEB_BEGIN_INTERFACE_MAP(QebAppBase)
  QEB_INTERFACE_ENTRY(IID_IXApplication, IXApplication)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXApplication)
  QEB_END_INTERFACE_MAP()

 public:
  // Registers the object as the running application; reads the setting
  // "PS2.RunFromCdRom" (0 when absent) into the run-from-disc flag.
  QebAppBase();
  // Releases the storages; stops being the running application.
  ~QebAppBase() override;
  QebAppBase(const QebAppBase&) = delete;
  QebAppBase& operator=(const QebAppBase&) = delete;

  // The host's entry: names the application, builds the search path over the
  // default storage (which also becomes its write storage), then Init.
  HRESULT InitApp(const DefaultQebAppInit_t& rInit);
  // The host's exit: Shutdown, then an empty application name.
  HRESULT ShutdownApp();

  // Mounts a zip archive (a path ending in ".zip", any case) through the
  // zip manager or a folder of the default storage, searched before the
  // storages mounted earlier. A failed open returns its error and mounts
  // nothing.
  HRESULT AddArchive(const XString& strPath) override;
  // Appends the storage to the search path, or puts it first.
  HRESULT AddStorage(IXStorage* pStorage, bool bAppend) override;
  HRESULT OnMessage(Message* pMsg) override;
  HRESULT Run() override;
  HRESULT Init(const DefaultQebAppInit_t& rInit) override;
  HRESULT Shutdown() override;
  HRESULT RequestDisplayReset() override;

  const XString& GetApplicationName() const { return m_strName; }
  IXMultiStorage* GetSearchPath() const { return m_pSearchPath.Get(); }
  IXStorage* GetDefaultStorage() const { return m_pDefaultStorage.Get(); }
  bool IsRunFromDisc() const { return m_bRunFromDisc; }

 protected:
  XString m_strName;
  QebPtr<IXMultiStorage> m_pSearchPath;
  QebPtr<IXStorage> m_pDefaultStorage;
  bool m_bRunFromDisc = false;
};

// The running application of this library (what the game reads), or null.
QebAppBase* GetApp();

}  // namespace QebHelp
