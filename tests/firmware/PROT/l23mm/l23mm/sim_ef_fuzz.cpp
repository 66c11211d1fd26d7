// Fuzz target: SIM answers. The first octet picks the elementary file, the rest
// is the file's data of any length, held in a buffer of exactly that size: each
// parser reads only the octets present, never restarts the handset, and leaves
// MM's lists within their sizes and its values within their ranges (GMM's
// Kc-GPRS and LOCI-GPRS as the SIM mirror decodes them: whole or not at all). The
// answer is then handled as the SIM access process's message (its file index
// read within it), and the updates MM would write from what was taken keep
// the sizes of GSM 11.11 and agree with the SIM's copy they record. EF IMSI also as the
// access process takes it at start-up.
#include <cstdint>
#include <cstring>
#include <vector>

#include "accessi.h"
#include "din3def.h"
#include "error_probe.h"
#include "l23mm.h"
#include "smmi.h"

// GMM's GPRS files (LOCI-GPRS 36, Kc-GPRS 35) as the SIM mirror's read answer.
void gmm36_06TakeBinaryRead(const t_MsgHeader* pp_Msg, u8 vp_Error);
extern u8 v_gmm_CiphKeySeqGprs, v_gmm_GprsUpdateStatus, v_gmm_SapReq;

namespace {
// First octet 0xE0-0xEF: the rest is EF IMSI as the access process reads it (exactly that
// buffer): a valid IMSI keeps the card's octets and pads with 0xFF; a card without digits
// gets the test IMSI.
void AccImsi(const std::uint8_t* data, std::size_t size) {
  std::vector<u8> file(data, data + size);
  const u16 len = static_cast<u16>(size > 0xFFFF ? 0xFFFF : size);
  u8 value[8];
  std::memset(value, 0xA5, sizeof value);
  const bool ok = acc1_31ImsiValue(file.empty() ? nullptr : file.data(), len, value);
  if (!ok) {
    for (u8 v : value)
      if (v != 0xA5) __builtin_trap();
    return;
  }
  bool blank = true;
  for (std::size_t i = 1; i < size && i < 9; ++i)
    if (file[i] != 0x00 && file[i] != 0xFF) blank = false;
  const u8* src = blank ? a_acc_TestImsi : file.data();
  const u8 n = src[0] == 0xFF ? 8 : src[0];
  if (n < 3 || n > 8) __builtin_trap();
  for (u8 i = 0; i < 8; ++i)
    if (value[i] != (i < n ? src[1 + i] : 0xFF)) __builtin_trap();
}

// First octet 0xF0 and up: the rest is the answer's body after the file index (length
// octets, then the data), of any length.
void GprsFile(const std::uint8_t* data, std::size_t size) {
  const u8 index = (data[0] & 1) != 0 ? 36 : 35;
  std::vector<u8> msg(sizeof(t_MsgHeader) + size);
  auto* h = reinterpret_cast<t_MsgHeader*>(msg.data());
  h->v_Length = static_cast<u16>(msg.size() > 0xFFFF ? 0xFFFF : msg.size());
  msg[sizeof(t_MsgHeader)] = index;
  if (size > 1) std::memcpy(msg.data() + sizeof(t_MsgHeader) + 1, data + 1, size - 1);
  gmm36_06TakeBinaryRead(h, 0);
  if (v_gmm_CiphKeySeqGprs > 7 || v_gmm_GprsUpdateStatus > 2 || (v_gmm_SapReq & 0x03) != 0) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] >= 0xF0) {
    GprsFile(data, size);
    return 0;
  }
  if (data[0] >= 0xE0) {
    AccImsi(data + 1, size - 1);
    return 0;
  }
  std::vector<u8> file(data + 1, data + size);  // exactly the answer: any overrun is seen
  const u8* p = file.empty() ? nullptr : file.data();
  const u16 len = static_cast<u16>(file.size() > 0xFFFF ? 0xFFFF : file.size());
  switch (data[0] % 11) {
    case 0:
      mma3_14StLoci(p, len);
      break;
    case 1:
      mma3_10StKc(p, len);
      break;
    case 2:
      mma3_13StForbPlmn(p, len);
      break;
    case 3:
      mma3_20StBcchInfo(p, len);
      break;
    case 4:
      mma3_09StAccessCtrl(p, len);
      break;
    case 5:
      mma3_30StHplmn(p, len);
      break;
    case 6:
      mma3_17StActingHplmn(p, len);
      break;
    case 7:
      mma3_36MakePlmnListByPrefered(p, len);
      break;
    case 8:
      mma3_11StRunGsmAlgCnf(p, len);
      break;
    case 9: {
      // GMM's files as the SIM mirror takes them: whole or refused, values in range.
      t_smm_KcGprs kc;
      std::memset(&kc, 0xA5, sizeof kc);
      const bool whole = smm2_01DecodeKcGprs(p, len, &kc);
      if (whole != (len >= SMM_KC_GPRS_LEN)) __builtin_trap();
      if (whole && (kc.v_Cksn > 7 || std::memcmp(kc.a_Kc, p, 8) != 0)) __builtin_trap();
      if (!whole && kc.v_Cksn != 0xA5) __builtin_trap();
      break;
    }
    default: {
      t_smm_LociGprs loci;
      std::memset(&loci, 0xA5, sizeof loci);
      const bool whole = smm2_02DecodeLociGprs(p, len, &loci);
      if (whole != (len >= SMM_LOCI_GPRS_LEN)) __builtin_trap();
      if (whole && (loci.v_UpdateStatus > 3 || std::memcmp(loci.a_Rai, p + 7, 6) != 0)) __builtin_trap();
      if (!whole && loci.v_UpdateStatus != 0xA5) __builtin_trap();
      break;
    }
  }
  if (v_mma_ForbPlmnNb > MMA_FORB_PLMN_MAX) __builtin_trap();
  if (v_mma_NbOfElementsInPlmnList > MMA_PLMN_LIST_MAX) __builtin_trap();
  if (v_mma_NbOfPreferedPlmn > v_mma_NbOfElementsInPlmnList) __builtin_trap();
  if (v_mma_NbOfPreferedPlmn > MMA_PLMNSEL_MAX + 1) __builtin_trap();
  if (v_mma_CiphKeySeq > 7 || v_mma_UpdateStatus > 7 || v_mma_TimerHplmn > 80) __builtin_trap();
  // The answer as the message being handled: the index is its first octet.
  std::vector<u8> msg(sizeof(t_MsgHeader) + file.size());
  auto* h = reinterpret_cast<t_MsgHeader*>(msg.data());
  h->v_Length = static_cast<u16>(msg.size() > 0xFFFF ? 0xFFFF : msg.size());
  h->v_OperationType = MOBI_SAP_BINARY_READ_CNF;
  if (!file.empty()) std::memcpy(msg.data() + sizeof(t_MsgHeader), file.data(), file.size());
  p_mma_InFsmMsgPtr = h;
  if (mma3_07DataId() != (file.empty() ? 0 : file[0])) __builtin_trap();
  p_mma_InFsmMsgPtr = nullptr;
  // The updates of MM's files: GSM 11.11 sizes, and the SIM's copy then matches.
  struct {
    u8 index;
    u16 size;
  } const updates[] = {{51, MMA_EF_KC_LEN}, {54, MMA_EF_BCCH_LEN}, {56, MMA_EF_FPLMN_LEN}, {57, MMA_EF_LOCI_LEN}};
  for (const auto& u : updates) {
    mma6_09CreateBinaryUpdateReq(u.index);
    t_MsgHeader* out = p_mma_OutFsmMsgPtr;
    if (out == nullptr || out->v_Length != sizeof(t_MsgHeader) + MOBI_SAP_BINARY_UPDATE_REQ_BODY) __builtin_trap();
    const u8* b = reinterpret_cast<const u8*>(out) + sizeof(t_MsgHeader);
    if (b[0] != u.index || ((b[1] << 8) | b[2]) > u.size) __builtin_trap();
    RtkReleaseMemory(out);
    p_mma_OutFsmMsgPtr = nullptr;
  }
  if (!mma6_16KcOnSim() || !mma6_15BcchOnSim() || !mma6_14LociOnSim()) __builtin_trap();
  // The forbidden list fills up over runs: start again once it is full.
  if (v_mma_ForbPlmnNb == MMA_FORB_PLMN_MAX) v_mma_ForbPlmnNb = 0;
  return 0;
}
