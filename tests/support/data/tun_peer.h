// The host kernel as the stack's IP peer: a child process in its own user and network namespace
// holds a tun device (tun0, 10.9.0.1/24, the handset being 10.9.0.2) and relays its datagrams over
// a socket pair, one datagram a message; commands run inside the namespace (ping, a UDP echo
// server). Tests with it carry the label peer-host and skip, with the reason, where the machine
// allows no namespaces or tun devices.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tun_peer {

inline constexpr std::uint32_t kHost = 0x0A090001, kHandset = 0x0A090002;

// Starts the peer; false with the reason when the machine does not allow it.
bool start(std::string* why);
void stop();
// A datagram from the host, waiting at most `ms` of real time for it (the host is a real peer);
// empty when none came.
std::vector<std::uint8_t> receive(int ms);
void send(const std::vector<std::uint8_t>& datagram);
// Runs a shell command in the namespace and gives its standard output once it ended, while
// `pump` is called between reads (it moves datagrams between the host and the stack).
std::string run(const std::string& command, const std::function<void()>& pump);

}  // namespace tun_peer
