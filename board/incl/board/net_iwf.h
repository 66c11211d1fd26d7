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
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

// What a call's bearer capability (GSM 04.08 10.5.4.5) asks of the interworking function.
struct IwfBearer {
  enum class Service { kTransparent, kNonTransparent, kFax };
  Service service = Service::kTransparent;
  std::uint8_t itc = 1;        // octet 3: 1 UDI, 2 3.1 kHz audio, 3 group 3 fax
  std::uint8_t user_rate = 5;  // octet 6a: 1 300, 2 1,200, 3 2,400, 4 4,800, 5 9,600 bit/s
  std::uint8_t data_bits = 8;  // 7 or 8
  std::uint8_t stop_bits = 1;  // 1 or 2
  std::uint8_t parity = 3;     // octet 6b: 0 odd, 2 even, 3 none, 4 forced 0, 5 forced 1
  std::uint8_t ce = 0;         // octet 6c: 0 transparent, 1 non-transparent, 2/3 both (preferred first)

  // The contents of a bearer capability element (octet 3 onward, without identifier and length)
  // walked by the extension rule of 10.5.4.5 up to octet 6c. nullopt for a speech capability,
  // an element ending before octet 6c, or values no service carries (capability other than
  // UDI, 3.1 kHz audio or fax; user rate outside 300..9,600 bit/s; fax other than transparent
  // at 2,400..9,600 bit/s; non-transparent data other than 9,600 bit/s).
  static std::optional<IwfBearer> decode(const std::uint8_t* p, std::size_t n);
  // Whether the element's information transfer capability is speech (octet 3 bits 3..1 = 0).
  static bool speech(const std::uint8_t* p, std::size_t n) { return n == 0 || (p[0] & 0x07) == 0; }
  // The contents (octets 3..6c) of a mobile-terminated call's element for this bearer: full
  // rate only, asynchronous, 16 kbit/s intermediate rate, no modem.
  std::vector<std::uint8_t> encode() const;
  // The traffic channel's mode (GSM 04.08 10.5.2.6): data 12.0 kbit/s (9,600), 6.0 (4,800) or
  // 3.6 (2,400 and below).
  std::uint8_t channel_mode() const;
  // Bits of one character on the line: start bit, data bits, parity (unless none), stop bits.
  unsigned bits_per_character() const;
};

// The service of a call: transparent data, the RLP peer of non-transparent data or the fax
// side (the handset_calls side of its scripted remote terminal: the remote receives when the
// handset made the call). nullptr when the service is not carried.
std::unique_ptr<IwfService> iwf_service_for(const IwfBearer& bearer, bool handset_calls);

// Transparent data (GSM 04.21 RA0, GSM 07.01): asynchronous characters carried in turn, as many
// a 20 ms block as the user rate's bits allow (at 9,600 bit/s with 10-bit characters 20, 19, 19,
// 19, 19), behind a status octet (SA bit 7, SB bit 6, X bit 5, break position bits 4..0). Until
// the handset's first data block the network sends synchronisation blocks (bit 7 of octet 0);
// from then on data blocks with its lines ON. The handset's X line OFF holds the characters back.
// Octets from the remote party wait in a queue of kQueue octets (flow control beyond it).
class IwfTransparent : public IwfService {
 public:
  static constexpr std::size_t kQueue = 4096;
  explicit IwfTransparent(const IwfBearer& bearer);
  void downlink_block(IwfBlock& rx) override;
  void uplink_block(const IwfBlock& tx) override;
  std::size_t from_remote(const std::uint8_t* data, std::size_t len) override;

  bool synchronised() const { return synchronised_; }  // the handset sends data blocks
  unsigned breaks() const { return breaks_; }          // break blocks the handset sent
  std::size_t queued() const { return queue_.size(); }

 private:
  unsigned bits_per_character_;
  unsigned ref_bytes_, ref_bits_, remainder_ = 0;
  bool synchronised_ = false, held_ = false;
  unsigned breaks_ = 0;
  std::deque<std::uint8_t> queue_;
};

}  // namespace board
