// The handset's identities and capabilities for the air interface (IMEI,
// IMEISV, mobile station classmarks 1 to 3, GSM 04.08 10.5.1), its band and
// codec settings from the set-up block 0x0700, and the home-PLMN rules of
// GSM 03.22 for two- and three-digit MNCs.
#include <cstring>

#include "basictypes.h"
#include "hfd2blk.h"
#include "l23guf.h"
#include "version.h"

T_plmn_selected s_guf_HomePlmn = {{0xFF, 0xFF}, 0xFF};
T_plmn_selected s_guf_ActingHplmn = {{0xFF, 0xFF}, 0xFF};

namespace {

// First feature word of the set-up block (band and codec switches).
u32 Features() { return hee_SetupParam::s_hee_Features::get(); }
// Second feature word, behind the first at byte 16 of the record.
u32 Features1() {
  const u8* p = hee_SetupParam::whole::ram();
  if (p == nullptr) return 0;
  return (u32{p[16]} << 24) | (u32{p[17]} << 16) | (u32{p[18]} << 8) | p[19];
}
u8 Bit(u32 w, unsigned b) { return static_cast<u8>((w >> b) & 1); }

// The IMEI digits of the IMEI record: TAC, FAC and SNR in BCD, the first digit in the high
// half of each octet (as the production tools, AT+CGSN and *#06# read them), then the check
// digit octet. d[0] is digit 1; the air interface sends the check digit's place as 0 and
// IMEISV takes the 14 digits alone.
void ImeiDigits(u8 (&d)[16]) {
  std::memset(d, 0, sizeof d);
  const u8* p = hee_ImeiParam::whole::ram();
  if (p == nullptr) return;
  p += sizeof(t_hee_SectionHeader);
  for (int k = 0; k < 7; ++k) {
    d[2 * k] = p[k] >> 4;
    d[2 * k + 1] = p[k] & 0x0F;
  }
  d[14] = p[7] & 0x0F;
}

// Most significant bit first into a zeroed buffer.
struct BitWriter {
  u8* p;
  unsigned size;
  unsigned pos = 0;
  void put(u32 v, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      if (pos / 8 >= size) return;
      if ((v >> i) & 1) p[pos / 8] |= static_cast<u8>(0x80 >> (pos % 8));
      ++pos;
    }
  }
};

bool NoPlmn(const T_plmn_selected* p) { return p->mcc[0] == 0xFF || p->mcc[1] == 0xFF || p->mnc == 0xFF; }

}  // namespace

// Not camped yet: no band in use, and the band indicator of a cell that sent
// none (512-810 read as DCS 1800).
u8 v_rrm_FreqBandInUse = 0;
u8 v_rrm_BandIndicator = 0;

u8 guf5_7ReadBandCapability() {
  const u32 f = Features();
  return static_cast<u8>(Bit(f, 15) * GUF_BAND_DCS | Bit(f, 13) * GUF_BAND_GSM900 | Bit(f, 14) * GUF_BAND_EGSM |
                         Bit(f, 11) * GUF_BAND_PCS | Bit(f, 12) * GUF_BAND_850);
}
u8 guf5_8GetEfrState() { return Bit(Features(), 1); }
u8 guf5_9GetHrState() { return Bit(Features(), 25); }
u8 guf5_10GetHrPriority() { return Bit(Features(), 26); }
u8 guf5_12GetAmrState() { return Bit(Features1(), 20); }
u8 guf5_11GetPlmnSlowDisplay() { return Bit(Features1(), 13); }

u32 guf5_21ReadCodecPriorities() {
  // A record that the store has not loaded (no signature) holds no settings.
  const u8* p = hee_SetupParam::whole::ram();
  if (p == nullptr || ((u32{p[4]} << 24) | (u32{p[5]} << 16) | (u32{p[6]} << 8) | p[7]) != HEE_SIGNATURE)
    return 0x00090909;
  return (u32{p[24]} << 24) | (u32{p[25]} << 16) | (u32{p[26]} << 8) | p[27];
}

