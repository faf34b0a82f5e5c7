// Publishers: the engine's hook for serving dynamic pages of a development
// web server. A publisher is asked to publish the page for a path into an
// output stream. Every class record is a publisher (its second interface).
#pragma once

#include "qeb/xbase/QebDefs.h"

class IXSequentialStream;

inline constexpr GUID IID_IXPublisher = {0x5BA15352, 0xABAB, 0x43A9, {0xA9, 0x32, 0x61, 0x67, 0x8E, 0x2C, 0xA4, 0xA9}};
inline constexpr GUID IID_IXCallbackPublisher = {
    0xC34E28AD, 0x25A0, 0x40BB, {0x83, 0x9C, 0xC0, 0x5D, 0x5F, 0x10, 0x74, 0xDE}};

// A function that publishes the page of a path into a stream.
using QebPublisherCallback = HRESULT (*)(const char* pszPath, IXSequentialStream* pOut);

class IXPublisher : public IXUnknown {
 public:
  // Writes the page of the path into pOut; E_FAIL when nothing is published.
  virtual HRESULT Publish(const char* pszPath, IXSequentialStream* pOut) = 0;
  // Publisher-specific information, or null.
  virtual const void* GetPublisherInfo() = 0;
};

class IXCallbackPublisher : public IXPublisher {
 public:
  // Stores the callback (replacing any earlier one); S_OK.
  virtual HRESULT SetPublisherCallback(QebPublisherCallback pfnCallback) = 0;
};
