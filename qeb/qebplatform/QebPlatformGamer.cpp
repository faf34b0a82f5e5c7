#include "qeb/qebplatform/QebPlatformGamer.h"

#include "qeb/qebplatform/QebPlatformGamerImpl.h"

namespace QebPlatform {

Gamer::Gamer(uint64_t uCode, uint32_t uBanMask) : TypedHandle(uCode != 0 ? new GamerImpl(uCode, uBanMask) : nullptr) {}

bool Gamer::HasBan(uint32_t uBanType) const {
  if (!IsValid() || uBanType >= 32) return false;
  return (GetImpl()->GetBanMask() & (1u << uBanType)) != 0;
}

uint64_t Gamer::GetCode() const { return IsValid() ? GetImpl()->GetCode() : 0; }

bool Gamer::operator==(const Gamer& other) const {
  return IsValid() && other.IsValid() && GetCode() == other.GetCode();
}

void Portal::GetGamers(std::vector<Gamer>& out) const { out = *m_pGamers; }
void Portal::AddGamer(const Gamer& gamer) { m_pGamers->push_back(gamer); }
void Portal::Clear() { m_pGamers->clear(); }

}  // namespace QebPlatform
