// The scripted network's interworking function (IWF) on a circuit-switched data or fax call: the
// network's end of the traffic channel's data blocks and the byte stream towards the remote party
// (the modem, fax machine or server behind the `--iwf` endpoint).
//
// One service per call, chosen from the call's bearer capability (GSM 07.01): transparent data
// (RA0 framing of characters), non-transparent data (an RLP peer, GSM 04.22, with the L2R relay,
// GSM 07.02) or group 3 fax (GSM 03.45). The network calls the service once per 20 ms block of the
// traffic channel, first for the block it sends to the handset and then with the block the handset
// sent in the same period, each as the DSP's exchange areas hold it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace board {

// One 20 ms data block of the traffic channel, laid out as the DSP's exchange areas hold it.
using IwfBlock = std::array<std::uint8_t, 50>;

class IwfService {
 public:
  virtual ~IwfService() = default;

  // The network's block towards the handset for the next 20 ms.
  virtual void downlink_block(IwfBlock& rx) = 0;
  // The block the handset sent in the same 20 ms.
  virtual void uplink_block(const IwfBlock& tx) = 0;

  // Octets from the remote party, carried to the handset as the service's framing allows.
  // Returns how many were taken (the rest is offered again later: flow control).
  virtual std::size_t from_remote(const std::uint8_t* data, std::size_t len) = 0;
  // Octets the handset sent, delivered to the remote party in order.
  std::function<void(const std::uint8_t* data, std::size_t len)> to_remote;
};

}  // namespace board
