// Rm: shortcuts to the graphical resource manager.
//
// Each function fetches the manager singleton and forwards its arguments to
// one of its operations, returning that operation's result unchanged.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class XString;
class XBaseResourceDescriptor;
class IXSequentialStream;

namespace Rm {

HRESULT CreateInstance(const XString& strName, IXUnknown** ppInstance, uint32_t uArgA, uint32_t uArgB);
HRESULT CreateInstanceInBundle(const XString& strName, uint32_t uBundle, IXUnknown** ppInstance, uint32_t uArgA,
                               uint32_t uArgB);
bool HasDescriptor(const XString& strName);
XBaseResourceDescriptor* FindDescriptor(const XString& strName);
bool GetNextBundle(uint32_t* pCursor, uint32_t* pBundle);
bool GetInstanceOf(XBaseResourceDescriptor* pDescriptor, uint32_t n, IXUnknown** ppInstance);
uint32_t CountInstancesOf(XBaseResourceDescriptor* pDescriptor);
uint32_t GetBundleCount();
uint32_t GetBundleResourceCount(uint32_t uBundle);
XString GetBundleResourceName(uint32_t uBundle, uint32_t uIndex);
uint32_t GetShaderProgramCount();
IXUnknown* GetShaderProgram(uint32_t uIndex);
IXUnknown* FindShaderProgram(const char* pszName);
const char* GetShaderProgramName(uint32_t uIndex);
HRESULT LoadResourceFile(const char* pszPath);
HRESULT LoadBundle(const char* pszPath);
HRESULT LoadBundleEx(const char* pszPath, uint32_t uArgA, uint32_t uArgB);
HRESULT UnloadBundle(const char* pszPath);
HRESULT LoadBundleFromStream(const char* pszPath, IXSequentialStream* pStream, uint32_t uSize);
HRESULT LoadBundleByName(const char* pszPath);
HRESULT FindResourceDescriptor(const XString& strName, XBaseResourceDescriptor** ppDescriptor);
HRESULT ReleaseResource(const XString& strName);
HRESULT ReserveSection(uint32_t uSection);
HRESULT ReleaseSection(uint32_t uSection);

}  // namespace Rm
