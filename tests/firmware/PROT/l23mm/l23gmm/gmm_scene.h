// Scenes of GMM on its process rig: MM's identities, the SIM's GPRS records, cells and
// network frames (3GPP TS 24.008 9.4 messages wrapped as LLM_UNITDATA_IND).
#pragma once

#include "gmm_mm.h"
#include "hfd2blk.h"
#include "gmm_process_rig.h"

namespace gmm_scene {

using namespace gmm_proc;

// IMSI 310150123456789 (mobile identity, odd, type 1): home PLMN 310-150.
inline const V kImsi = {0x39, 0x01, 0x51, 0x10, 0x32, 0x54, 0x76, 0x98};
inline const V kHome = {0x13, 0x00, 0x51};
// A visited network 262-01, LAC 0x0101, RAC 5 and another area of it (RAC 6).
inline const V kRaiA = {0x62, 0xF2, 0x10, 0x01, 0x01, 0x05};
inline const V kRaiB = {0x62, 0xF2, 0x10, 0x01, 0x01, 0x06};
inline const V kPtmsi = {0xF4, 0x12, 0x34, 0x56, 0x78};

// The handset's bands in the set-up block's feature word (P-GSM 900 and DCS 1800), from
// which the MS radio access capability is built.
inline void SetBands() {
  u8* f = hee_SetupParam::s_hee_Features::ram();
  if (f != nullptr) f[2] = static_cast<u8>((f[2] & ~0xF8) | 0x20 | 0x80);
}

inline void SetMm() {
  SetBands();
  std::memcpy(a_mma_Imsi, kImsi.data(), kImsi.size());
  v_mma_ImsiLen = static_cast<u8>(kImsi.size());
  std::memset(a_mma_Tmsi, 0xFF, sizeof a_mma_Tmsi);
  std::memset(a_mma_LaiNotAllowed, 0xFF, sizeof a_mma_LaiNotAllowed);
  v_mma_ManualRegistration = 0;
  v_mma_ChkStkRefreshStart = 0;
  v_mma_AuthRejectSide = 0;
  v_mma_GprsServiceStarted = 0;
}

// MMGM_CELL_IND body.
inline V Cell(const V& rai, u16 cell, u8 newCell = 1, u8 nmo = 1, u8 t3212 = 0) {
  V b(rai);
  b.push_back(static_cast<u8>(cell >> 8));
  b.push_back(static_cast<u8>(cell));
  b.push_back(t3212);
  b.push_back(newCell);
  b.push_back(nmo);
  b.push_back(0);
  return b;
}

// LOCI-GPRS: P-TMSI, signature, routing area, update status.
inline V Loci(const V& ptmsi4, const V& rai, u8 status) {
  V d(ptmsi4);
  d.insert(d.end(), {0xAA, 0xBB, 0xCC});
  d.insert(d.end(), rai.begin(), rai.end());
  d.push_back(status);
  return d;
}

inline void ReadCnf(u8 index, const V& data) {
  V b{index, static_cast<u8>(data.size() >> 8), static_cast<u8>(data.size())};
  b.insert(b.end(), data.begin(), data.end());
  Send(PROCESS_SMM, MOBI_SMM_BINARY_READ_CNF, b);
}

// A downlink GMM (or SM) message from the network, ciphered or not.
inline void Net(const V& l3, u8 ciphered = 0) {
  const u8 offset = 3;
  auto* frame = static_cast<u8*>(RtkGetMemory(static_cast<u16>(offset + l3.size())));
  std::memset(frame, 0, offset);
  std::memcpy(frame + offset, l3.data(), l3.size());
  t_llm_UnitDataInd ind{};
  ind.v_TLLI = v_gmm_Tlli;
  ind.p_FramePtr = frame;
  ind.v_L3PDULgth = static_cast<u16>(l3.size());
  ind.v_PDUOffset = offset;
  ind.v_SAPI = LLM_SAPI_GMM;
  ind.v_Ciphering = ciphered != 0 ? 0 : 1;
  V b(sizeof ind);
  std::memcpy(b.data(), &ind, sizeof ind);
  Send(PROCESS_LLM, LLM_UNITDATA_IND, b);
}

// LLC management confirms the transmission of GMM's last frame of this type.
inline void Transmitted(u8 type) { gmm41_06StartGMMrequestTimer(0, GMM_PD, type, 0); }

// Null -> DeregSimReading -> DeregNoCellAvailable with the SIM's records (or read errors when
// `loci` is empty), then a cell of kRaiA: GMM attaches. Returns what GMM sent meanwhile.
inline std::vector<Out> ToAttach(u8 attachType, const V& loci, u8 nmo = 1) {
  SetMm();
  Send(PROCESS_MM, MMGM_ATTACH_REQ, {attachType, 255});
  if (loci.empty()) {
    Send(PROCESS_SAP, MOBI_SAP_BINARY_READ_ERR, {GMM_FILE_LOCI_GPRS});
    Send(PROCESS_SAP, MOBI_SAP_BINARY_READ_ERR, {GMM_FILE_KC_GPRS});
  } else {
    ReadCnf(GMM_FILE_LOCI_GPRS, loci);
    ReadCnf(GMM_FILE_KC_GPRS, {1, 2, 3, 4, 5, 6, 7, 8, 2});
  }
  Send(PROCESS_MM, MMGM_CELL_IND, Cell(kRaiA, 0x0042, 1, nmo));
  return Drain();
}

// ATTACH ACCEPT (24.008 9.4.2): result, periodic RA timer, radio priority, the RAI, then
// optional IEs.
inline V Accept(u8 result, const V& rai, const V& optional = {}) {
  V m{GMM_PD, GMM_ATTACH_ACCEPT, result, 0x49, 0x01};
  m.insert(m.end(), rai.begin(), rai.end());
  m.insert(m.end(), optional.begin(), optional.end());
  return m;
}

inline const V* FrameOfType(const std::vector<Out>& out, u8 type) {
  for (const Out& o : out)
    if (o.op == LLM_UNITDATA_REQ && o.l3.size() >= 2 && o.l3[1] == type) return &o.l3;
  return nullptr;
}
inline size_t CountFrames(const std::vector<Out>& out, u8 type) {
  size_t n = 0;
  for (const Out& o : out)
    if (o.op == LLM_UNITDATA_REQ && o.l3.size() >= 2 && o.l3[1] == type) ++n;
  return n;
}

// A reject whose cause ends the registration: SM released for that cause (MMSM_REL_IND
// relCause) and MM told (MMGM_LAU_REJ 2, cause).
inline void ExpectRegistrationEnded(const std::vector<Out>& out, u8 cause, u8 relCause) {
  const Out* rel = Find(out, MMSM_REL_IND);
  ASSERT_NE(rel, nullptr) << int(cause);
  EXPECT_EQ(rel->body, (V{relCause})) << int(cause);
  const Out* lau = Find(out, MMGM_LAU_REJ);
  ASSERT_NE(lau, nullptr);
  EXPECT_EQ(lau->body, (V{2, cause}));
}

}  // namespace gmm_scene
