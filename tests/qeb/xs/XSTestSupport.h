// Helpers of the scene library tests: the library's classes registered and
// started once per test program, objects made by class with the first
// reference taken, and object files written to and read from memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XImageRef.h"

struct ComponentRegistryNode;

namespace xstest {

// Registers the "XS" classes and starts the class manager (once).
void StartSceneLibrary();

// Starts the library and registers a test action's method table (once per
// table), so that the action classes take its bindings.
void RegisterTestMethods(ComponentRegistryNode* pNode);

// A new object of the class, holding one reference.
template <class T>
T* New() {
  StartSceneLibrary();
  IXUnknown* p = T::c_class.CreateInstance();
  if (p == nullptr) return nullptr;
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

// Appends an object to one of the owner's reference lists (the list takes
// its own reference).
template <class T, class Owner>
void Append(Owner* pOwner, QebArray* T::*pMember, XContainer* pItem) {
  T* pAs = pOwner;
  const auto uOffset = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&(pAs->*pMember)) -
                                             reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(pAs)));
  XMFImpl::AppendInterface(pAs, uOffset, static_cast<IXSerializable*>(pItem));
}

enum class Format { kBinary, kXml };
// The object file of a graph; empty when the save failed.
std::vector<uint8_t> WriteFile(Format eFormat, IXSerializable* pRoot);
// The root read back (one reference), or null with *phr set.
IXSerializable* ReadFile(Format eFormat, const std::vector<uint8_t>& bytes, HRESULT* phr = nullptr);

// The root read back as a T (one reference), or null when the read failed
// or the root is of another class.
template <class T>
T* ReadAs(Format eFormat, const std::vector<uint8_t>& bytes) {
  IXSerializable* pRead = ReadFile(eFormat, bytes);
  if (pRead == nullptr) return nullptr;
  if (pRead->GetClass() != &T::c_class) {
    pRead->Release();
    return nullptr;
  }
  return static_cast<T*>(XContainerFromUnknown(pRead));
}
// An object written and read back.
template <class T>
T* RoundTrip(Format eFormat, XContainer* pObject) {
  return ReadAs<T>(eFormat, WriteFile(eFormat, pObject));
}
// The XML object file of an object, as text.
std::string XmlText(XContainer* pObject);

// Makes a binary object file look as if an older program had stored it: the
// version byte of the named class's TYPE entry becomes uVersion, and
// uEraseCount bytes are taken out at uEraseOffset bytes after the first
// occurrence of the marker bytes (the fields that version did not have).
// False when the entry or the marker is not found.
bool StoreAsOlderVersion(std::vector<uint8_t>& file, const char* pszClass, uint8_t uVersion,
                         const std::vector<uint8_t>& marker, size_t uEraseOffset, size_t uEraseCount);

// The same for the last object record of a file (the only one in a file of
// one object): the TYPE entry of the class gets uVersion, then uEraseCount
// bytes at uRecordOffset bytes into the record's fields are replaced by the
// inserted bytes (fields an older program wrote that this one drops, or
// fields it did not have). False when the entry or the records are not found.
bool RewriteAsOlderVersion(std::vector<uint8_t>& file, const char* pszClass, uint8_t uVersion, size_t uRecordOffset,
                           size_t uEraseCount, const std::vector<uint8_t>& insert = {});

// The names of the fields that differ between two containers of one class
// (stored fields only; references compared by identity). With a tolerance,
// float components within that relative distance count as equal: the XML
// writer keeps six significant digits.
std::vector<std::string> DifferingFields(XContainer* pA, XContainer* pB, float fTolerance = 0.0f);

// A new image of the format and size with its levels allocated, holding one
// reference.
XImageRef MakeImage(int32_t iFormat, uint16_t uWidth, uint16_t uHeight, uint16_t uMips = 1);
// Every byte of an image's pixel data.
std::vector<uint8_t> ImageBytes(const XImage* pImage);

}  // namespace xstest
