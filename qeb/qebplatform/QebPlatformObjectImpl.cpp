/*
 * Implements the reference count behind handles and ImplPtr, the default behaviour of the virtual
 * methods, and the mapping between enumerator values and names. The two parsers share one table
 * search whose result for an unknown name is the table length, which equals the enumeration's
 * limit value.
 */
#include "qeb/qebplatform/QebPlatformObjectImpl.h"

#include <iterator>

#include "qeb/xbase/QebAssert.h"

namespace QebPlatform {

namespace {

// Indexed by class id: the names of the value types and of the kinds that a
// class reports, so that a name parses to the id its class answers and a
// dump names what the object is. Unused ids have no name.
constexpr const char* kObjectImplClassIdNames[kClassId_Limit] = {
    "kClassId_Bool",    "kClassId_Uint8",    "kClassId_Uint16",   "kClassId_Uint32",  "kClassId_Uint64",
    "kClassId_Sint8",   "kClassId_Sint16",   "kClassId_Sint32",   "kClassId_Sint64",  "kClassId_Float32",
    "kClassId_Float64", "kClassId_String",   "kClassId_Buffer",   "kClassId_Vector",  "kClassId_Object",
    "kClassId_Stream",  "kClassId_DataDesc", "kClassId_DataForm", "kClassId_DataDict", "kClassId_DataPage",
    "kClassId_DataSize", "kClassId_DataBuff", "kClassId_Gopher",  nullptr,             "kClassId_Common",
    "kClassId_Online",  nullptr,             "kClassId_System",   "kClassId_Switch",  "kClassId_Target",
    "kClassId_Persist", "kClassId_Method",   "kClassId_Matron",   "kClassId_Bridge",  "kClassId_Login",
    "kClassId_Portal",  "kClassId_Gamer",    "kClassId_Buddy",    "kClassId_Block",   nullptr,
    "kClassId_Finder",  "kClassId_Match",    "kClassId_Confab",   "kClassId_Rival",   nullptr,
    "kClassId_Storage", "kClassId_FileData", "kClassId_Window",   "kClassId_Socket",  "kClassId_Looper",
    "kClassId_Remote",  "kClassId_Osk",      "kClassId_Awarder",  nullptr,             nullptr,
    nullptr,            nullptr};

constexpr const char* kObjectImplMicModeNames[kMicMode_Limit] = {
    "kMicMode_AlwaysOn",   "kMicMode_Toggled",    "kMicMode_HoldToMute",
    "kMicMode_HoldToTalk", "kMicMode_PushToTalk", "kMicMode_AlwaysOff"};

// Letter case folded by ASCII only, never by locale.
bool ObjectImplEqualsNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a);
    unsigned char cb = static_cast<unsigned char>(*b);
    // The cast to unsigned keeps bytes above 0x7F out of the letter ranges, so they are compared
    // unchanged. 'K' (0x4B) becomes 'k' (0x6B).
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    // When one string is a prefix of the other, its terminator differs from the other's next
    // character, so the loop ends here before reading past either end.
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

template <size_t N>
int32_t ObjectImplParseName(const char* const (&names)[N], const char* pszName) {
  // Empty slots are skipped, so an unused id cannot be parsed. "KCLASSID_UINT32" matches slot 3
  // and gives 3; a name without a match gives N, which is 57 for class ids and 6 for microphone
  // modes.
  for (size_t i = 0; i < N; ++i)
    if (names[i] != nullptr && ObjectImplEqualsNoCase(names[i], pszName)) return static_cast<int32_t>(i);
  return static_cast<int32_t>(N);
}

}  // namespace

const char* GetClassIdName(int32_t iValue) {
  // The range tests must stay ahead of the table access, because the value may be any integer.
  if (iValue < 0 || iValue >= kClassId_Limit || kObjectImplClassIdNames[iValue] == nullptr)
    return "[Invalid ClassIdEnum]";
  return kObjectImplClassIdNames[iValue];
}

ClassIdEnum ParseClassId(const char* pszName) {
  QEB_ASSERT(pszName != nullptr);
  if (pszName == nullptr) return kClassId_Limit;
  return static_cast<ClassIdEnum>(ObjectImplParseName(kObjectImplClassIdNames, pszName));
}

const char* GetMicModeName(int32_t iValue) {
  if (iValue < 0 || iValue >= kMicMode_Limit) return "[Invalid MicModeEnum]";
  return kObjectImplMicModeNames[iValue];
}

MicModeEnum ParseMicMode(const char* pszName) {
  QEB_ASSERT(pszName != nullptr);
  if (pszName == nullptr) return kMicMode_Limit;
  return static_cast<MicModeEnum>(ObjectImplParseName(kObjectImplMicModeNames, pszName));
}

ObjectImpl::~ObjectImpl() { QEB_ASSERT(m_RefCount == 0); }

bool ObjectImpl::IsKindOf(ClassIdEnum eClassId) const { return eClassId == kClassId_Object; }
ClassIdEnum ObjectImpl::GetClassId() const { return kClassId_Object; }
bool ObjectImpl::Write(StreamImpl&) { return true; }
bool ObjectImpl::Read(StreamImpl&) { return true; }
void ObjectImpl::Destroy() { delete this; }

void ObjectImpl::AddRef() {
  // fetch_add returns the count before the addition, so 1 is added again to get the new count. A
  // result of 0 means that the counter wrapped, which is reported.
  const uint32_t uNow = m_RefCount.fetch_add(1, std::memory_order_relaxed) + 1;
  QEB_ASSERT(uNow > 0 && "m_RefCount > 0");
}

void ObjectImpl::Release() {
  // The decrement and the test for zero are one atomic step: exactly one
  // release ends the object.
  const uint32_t uBefore = m_RefCount.load(std::memory_order_relaxed);
  // A release at count 0 is reported and ignored; subtracting would wrap the count to 0xFFFFFFFF.
  if (uBefore == 0) {
    QEB_ASSERT(uBefore > 0 && "m_RefCount > 0");
    return;
  }
  // With two references released at once, one thread reads 2 and the other 1, and the latter
  // destroys. The acquire-release order makes what the other thread wrote before its release
  // visible to the destructor.
  if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
}

}  // namespace QebPlatform