u8 guf5_10GetCurrentFreqBand() {
  switch (v_rrm_FreqBandInUse) {
    case 2:
      return 1;
    case 4:
      return 2;
    case 8:
      return 3;
    default:
      return 0;
  }
}

void guf5_1ReadImei(u8* pp_Out, u8 vp_Type) {
  if (pp_Out == nullptr) return;
  u8 d[16];
  ImeiDigits(d);  // d[0] = digit 1
  if (vp_Type == 3) {
    const u8 sv = static_cast<u8>(v_hm_FtaSoftwareVersion);
    pp_Out[0] = 9;
    pp_Out[1] = static_cast<u8>(d[0] << 4 | 0x03);
    for (int k = 0; k < 6; ++k) pp_Out[2 + k] = static_cast<u8>(d[2 * k + 2] << 4 | d[2 * k + 1]);
    pp_Out[8] = static_cast<u8>((sv >> 4) << 4 | d[13]);
    pp_Out[9] = static_cast<u8>(0xF0 | (sv & 0x0F));
    return;
  }
  pp_Out[0] = 8;
  pp_Out[1] = static_cast<u8>(d[0] << 4 | 0x0A);
  for (int k = 0; k < 7; ++k) {
    const u8 hi = k == 6 ? 0 : d[2 * k + 2];  // digit 15 is sent as 0
    pp_Out[2 + k] = static_cast<u8>(hi << 4 | d[2 * k + 1]);
  }
}

void guf5_2ReadClassmark1(u8* pp_Out, u8 vp_Band) {
  if (pp_Out == nullptr) return;
  pp_Out[0] = (vp_Band == 4 || vp_Band == 8) ? 0x30 : 0x33;
}

// A5/2 is never declared: the handset does not run it (GSM 03.20 withdrew it).
void guf5_3ReadClassmark2(u8* pp_Out, u8 vp_Band) {
  if (pp_Out == nullptr) return;
  const bool high = vp_Band == 4 || vp_Band == 8;
  pp_Out[0] = 3;
  pp_Out[1] = static_cast<u8>(0x30 | (high ? 0 : 3));
  const bool fc = (guf5_7ReadBandCapability() & GUF_BAND_EGSM) != 0 && (vp_Band == 1 || vp_Band == 2);
  pp_Out[2] = static_cast<u8>(0x58 | (fc ? 1 : 0));
  pp_Out[3] = 0x80;
}

void guf5_6ReadClassmark3(u8* pp_Out) {
  if (pp_Out == nullptr) return;
  std::memset(pp_Out, 0, 14);
  const u8 cap = guf5_7ReadBandCapability();
  const bool dcs_sup = cap & GUF_BAND_DCS, pcs_sup = cap & GUF_BAND_PCS;
  bool dcs = false, pcs = false;
  if (dcs_sup && !pcs_sup) {
    dcs = true;
  } else if (dcs_sup && pcs_sup) {
    dcs = v_rrm_BandIndicator == 0 && v_rrm_FreqBandInUse != 8;
    pcs = !dcs;
  } else if (pcs_sup) {
    pcs = true;
  }
  const bool egsm = cap & GUF_BAND_EGSM, pgsm = !egsm && (cap & GUF_BAND_GSM900);
  const bool g900 = egsm || pgsm;
  BitWriter w{pp_Out + 2, 12};
  w.put(0, 1);                                            // spare
  w.put(dcs ? 1 : 0, 1), w.put(egsm, 1), w.put(pgsm, 1);  // multiband supported
  w.put(0, 4);                                            // A5/7, A5/6, A5/5, A5/4 not available
  if (dcs && g900) {
    w.put(1, 4), w.put(4, 4);  // radio capability 2 (DCS class 1), 1 (GSM class 4)
  } else if (dcs) {
    w.put(0, 4), w.put(1, 4);
  } else if (g900) {
    w.put(0, 4), w.put(4, 4);
  }
  w.put(0, 1);                   // R support absent
  w.put(0, 1);                   // HSCSD multislot capability absent
  w.put(Bit(Features(), 7), 1);  // UCS2 treatment
  w.put(0, 1);                   // extended measurement capability
  w.put(0, 5);                   // MS measurement, positioning, EDGE multislot, EDGE structure, GSM 400 absent
  if (cap & GUF_BAND_850) {
    w.put(1, 1), w.put(4, 4);
  } else {
    w.put(0, 1);
  }
  if (pcs) {
    w.put(1, 1), w.put(1, 4);
  } else {
    w.put(0, 1);
  }
  pp_Out[0] = 0x20;
  pp_Out[1] = static_cast<u8>((w.pos + 7) / 8);
}

