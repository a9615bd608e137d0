// Network reachability as this machine reports it, for a caller that wants to skip a request
// when there is plainly no network.
//
// SDL offers no such query. This asks the operating system for its network interfaces
// (getifaddrs): the network counts as reachable when at least one interface other than loopback
// is up and running with an IPv4 or IPv6 address. That is what the platform knows cheaply; it says
// nothing about whether a given host answers (a request's own errors and timeouts tell that). Where
// the interfaces cannot be listed, the answer is Reachable (the request then finds out).
#pragma once

struct ifaddrs;

namespace engine::net {

enum class Reachability { NotReachable, Reachable };

/// One query of the interfaces (a system call and a walk over a short list); not for every frame.
Reachability reachability();
/// The rule above applied to a list of interfaces as getifaddrs gives it (null: none).
Reachability reachabilityOf(const ifaddrs* interfaces);

}  // namespace engine::net
