// Network addresses and connections of the engine's networking unit.
//
// IXNetAddress is an address-and-port value object; IXConnection a stream
// with connection operations added. Nothing polls in the background: every
// connection operation looks at the socket once without waiting.
#pragma once

#include <cstdint>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebDefs.h"

class QebClass;

inline constexpr GUID IID_IXNetAddress = {
    0x9DDB5C32, 0x2D3D, 0x4BF3, {0xAC, 0x82, 0x7C, 0x43, 0xA4, 0x13, 0x17, 0xF0}};
inline constexpr GUID IID_IXConnection = {
    0xF52A0E9C, 0xEE1F, 0x4904, {0xB4, 0x15, 0xCD, 0x4E, 0x86, 0x12, 0xCD, 0x48}};

class IXNetAddress : public IXTypedObject {
 public:
  // "host" or "host:port"; 0 or E_FAIL (address and port then 0).
  virtual HRESULT FromString(const char* pszText) = 0;
  // Form 0 the address, 1 the port, 2 "address:port". The text stays valid
  // until the next ToString on this thread.
  virtual const char* ToString(int32_t iForm) = 0;
  // -1, 0 or 1 (see XIp4Address).
  virtual int32_t Compare(IXNetAddress* pOther) = 0;
};

// Connection states (GetState).
enum XConnectionState : int32_t {
  kConnection_Connected = 0,
  kConnection_Listening = 1,
  kConnection_Closed = 2,
  kConnection_Connecting = 3,
  kConnection_Closing = 4,  // our side has shut down sending; waiting for the peer
};

class IXConnection : public IXStream {
 public:
  // Starts connecting to the address (state connecting); E_FAIL unless closed.
  virtual HRESULT Connect(IXNetAddress* pAddress) = 0;
  // Connected or connecting: shuts down sending (closing). Listening: closes.
  // Otherwise E_FAIL.
  virtual HRESULT Close() = 0;
  // Listens on the address's port; E_FAIL unless closed or when it cannot.
  virtual HRESULT Listen(IXNetAddress* pAddress) = 0;
  // Takes one pending connection without waiting (*ppOut with a reference);
  // E_FAIL and null when not listening or nothing is pending.
  virtual HRESULT Accept(IXConnection** ppOut) = 0;
  // Looks at the socket once and answers the state.
  virtual int32_t GetState() = 0;
  // The received bytes as one or two regions, oldest first.
  virtual HRESULT GetReadRegions(const void** ppFirst, uint32_t* puFirstSize, const void** ppSecond,
                                 uint32_t* puSecondSize) = 0;
  // Drops up to uSize received bytes.
  virtual HRESULT Skip(uint32_t uSize, uint32_t* puSkipped) = 0;
  // Received bytes waiting to be read (0 when not connected).
  virtual uint32_t GetAvailable() = 0;
  // True when a whole length-prefixed message (u32 little-endian count, then
  // that many bytes) has arrived; *puLength is its count once 4 bytes are in.
  virtual bool IsMessageReady(uint32_t* puLength) = 0;
  virtual QebClass* GetClass() = 0;
};
