// The scripted network's interworking function: the bearer capability of a data call, the choice
// of its service, and the transparent service (RA0 characters towards a byte stream).
#include "board/net_iwf.h"

#include "board/net_fax.h"
#include "board/net_rlp.h"

#include <algorithm>

namespace board {

namespace {
// Bits of a 20 ms block at each user rate (RA0 into the 12 kbit/s channel: rate × 20 ms).
constexpr unsigned kBitsPerBlock[] = {0, 6, 24, 48, 96, 192};
constexpr std::uint8_t kStatusOff = 0x80 | 0x40 | 0x20;  // SA, SB, X OFF
constexpr std::uint8_t kSync = 0x80;                     // octet 0 of a synchronisation block
constexpr std::size_t kMaxCharacters = sizeof(IwfBlock) - 2;
}  // namespace

std::optional<IwfBearer> IwfBearer::decode(const std::uint8_t* p, std::size_t n) {
  if (p == nullptr || speech(p, n)) return std::nullopt;
  // Octet groups 3, 4, 5, 6 in turn; within a group an octet with bit 8 clear is followed by its
  // extension (3a.., 5a.., 6a, 6b, 6c). Octet 6c, the fourth of group 6, ends the walk.
  IwfBearer b;
  std::size_t i = 0;
  unsigned group = 3, in_group = 0;
  bool done = false;
  while (i < n && !done) {
    const std::uint8_t o = p[i++];
    if (group == 3 && in_group == 0) b.itc = o & 0x07;
    if (group == 6) {
      if (in_group == 1) {
        b.stop_bits = (o & 0x40) ? 2 : 1;
        b.data_bits = (o & 0x10) ? 8 : 7;
        b.user_rate = o & 0x0F;
      } else if (in_group == 2) {
        b.parity = o & 0x07;
      } else if (in_group == 3) {
        b.ce = (o >> 5) & 0x03;
        done = true;
      }
    }
    if (o & 0x80) {
      ++group;
      in_group = 0;
    } else {
      ++in_group;
    }
    if (group > 6) break;  // group 6 ended before octet 6c
  }
  if (!done) return std::nullopt;
  if (b.user_rate < 1 || b.user_rate > 5) return std::nullopt;
  if (b.itc == 1 || b.itc == 2) {
    const bool nt = b.ce == 1 || b.ce == 3;
    if (nt && b.user_rate != 5) return std::nullopt;
    b.service = nt ? Service::kNonTransparent : Service::kTransparent;
  } else if (b.itc == 3) {
    if (b.ce != 0 || b.user_rate < 3) return std::nullopt;
    b.service = Service::kFax;
  } else {
    return std::nullopt;
  }
  return b;
}

std::vector<std::uint8_t> IwfBearer::encode() const {
  // Octet 3: full rate only (01), GSM coding, circuit mode, the capability. Octet 4: SDU
  // integrity, full duplex, point to point, de-mand. Octet 5: I.440/450 signalling (fax: the same).
  // Octet 6: layer 1 V.110, asynchronous. 6a: stop and data bits, user rate. 6b: 16 kbit/s
  // intermediate rate, no NIC, parity. 6c: connection element, no modem.
  const std::uint8_t ce_bits = static_cast<std::uint8_t>((ce & 3) << 5);
  return {static_cast<std::uint8_t>(0xA0 | (itc & 7)),
          0x88,
          0x81,
          0x21,
          static_cast<std::uint8_t>((stop_bits == 2 ? 0x40 : 0) | (data_bits == 8 ? 0x10 : 0) | (user_rate & 0x0F)),
          static_cast<std::uint8_t>(0x60 | (parity & 7)),
          static_cast<std::uint8_t>(0x80 | ce_bits)};
}

std::uint8_t IwfBearer::channel_mode() const { return user_rate == 5 ? 0x03 : user_rate == 4 ? 0x0B : 0x13; }

unsigned IwfBearer::bits_per_character() const { return 1u + data_bits + stop_bits + (parity == 3 ? 0u : 1u); }

std::unique_ptr<IwfService> iwf_service_for(const IwfBearer& bearer, bool handset_calls) {
  switch (bearer.service) {
    case IwfBearer::Service::kTransparent:
      return std::make_unique<IwfTransparent>(bearer);
    case IwfBearer::Service::kNonTransparent:  // the RLP peer with the L2R relay
      return std::make_unique<NetRlp>();
    case IwfBearer::Service::kFax: {  // the group 3 fax side with its scripted remote terminal
      const NetFax::Rate channel = bearer.user_rate == 3   ? NetFax::Rate::k2400
                                   : bearer.user_rate == 4 ? NetFax::Rate::k4800
                                                           : NetFax::Rate::k9600;
      return std::make_unique<NetFax>(handset_calls, channel, channel);
    }
  }
  return nullptr;
}

IwfTransparent::IwfTransparent(const IwfBearer& bearer) : bits_per_character_(bearer.bits_per_character()) {
  const unsigned bits = kBitsPerBlock[bearer.user_rate >= 1 && bearer.user_rate <= 5 ? bearer.user_rate : 5];
  ref_bytes_ = bits / bits_per_character_ + 1;
  ref_bits_ = bits % bits_per_character_;
}

void IwfTransparent::downlink_block(IwfBlock& rx) {
  rx.fill(0);
  if (!synchronised_) {
    rx[0] = kSync;
    rx[1] = kStatusOff;
    return;
  }
  // Characters of this block by the RA0 pattern; a block short of characters restarts it.
  unsigned n = 0;
  if (remainder_ < ref_bits_) {
    n = ref_bytes_;
    remainder_ += bits_per_character_ - ref_bits_;
  } else {
    n = ref_bytes_ - 1;
    remainder_ -= ref_bits_;
  }
  n = std::min<unsigned>(n, kMaxCharacters);
  std::size_t k = 0;
  if (!held_) {
    for (; k < n && !queue_.empty(); ++k) {
      rx[2 + k] = queue_.front();
      queue_.pop_front();
    }
  }
  if (k < n) remainder_ = 0;
  rx[0] = static_cast<std::uint8_t>(1 + k);
  rx[1] = 0x00;  // SA, SB, X ON, no break
}

void IwfTransparent::uplink_block(const IwfBlock& tx) {
  const std::uint8_t len = tx[0];
  if (len == 0 || (len & 0x80) != 0) return;  // synchronisation, or nothing
  synchronised_ = true;
  const std::uint8_t status = tx[1];
  held_ = (status & 0x20) != 0;  // the handset's X OFF: its buffer towards the user is full
  if (status & 0x01) {
    ++breaks_;  // a break: character times without characters
    return;
  }
  const std::size_t n = std::min<std::size_t>(len - 1u, kMaxCharacters);
  if (n > 0 && to_remote) to_remote(tx.data() + 2, n);
}

std::size_t IwfTransparent::from_remote(const std::uint8_t* data, std::size_t len) {
  const std::size_t room = kQueue - queue_.size();
  const std::size_t take = std::min(room, len);
  queue_.insert(queue_.end(), data, data + take);
  return take;
}

}  // namespace board
