// The null analytics manager: stands in when no analytics service is
// configured. Every operation does nothing and answers E_NOTIMPL (IsBusy
// false); the trees it is handed are released. Pause and Resume are not
// offered either, but they keep the pause count every manager keeps, so a
// Resume without its Pause is reported ("m_PauseRefCount>0").
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xnet/IXAnalyticsManager.h"

inline constexpr GUID CLSID_XAnalyticsManager = {
    0xA11CDB2A, 0xF28D, 0x41AB, {0xB8, 0xD7, 0x7C, 0x91, 0x24, 0x3B, 0x24, 0x44}};

class XAnalyticsManager : public QebObject<IXAnalyticsManager, QEB::OnHeap>, public QebSingleton<XAnalyticsManager> {
  QEB_DECLARE_SINGLETON_CLASS(XAnalyticsManager)
  QEB_BEGIN_INTERFACE_MAP(XAnalyticsManager)
  QEB_INTERFACE_ENTRY(IID_IXAnalyticsManager, IXAnalyticsManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXAnalyticsManager)
  QEB_END_INTERFACE_MAP()

 public:
  XAnalyticsManager() = default;
  ~XAnalyticsManager() override = default;

  HRESULT Initialise(QebScript::Datum* pConfig) override;
  HRESULT SetDisabled(uint8_t) override { return E_NOTIMPL; }
  HRESULT UseDevAnalytics() override { return E_NOTIMPL; }
  HRESULT Shutdown() override { return E_NOTIMPL; }
  HRESULT Update(float) override { return E_NOTIMPL; }
  bool IsBusy() override { return false; }
  HRESULT Pause() override {
    ++m_uPauseRefCount;
    return E_NOTIMPL;
  }
  HRESULT Resume() override;
  HRESULT SendGameBooted(uint64_t) override { return E_NOTIMPL; }
  HRESULT SetViewport(uint32_t, uint32_t) override { return E_NOTIMPL; }
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT SendScreenView(uint64_t, const char*) override { return E_NOTIMPL; }
  HRESULT SendEvent(uint64_t, const char*, const char*, const char*, int32_t) override { return E_NOTIMPL; }
  HRESULT SendAchievement(uint64_t, const char*) override { return E_NOTIMPL; }
  HRESULT SendException(const char*) override { return E_NOTIMPL; }
  HRESULT Flush() override { return E_NOTIMPL; }
  HRESULT SendHit(uint64_t uClientId, QebScript::Datum* pParams) override;
  HRESULT SetAppName(const char*) override { return E_NOTIMPL; }
  HRESULT SetAppId(const char*) override { return E_NOTIMPL; }

  // The statistic operations of the maker's target, none offered here.
  virtual HRESULT RecordText(uint64_t, const char*, const char*, const char*) { return E_NOTIMPL; }
  virtual HRESULT RecordValue(uint64_t, const char*, const char*, int32_t, uint32_t) { return E_NOTIMPL; }
  virtual HRESULT RecordWeaponText(uint64_t, const char*, const char*, const char*, const char*) { return E_NOTIMPL; }
  virtual HRESULT RecordWeaponValue(uint64_t, const char*, const char*, const char*, int32_t, uint32_t) {
    return E_NOTIMPL;
  }
  virtual HRESULT RecordMissionText(uint64_t, const char*, const char*, const char*, const char*) { return E_NOTIMPL; }
  virtual HRESULT RecordMissionValue(uint64_t, const char*, const char*, const char*, int32_t, uint32_t) {
    return E_NOTIMPL;
  }
  virtual HRESULT Reserved30() { return E_NOTIMPL; }
  virtual HRESULT Reserved31() { return E_NOTIMPL; }
  virtual HRESULT Reserved32() { return E_NOTIMPL; }
  virtual HRESULT Reserved33() { return E_NOTIMPL; }
  virtual HRESULT Reserved34() { return E_NOTIMPL; }
  virtual HRESULT Reserved35() { return E_NOTIMPL; }

 private:
  uint32_t m_uPauseRefCount = 0;
};
