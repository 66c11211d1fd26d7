// The network's fax side: GSM 03.45 fax frames on the traffic channel with a scripted T.30
// terminal behind them (see net_fax.h for the layout and the script).
#include "board/net_fax.h"

#include <algorithm>
#include <utility>

namespace board {

namespace {
// Sync blocks carry this pattern whole, while message blocks repeat it over their payload with k %
// 8, starting at the first octet in each block; with 6 payload octets only the first six appear.
constexpr std::uint8_t kSync[8] = {0x7C, 0xEC, 0x0A, 0x69, 0x83, 0x13, 0xF5, 0x96};
constexpr std::uint8_t kFlag = 0x7E;
constexpr std::uint8_t kTypeSync = 0, kTypeStatus = 1, kTypeMsgRec = 2, kTypeMsgTra = 3, kTypeData = 4;
// The lowest bit is clear in each of these because fcf_of() masks it off before comparing: a
// received 0x83 matches kDcs.
constexpr std::uint8_t kDis = 0x80, kDcs = 0x82, kCfr = 0x84, kMcf = 0x8C, kEop = 0x2E, kDcn = 0xFA;
constexpr unsigned kT4Blocks = 150;  // 3 s
constexpr unsigned kTcfBlocks = 75;  // 1.5 s

// The line bits of an HDLC frame (flags, the frame stuffed, flags) packed into octets.
struct BitWriter {
  std::vector<std::uint8_t> out;
  std::uint8_t cur = 0, n = 0;
  // Bits fill each octet from the lowest up, the same order on_line_octet() reads them in.
  void bit(unsigned b) {
    cur = static_cast<std::uint8_t>(cur | ((b & 1) << n));
    if (++n == 8) {
      out.push_back(cur);
      cur = 0;
      n = 0;
    }
  }
  void raw(std::uint8_t o) {
    for (unsigned i = 0; i < 8; ++i) bit(o >> i);
  }
  // Pads with ones, never zeros, up to the octet boundary, at most seven of them; on a boundary it
  // adds nothing.
  void finish() {
    while (n != 0) bit(1);
  }
};

std::uint8_t fcf_of(const std::vector<std::uint8_t>& f) { return f.size() > 2 ? (f[2] & 0xFE) : 0; }
}  // namespace

// With handset_calls the network side plays the called terminal: it opens with DIS and receives
// the page. Otherwise it waits for the handset's DIS and sends page_to_send.
NetFax::NetFax(bool handset_calls, Rate channel, Rate dcs_rate)
    : handset_calls_(handset_calls), channel_(channel), dcs_rate_(dcs_rate) {}

unsigned NetFax::factor() const { return channel_ == Rate::k9600 ? 4 : channel_ == Rate::k4800 ? 2 : 1; }
// Payload of a full block: 24, 12 or 6 octets for factors 4, 2 and 1.
unsigned NetFax::octets() const { return 6 * factor(); }

// Reflected CRC-16 (polynomial 0x8408, start value 0xFFFF), complemented and appended low octet
// first. It changes the caller's vector, so it must run once per copy of a frame.
void NetFax::append_fcs(std::vector<std::uint8_t>& frame) {
  std::uint16_t crc = 0xFFFF;
  for (std::uint8_t b : frame) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
  }
  crc = static_cast<std::uint16_t>(~crc);
  frame.push_back(static_cast<std::uint8_t>(crc));
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

bool NetFax::fcs_ok(const std::vector<std::uint8_t>& frame) {
  if (frame.size() < 3) return false;
  std::vector<std::uint8_t> body(frame.begin(), frame.end() - 2);
  append_fcs(body);
  return std::equal(body.begin(), body.end(), frame.begin());
}

std::vector<std::uint8_t> NetFax::dis() { return {0xFF, 0x13, kDis, 0x00, 0x0E, 0x00}; }
std::vector<std::uint8_t> NetFax::dcs(Rate r) {
  // The rate bits are ORed with 0x02 below: k9600 gives 0x06, k4800 gives 0x0A, any other rate
  // 0x02.
  const std::uint8_t rate = r == Rate::k9600 ? 0x04 : r == Rate::k4800 ? 0x08 : 0x00;
  return {0xFF, 0x13, kDcs, 0x00, static_cast<std::uint8_t>(0x02 | rate), 0x00};
}
std::vector<std::uint8_t> NetFax::simple(std::uint8_t fcf) { return {0xFF, 0x13, fcf}; }

void NetFax::queue_sync(unsigned blocks) {
  for (unsigned i = 0; i < blocks; ++i) {
    IwfBlock b{};
    // The length octet counts the type octet as well: 1 + 8 pattern octets.
    b[0] = 9;
    b[1] = kTypeSync;
    std::copy(std::begin(kSync), std::end(kSync), b.begin() + 2);
    out_.push_back(b);
  }
}

void NetFax::queue_frame(std::vector<std::uint8_t> frame, unsigned lead_flags) {
  append_fcs(frame);
  // One-shot fault injection. Only this copy is damaged, so a repeat from last_command_ goes out
  // with a good FCS; frames_sent records the damaged octets.
  if (flip_fcs_once) {
    frame.back() ^= 0x01;
    flip_fcs_once = false;
  }
  frames_sent.push_back(frame);
  BitWriter w;
  for (unsigned i = 0; i < lead_flags; ++i) w.raw(kFlag);
  unsigned ones = 0;
  for (std::uint8_t o : frame)
    for (unsigned i = 0; i < 8; ++i) {
      const unsigned b = (o >> i) & 1;
      w.bit(b);
      ones = b ? ones + 1 : 0;
      // A zero goes in after five ones in a row, counted across octet boundaries, so the frame
      // can't imitate a flag. 0xFF after a zero goes out as 11111 0 111.
      if (ones == 5) {
        w.bit(0);
        ones = 0;
      }
    }
  w.raw(kFlag);
  w.finish();
  w.raw(kFlag);
  // Every speed-factor-th octet of the status frame carries line bits; the others are filler.
  const unsigned f = factor(), n = octets();
  std::size_t at = 0;
  while (at < w.out.size()) {
    IwfBlock b{};
    b[0] = static_cast<std::uint8_t>(n + 1);
    b[1] = kTypeStatus;
    for (unsigned i = 0; i < n; ++i) {
      // Six line octets fit in a block at every rate: with n = 24 and f = 4 they sit at i = 0, 4,
      // 8, 12, 16 and 20. Once the line bits run out, flags take the remaining places.
      if (i % f == 0)
        b[2 + i] = at < w.out.size() ? w.out[at++] : kFlag;
      else
        b[2 + i] = 0x88;
    }
    out_.push_back(b);
    ++status_blocks_sent;
  }
  queue_sync(2);
}

void NetFax::queue_tcf() {
  for (unsigned i = 0; i < kTcfBlocks; ++i) {
    // The payload stays all zero; that is the training signal.
    IwfBlock b{};
    b[0] = static_cast<std::uint8_t>(octets() + 1);
    b[1] = kTypeData;
    out_.push_back(b);
  }
  queue_sync(2);
}

void NetFax::queue_page() {
  const unsigned n = octets();
  for (std::size_t at = 0; at < page_to_send.size();) {
    IwfBlock b{};
    // The last block may be short, and its length octet says so: 50 octets at 24 per block go as
    // 24, 24 and 2. An empty page queues only the sync blocks.
    const unsigned k = static_cast<unsigned>(std::min<std::size_t>(n, page_to_send.size() - at));
    b[0] = static_cast<std::uint8_t>(k + 1);
    b[1] = kTypeData;
    std::copy_n(page_to_send.begin() + static_cast<std::ptrdiff_t>(at), k, b.begin() + 2);
    at += k;
    out_.push_back(b);
  }
  queue_sync(4);
  page_sent_ = true;
}

void NetFax::command(std::vector<std::uint8_t> frame) {
  // Saved before queue_frame() adds the FCS, so that a T4 repeat can pass it through queue_frame()
  // again without doubling it.
  last_command_ = frame;
  t4_ = kT4Blocks;
  queue_frame(std::move(frame));
}

void NetFax::on_frame(const Frame& f) {
  frames_received.push_back(f);
  // A damaged frame is recorded but leaves T4 running, so the last command is still repeated.
  if (!f.fcs_ok) return;
  // Cleared before the frame is handled, since command() below may start T4 again.
  t4_ = 0;
  repeats_ = 0;
  const std::uint8_t fcf = fcf_of(f.octets);
  const bool final = f.octets.size() > 1 && (f.octets[1] & 0x10);
  if (fcf == kDcn) {
    done = true;
    step_ = Step::kDone;
    return;
  }
  if (handset_calls_) {  // the remote receives
    if (fcf == kDcs && final) step_ = Step::kWaitTcf;
    if (fcf == kEop && final) {
      mcf_received = false;
      queue_frame(simple(kMcf));
      step_ = Step::kWaitFrames;
    }
    return;
  }
  // The remote sends.
  if (fcf == kDis && final && !cfr_sent_) {
    command(dcs(dcs_rate_));
    queue_tcf();
  } else if (fcf == kCfr) {
    cfr_sent_ = true;
    for (int i = 0; i < 3; ++i) {
      IwfBlock b{};
      b[0] = static_cast<std::uint8_t>(octets() + 1);
      b[1] = kTypeMsgRec;
      for (unsigned k = 0; k < octets(); ++k) b[2 + k] = kSync[k % 8];
      out_.push_back(b);
    }
    step_ = Step::kSendMsgRec;
  } else if (fcf == kMcf) {
    mcf_received = true;
    queue_frame(simple(kDcn));
    done = true;
    step_ = Step::kDone;
  }
}

void NetFax::on_line_octet(std::uint8_t o) {
  for (unsigned i = 0; i < 8; ++i) {
    const unsigned b = (o >> i) & 1;
    if (b) {
      // Seven ones are an abort or an idle line: everything up to the next flag is discarded.
      if (++ones_ >= 7) hunting_ = true, in_frame_ = false;
      if (hunting_) continue;
    } else {
      const unsigned ones = ones_;
      ones_ = 0;
      if (ones == 6) {  // a flag
        // The flag's leading zero and six ones have already been shifted in as data, so a frame of
        // whole octets stands at exactly seven bits here. Back-to-back flags deliver nothing
        // because in_frame_ is still false.
        if (in_frame_ && !hunting_ && bits_ == 7 && frame_.size() >= 3) on_frame({frame_, fcs_ok(frame_)});
        frame_.clear();
        in_frame_ = false;
        hunting_ = false;
        bits_ = octet_ = 0;
        continue;
      }
      // A zero after exactly five ones was stuffed by the sender and is dropped.
      if (hunting_ || ones == 5) continue;
    }
    octet_ = static_cast<std::uint8_t>(octet_ | (b << bits_));
    if (++bits_ == 8) {
      // Octets past 260 are dropped, which bounds the buffer if no closing flag comes.
      if (frame_.size() < 260) frame_.push_back(octet_);
      in_frame_ = true;
      bits_ = octet_ = 0;
    }
  }
}

void NetFax::uplink_block(const IwfBlock& tx) {
  const unsigned len = tx[0];
  const std::uint8_t type = tx[1] & 7;
  if (len == 0 || len > 49) {
    ++bad_uplink_blocks;
    return;
  }
  const unsigned n = len - 1;
  if (len == 1 && type == kTypeSync) ++idle_uplink_blocks;
  // The repetition count starts afresh with each run of status blocks.
  if (type != kTypeStatus) pair_index_ = 0;
  switch (type) {
    case kTypeStatus:
      for (unsigned i = 0; i + 1 < n; i += 2) {
        if (tx[2 + i] != 0x88) ++bad_uplink_blocks;
        // Payload is pairs of 0x88 and a line octet, each line octet being repeated over 4 *
        // factor() pairs. Only the first of each group is decoded: at factor 4, pairs 0, 16, 32
        // and so on, counted across blocks.
        if (pair_index_++ % (4 * factor()) == 0) on_line_octet(tx[3 + i]);
      }
      break;
    case kTypeMsgRec:  // the handset will send its page: the network is ready for it
      if (step_ != Step::kPageIn) step_ = Step::kWaitPage;
      // Answered only when nothing is queued, so that repeated requests don't pile up replies.
      if (out_.empty()) {
        IwfBlock b{};
        b[0] = static_cast<std::uint8_t>(octets() + 1);
        b[1] = kTypeMsgTra;
        for (unsigned k = 0; k < octets(); ++k) b[2 + k] = kSync[k % 8];
        out_.push_back(b);
      }
      break;
    case kTypeMsgTra:  // the handset is ready for the remote's page
      // Starts the countdown once; later blocks of this type don't restart it.
      if (step_ == Step::kSendMsgRec && wait_after_msgtra_ == 0) wait_after_msgtra_ = 20;
      break;
    case kTypeData:
      if (step_ == Step::kWaitTcf) {
        ++tcf_blocks_received;
        tcf_received.insert(tcf_received.end(), tx.begin() + 2, tx.begin() + 2 + n);
      } else if (step_ == Step::kWaitPage || step_ == Step::kPageIn) {
        step_ = Step::kPageIn;
        page_received.insert(page_received.end(), tx.begin() + 2, tx.begin() + 2 + n);
      }
      break;
    default:
      break;
  }
  // The handset's TCF ended: the remote accepts the training.
  if (type != kTypeData && step_ == Step::kWaitTcf && tcf_blocks_received > 0) {
    step_ = Step::kWaitFrames;
    queue_frame(simple(kCfr));
  }
  if (type != kTypeData && step_ == Step::kPageIn) step_ = Step::kWaitFrames;
  last_type_ = type;
}

// Yields one block per call. Scripted steps and T4 act only when the queue has drained, so their
// counts run in idle downlink blocks.
void NetFax::downlink_block(IwfBlock& rx) {
  if (presync_ > 0) {
    rx = IwfBlock{};
    rx[0] = 0x80;  // the synchronisation bit of the data path's start
    if (--presync_ == 0) {
      step_ = Step::kWaitFrames;
      // The DIS is only queued here; its first block leaves on the next call.
      if (handset_calls_) command(dis());
    }
    return;
  }
  if (step_ == Step::kSendMsgRec && wait_after_msgtra_ > 0 && out_.empty()) {
    // From 20, this sends 19 more blocks of kTypeMsgRec, then queues the page and EOP together.
    // Only the EOP is kept for T4, so a repeat doesn't resend the page.
    if (--wait_after_msgtra_ == 0) {
      queue_page();
      queue_frame(simple(kEop));
      last_command_ = simple(kEop);
      t4_ = kT4Blocks;
      step_ = Step::kWaitFrames;
    } else {
      IwfBlock b{};
      b[0] = static_cast<std::uint8_t>(octets() + 1);
      b[1] = kTypeMsgRec;
      for (unsigned k = 0; k < octets(); ++k) b[2 + k] = kSync[k % 8];
      out_.push_back(b);
    }
  } else if (step_ == Step::kSendMsgRec && out_.empty()) {
    IwfBlock b{};
    b[0] = static_cast<std::uint8_t>(octets() + 1);
    b[1] = kTypeMsgRec;
    for (unsigned k = 0; k < octets(); ++k) b[2 + k] = kSync[k % 8];
    out_.push_back(b);
  }
  // T4: a command without an answer goes again.
  if (t4_ > 0 && out_.empty() && --t4_ == 0 && repeats_ < 3 && !done) {
    ++repeats_;
    const bool dcs_again = fcf_of(last_command_) == kDcs;
    t4_ = kT4Blocks;
    queue_frame(last_command_);
    // A repeated DCS needs its training again, as the handset expects both.
    if (dcs_again) queue_tcf();
  }
  // Guarantees that front() below has a block.
  if (out_.empty()) queue_sync(1);
  rx = out_.front();
  out_.pop_front();
}

}  // namespace board
