/*
 * Builds three constant tables of field-name hashes at compile time and hands them out as spans.
 * The spans view static arrays, so they stay valid for the whole run and need no copy.
 */
#include "qeb/qebplatform/QebPlatformFieldKeys.h"

namespace QebPlatform {

namespace {

// A key depends on the exact spelling and case. For a name "A" it would be 5381 * 33 = 177573, xor
// 65 = 177636.
constexpr uint32_t kAnnounceKeys[] = {FieldKey("FindFriends"),    FieldKey("PubSlots"),
                                      FieldKey("PriSlots"),       FieldKey("Mode"),
                                      FieldKey("AppletData"),     FieldKey("GamerList"),
                                      FieldKey("OnlyFirstLocal"), FieldKey("SessionName"),
                                      FieldKey("SessionStatus"),  FieldKey("AllowForeverSearching")};

// The ten announce keys in another order, plus "MinSlots" and "MaxSlots".
constexpr uint32_t kSearchKeys[] = {
    FieldKey("PubSlots"),    FieldKey("PriSlots"),      FieldKey("AppletData"),
    FieldKey("MinSlots"),    FieldKey("MaxSlots"),      FieldKey("Mode"),
    FieldKey("GamerList"),   FieldKey("FindFriends"),   FieldKey("OnlyFirstLocal"),
    FieldKey("SessionName"), FieldKey("SessionStatus"), FieldKey("AllowForeverSearching")};

// "Gophid" appears in this table only.
constexpr uint32_t kOwnerKeys[] = {FieldKey("Gophid"),    FieldKey("Mode"),        FieldKey("AppletData"),
                                   FieldKey("GamerList"), FieldKey("SessionName"), FieldKey("SessionStatus")};

}  // namespace

std::span<const uint32_t> GetAnnounceFieldKeys() { return kAnnounceKeys; }
std::span<const uint32_t> GetSearchFieldKeys() { return kSearchKeys; }
std::span<const uint32_t> GetOwnerFieldKeys() { return kOwnerKeys; }

}  // namespace QebPlatform
