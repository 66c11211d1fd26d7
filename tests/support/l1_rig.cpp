/*
 * Drives L1A by messages and reads back what it sent. The constructor sets up one cell, starts the
 * environment and discards the start's traffic; after that, stimuli go out through send_to_l1a
 * from a process's task or at interrupt level. Replies are read from the received log through
 * take(), which moves a per-process mark in seen_, and the destructor fails the test for L1A
 * messages beyond those marks.
 */
#include "l1_rig.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/board.h"
#include "din0init.h"
#include "dpw0sleep.h"
#include "rtkgener.h"

namespace l1_rig {

namespace {
constexpr std::uint8_t kL1a = 0, kL1s = 0x55, kEnv = 10;
const std::uint8_t kWatched[] = {kRr, kLapdm, kMac, kRlcUp, kRlcDown, kAdc};

void send_to_l1a(std::uint8_t from, std::uint16_t type, const std::vector<std::uint8_t>& body) {
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(static_cast<std::uint16_t>(sizeof(t_MsgHeader) + body.size())));
  // The assertion leaves only this helper: without a block nothing is sent, and the caller carries
  // on in a test already marked as failed.
  ASSERT_NE(m, nullptr) << "no kernel block for message " << type;
  // m + 1 is the first byte after the kernel header, where the body starts.
  if (!body.empty()) std::memcpy(m + 1, body.data(), body.size());
  Rtk05_2SendMsgToProcess(Rtk_Identity(0, from), Rtk_Identity(0, kL1a), type, m);
}
}  // namespace

Rig::Rig() {
  board::air_board().clear();
  board::AirCell cell;
  cell.arfcn = kArfcn;
  cell.bsic = 7;
  EXPECT_TRUE(board::air_board().add_cell(cell));
  send(0, kEnv, HARI_ENV_INIT_ON_REQ);
  settle_long();
  // What L1A sent during the start is part of the start, not of the scenario.
  for (std::uint8_t p : kWatched) (void)take(p);
}

Rig::~Rig() {
  for (std::uint8_t p : kWatched) {
    std::vector<power_rig::Received> left;
    auto all = received_by(p);
    for (std::size_t i = seen_[p]; i < all.size(); ++i)
      if (all[i].from == kL1a) left.push_back(all[i]);
    for (const auto& r : left)
      ADD_FAILURE() << "L1A sent primitive " << r.type << " to process " << int(p)
                    << " and the test never looked at it";
  }
  board::air_board().clear();
}

void Rig::frames(unsigned n) { run_for(static_cast<board::Cycles>(n) * board::kCyclesPerFrame); }

void Rig::primitive(std::uint8_t from, std::uint16_t type, std::vector<std::uint8_t> body,
                    test_support::SourceLine where) {
  call_in(
      from, [from, type, body] { send_to_l1a(from, type, body); }, where);
}

void Rig::from_l1s(std::uint16_t type, std::vector<std::uint8_t> body, test_support::SourceLine where) {
  // The message's own header fields after the kernel header (queue and identity) lead the body.
  at_interrupt([type, body] { send_to_l1a(kL1s, type, body); }, where);
}

std::vector<power_rig::Received> Rig::take(std::uint8_t process) {
  std::vector<power_rig::Received> out;
  auto all = received_by(process);
  for (std::size_t i = seen_[process]; i < all.size(); ++i)
    if (all[i].from == kL1a) out.push_back(all[i]);
  // The mark also passes messages from other senders, which are dropped here. With 5 logged and 2
  // already seen, entries 2 to 4 are examined and the mark becomes 5.
  seen_[process] = all.size();
  return out;
}

void layer1_every_frame() {
  dpw0_1SetSleepTime(0);
  v_dpw_FrameInterruptInSleep = 1;
}

std::vector<std::uint16_t> Rig::types_sent_to(std::uint8_t process) {
  std::vector<std::uint16_t> out;
  for (auto& r : take(process)) out.push_back(r.type);
  return out;
}

}  // namespace l1_rig
