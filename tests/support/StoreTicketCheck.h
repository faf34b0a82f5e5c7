// The web service's side of a store ticket: asks the loopback store
// service, on a connection of its own (logged on as a user of its own),
// whether the ticket a login carried (as hexadecimal text) was issued to
// that user. Every wait is bounded (two seconds).
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sys/store/SysStoreWire.h"

namespace test_support {

// Two digits make one byte, so "0aff" gives 0x0A and 0xFF. Empty text succeeds with no bytes.
// After a false return, bytes holds its old content (odd length) or the pairs read before the bad
// one.
inline bool StoreTicketFromHex(const std::string& hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    char* pEnd = nullptr;
    const std::string pair = hex.substr(i, 2);
    const unsigned long uByte = std::strtoul(pair.c_str(), &pEnd, 16);
    // With "4g" the parse stops after one character, so pEnd falls short of the pair's end and the
    // whole text is refused.
    if (pEnd != pair.c_str() + 2) return false;
    bytes.push_back(static_cast<char>(uByte));
  }
  return true;
}

// False covers a "no" from the service as well as bad hex, a failed connection, a short send and a
// timeout; the result alone does not tell them apart.
inline bool StoreTicketBelongs(const std::string& strSocket, uint64_t uUser, const std::string& hexTicket) {
  std::string ticket;
  sockaddr_un address{};
  if (!StoreTicketFromHex(hexTicket, ticket) || !sys::MakeStoreSocketAddress(strSocket, address)) return false;
  const int iSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (iSocket < 0) return false;
  bool bBelongs = false;
  if (::connect(iSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    std::vector<uint8_t> out = sys::StoreWireWriter(sys::kStoreMsg_Logon).U64(0).Text("web service").Text("").Frame();
    const std::vector<uint8_t> check = sys::StoreWireWriter(sys::kStoreMsg_CheckTicket).U64(uUser).Text(ticket).Frame();
    // Logon and check go out in one send, logon first, without waiting for an answer between them.
    out.insert(out.end(), check.begin(), check.end());
    bool bSent = ::send(iSocket, out.data(), out.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(out.size());
    sys::StoreFrameBuffer frames;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (bool bDone = !bSent; !bDone && std::chrono::steady_clock::now() < end;) {
      pollfd p{iSocket, POLLIN, 0};
      // The short 20 ms wait brings the loop back to its deadline test while the service is
      // silent.
      if (::poll(&p, 1, 20) <= 0) continue;
      uint8_t buffer[4096];
      const ssize_t n = ::recv(iSocket, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      frames.Append(buffer, static_cast<size_t>(n));
      std::vector<uint8_t> body;
      // One recv may bring several frames or part of one, so frames outlives each pass.
      for (sys::StoreFrameBuffer::Status s; (s = frames.Next(body)) == sys::StoreFrameBuffer::kFrame;) {
        sys::StoreWireReader in(body.data(), body.size());
        if (in.U8() != sys::kStoreMsg_TicketCheck) continue;
        const uint64_t uAnswered = in.U64();
        const std::string answered = in.Text(sys::kStoreTicketSize);
        const uint8_t uBelongs = in.U8();
        // The answer must repeat the user and ticket asked about; a 1 for another pair does not
        // count.
        bBelongs = in.Done() && uAnswered == uUser && answered == ticket && uBelongs == 1;
        bDone = true;
      }
    }
  }
  ::close(iSocket);
  return bBelongs;
}

}  // namespace test_support
