// The program against the web service of our own (tests/support): the
// data's "HttpConfig.txt" naming the service's directory, and the address
// the service listens on. The program's requests go to port 80 of their
// host, so the service listens there on a loopback address of this test
// process's own.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>

#include "tests/support/FakeWebService.h"

namespace shelltest {

inline uint32_t WebServiceAddress() {
  return 0x7F000000u | ((static_cast<uint32_t>(getpid()) & 0xFFFFu) << 8) | 7u;
}

inline std::string WebHttpConfig(const FakeWebService& web) {
  return std::string("HttpConfig =\n{\n    ClientId = \"\";\n    ClientSecret = \"\";\n"
                     "    UseSecureConnection = false;\n    UseAESEncryption = false;\n    Servers =\n    {\n"
                     "        DirectoryServiceURL = \"") +
         web.HostUrl(FakeWebService::kDirectoryPath) +
         "\";\n        DirectoryServiceGameId = \"zarns\";\n        BasePath = \"" + FakeWebService::kBasePath +
         "\";\n        ConnectionTimeout = 5000;\n        SendTimeout = 5000;\n        ReceiveTimeout = 5000;\n"
         "    }\n    Logins =\n    {\n        Quorla = { AuthUrl = \"" +
         FakeWebService::kAuthPath + "\"; }\n        QuorlaDev = { AuthUrl = \"" + FakeWebService::kAuthPath +
         "\"; }\n    }\n}\n";
}

}  // namespace shelltest
