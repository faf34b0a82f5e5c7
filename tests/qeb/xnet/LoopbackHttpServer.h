// An HTTP server on 127.0.0.1 for tests: one thread answers each connection
// with the scripted response and records the raw requests. Every wait is
// bounded (a second at most), so a test that goes wrong cannot hang.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
 public:
  // On 127.0.0.1 and a free port unless told otherwise (an address and
  // port in host order); GetPort is 0 when it could not listen there.
  explicit LoopbackHttpServer(uint32_t uAddress = INADDR_LOOPBACK, uint16_t uPort = 0) {
    m_iListen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(uAddress);
    addr.sin_port = htons(uPort);
    const int one = 1;
    ::setsockopt(m_iListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (::bind(m_iListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(m_iListen, 16) != 0) {
      ::close(m_iListen);
      m_iListen = -1;
      return;
    }
    socklen_t len = sizeof(addr);
    ::getsockname(m_iListen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_uPort = ntohs(addr.sin_port);
    m_Thread = std::thread([this] { Run(); });
  }
  ~LoopbackHttpServer() {
    m_bStop = true;
    if (m_Thread.joinable()) m_Thread.join();
    if (m_iListen >= 0) ::close(m_iListen);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  uint16_t GetPort() const { return m_uPort; }
  // The whole response as sent (status line, headers, blank line, body).
  void SetResponse(std::string response) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Response = std::move(response);
  }
  static std::string Response(int iStatus, const std::string& body, const std::string& extraHeaders = "") {
    return "HTTP/1.1 " + std::to_string(iStatus) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
  }
  // Answers each request with what the handler makes of its raw text, in
  // place of the scripted response (the handler runs on the server thread).
  using Handler = std::function<std::string(const std::string& request)>;
  void SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Handler = std::move(handler);
  }
  std::vector<std::string> GetRequests() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
  }

 private:
  void Run() {
    while (!m_bStop) {
      pollfd p{m_iListen, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int iClient = ::accept(m_iListen, nullptr, nullptr);
      if (iClient < 0) continue;
      Serve(iClient);
      ::close(iClient);
    }
  }

  void Serve(int iClient) {
    std::string request;
    size_t uWanted = std::string::npos;
    char buffer[4096];
    for (int i = 0; i < 50 && request.size() < uWanted; ++i) {
      pollfd p{iClient, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(iClient, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
      const size_t uEnd = request.find("\r\n\r\n");
      if (uEnd != std::string::npos && uWanted == std::string::npos) {
        size_t uLength = 0;
        const size_t uAt = request.find("Content-Length: ");
        if (uAt != std::string::npos && uAt < uEnd) uLength = std::strtoul(request.c_str() + uAt + 16, nullptr, 10);
        uWanted = uEnd + 4 + uLength;
      }
    }
    std::string response;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Requests.push_back(request);
      response = m_Handler ? m_Handler(request) : m_Response;
    }
    size_t uSent = 0;
    for (int i = 0; i < 200 && uSent < response.size(); ++i) {
      const ssize_t n = ::send(iClient, response.data() + uSent, response.size() - uSent, MSG_NOSIGNAL);
      if (n <= 0) break;
      uSent += static_cast<size_t>(n);
    }
    ::shutdown(iClient, SHUT_WR);
  }

  int m_iListen = -1;
  uint16_t m_uPort = 0;
  std::atomic<bool> m_bStop{false};
  std::mutex m_Mutex;
  std::string m_Response = Response(200, "");
  std::vector<std::string> m_Requests;
  Handler m_Handler;
  std::thread m_Thread;
};
