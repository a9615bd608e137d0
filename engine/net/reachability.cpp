/*
 * Takes the system's interface list, walks it to the first entry that qualifies, and frees it
 * before returning the answer.
 */
#include "engine/net/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace engine::net {

Reachability reachabilityOf(const ifaddrs* interfaces) {
  for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
    // An interface may be listed without an address, and reading its family would then dereference
    // null.
    if (!i->ifa_addr) continue;
    const int family = i->ifa_addr->sa_family;
    // Link-layer entries of the same interface are passed over here.
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = i->ifa_flags;
    if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
    return Reachability::Reachable;
  }
  return Reachability::NotReachable;
}

Reachability reachability() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::Reachable;  // unknown: let the request find out
  const Reachability answer = reachabilityOf(list);
  freeifaddrs(list);
  return answer;
}

}  // namespace engine::net
