#include "qeb/qebplatform/QebPlatformGamer.h"

namespace QebPlatform {

Gamer::Gamer(uint64_t uCode, uint32_t uBanMask) {
  if (uCode != 0) m_pRecord = std::make_shared<const Record>(Record{uCode, uBanMask});
}

bool Gamer::HasBan(uint32_t uBanType) const {
  if (!m_pRecord || uBanType >= 32) return false;
  return (m_pRecord->uBanMask & (1u << uBanType)) != 0;
}

bool Gamer::operator==(const Gamer& other) const {
  return m_pRecord && other.m_pRecord && m_pRecord->uCode == other.m_pRecord->uCode;
}

void Portal::GetGamers(std::vector<Gamer>& out) const { out = *m_pGamers; }
void Portal::AddGamer(const Gamer& gamer) { m_pGamers->push_back(gamer); }
void Portal::Clear() { m_pGamers->clear(); }

}  // namespace QebPlatform