void guf5_19SetActingHplmn(const T_plmn_selected* pp_ActingHplmn) {
  if (pp_ActingHplmn == nullptr) {
    s_guf_ActingHplmn = {{0xFF, 0xFF}, 0xFF};
    return;
  }
  s_guf_ActingHplmn = *pp_ActingHplmn;
}

void guf5_5StHomePlmn(const u8* pp_In_Imsi, T_plmn_selected* pp_Out_HomePlmn) {
  T_plmn_selected h;
  if (!NoPlmn(&s_guf_ActingHplmn)) {
    h = s_guf_ActingHplmn;
  } else if (pp_In_Imsi != nullptr && pp_In_Imsi[0] >= 4) {
    // Mobile identity: length, digit 1 high | type, then two digits per octet, low first.
    const u8 d1 = pp_In_Imsi[1] >> 4, d2 = pp_In_Imsi[2] & 0x0F, d3 = pp_In_Imsi[2] >> 4;
    const u8 d4 = pp_In_Imsi[3] & 0x0F, d5 = pp_In_Imsi[3] >> 4, d6 = pp_In_Imsi[4] & 0x0F;
    h.mcc[0] = static_cast<u8>(d2 << 4 | d1);
    h.mcc[1] = static_cast<u8>(d6 << 4 | d3);
    h.mnc = static_cast<u8>(d5 << 4 | d4);
  } else {
    h = {{0xFF, 0xFF}, 0xFF};
  }
  s_guf_HomePlmn = h;
  if (pp_Out_HomePlmn != nullptr) *pp_Out_HomePlmn = h;
}

bool guf5_20IsSamePlmn(const T_plmn_selected* n, const T_plmn_selected* p) {
  if (n == nullptr || p == nullptr) return false;
  if (n->mcc[0] != p->mcc[0] || (n->mcc[1] & 0x0F) != (p->mcc[1] & 0x0F)) return false;
  const u8 n3 = n->mcc[1] >> 4, p3 = p->mcc[1] >> 4;
  if (n3 != 0x0F) return n3 == p3 && n->mnc == p->mnc;
  const unsigned mcc = (n->mcc[0] & 0x0F) * 100u + (n->mcc[0] >> 4) * 10u + (n->mcc[1] & 0x0F);
  // North America: a two-digit MNC on the air stands for the three-digit one
  // ending in 0 (and for itself).
  if (mcc >= 310 && mcc <= 316 && p3 != 0 && p3 != 0x0F) return false;
  return n->mnc == p->mnc;
}

bool guf5_13CmpPlmn(const T_plmn_selected* n, const T_plmn_selected* p, const T_plmn_selected*) {
  if (n == nullptr || p == nullptr) return false;
  if (std::memcmp(n, p, sizeof *n) == 0) return true;
  return guf5_20IsSamePlmn(n, p);
}

bool guf5_4HomePlmn(const T_plmn_selected* pp_BCCH_Plmn) {
  if (pp_BCCH_Plmn == nullptr || NoPlmn(&s_guf_HomePlmn)) return false;
  return guf5_13CmpPlmn(pp_BCCH_Plmn, &s_guf_HomePlmn, nullptr);
}
