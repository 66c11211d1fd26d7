// The network supervisor's SIM file parsers under the fuzz targets (see spn_sim_ef.h).
#include "spn_sim_ef.h"

#include <cstring>
#include <vector>

#include "spvneti.h"
#include "upvi.h"

namespace spn_sim_ef {

namespace {

// A GSM-decoded name ends within its field.
void check_text(const char* p_Text, std::size_t vp_Size) {
  if (std::memchr(p_Text, 0, vp_Size) == nullptr) __builtin_trap();
}

}  // namespace

void parse(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  std::vector<u8> file(data + 1, data + size);  // exactly the contents: any overrun is seen
  const u8* p = file.empty() ? nullptr : file.data();
  const u16 len = static_cast<u16>(file.size() > 0xFFFF ? 0xFFFF : file.size());
  switch (data[0] % 8) {
    case 0: {  // EF SPN
      t_spn_SpnInfo info = {};
      spn1_130DecodeSpnFile(p, len, &info);
      if (info.v_Coding != UPV_CODING_UCS2) check_text(info.a_SpName, sizeof info.a_SpName);
      if (info.v_DispCondition > 1 && info.v_DispCondition != 255) __builtin_trap();
      break;
    }
    case 1: {  // CPHS operator name, long or short
      char name[SPN_NAME_SIZE];
      spn1_131DecodeOperatorName(p, len, name);
      check_text(name, sizeof name);
      break;
    }
    case 2: {  // EF OPL record, then the choice among it
      t_spn_OplRecord r = {};
      if (spn1_132DecodeOplRecord(p, len, &r) && spn1_134MatchOpl(&r, 1, 0x62F2, 0x0070, 1, 20) > 20) __builtin_trap();
      break;
    }
    case 3: {  // EF PNN record
      t_spn_PnnName n = {};
      spn1_133DecodePnnRecord(p, len, &n);
      if (n.v_PnnNameAlphabet != 0x80) check_text(n.a_Text, sizeof n.a_Text);
      if (n.v_PnnNameAlphabet == 0x80 && static_cast<u8>(n.a_Text[1]) > (SPN_NAME_SIZE - 2) / 2) __builtin_trap();
      break;
    }
    case 4: {  // EF PLMNsel, EF FPLMN
      t_spn_PlmnEntry list[SPN_MAX_PLMNSEL] = {};
      const u8 n = spn1_135DecodePlmnSel(p, len, list, SPN_MAX_PLMNSEL);
      if (n > SPN_MAX_PLMNSEL || n > len / 3) __builtin_trap();
      spn1_136MarkForbidden(p, len, list, n);
      break;
    }
    case 5:  // the zone description file
      if (spn1_137DecodeZoneFile(p, len) > 4) __builtin_trap();
      break;
    case 6: {  // EF IMSI's octets, and the home-zone page's coordinates
      if (len >= 4) {
        u16 mcc = 0, mnc = 0;
        spn1_138HomePlmnOfImsi(p, &mcc, &mnc);
        if ((mcc & 0x00F0) != 0x00F0) __builtin_trap();
      }
      u32 x = 0, y = 0;
      if (spn1_140PageCoordinates(reinterpret_cast<const char*>(p), static_cast<u8>(len > 255 ? 255 : len), &x, &y) &&
          (len != 12 || x > 999999 || y > 999999))
        __builtin_trap();
      break;
    }
    default: {  // a network name value (coding octet, text)
      t_spn_PnnName n = {};
      spn1_151DecodeNitzNetworkName(p, len, &n);
      if (n.v_PnnNameAlphabet != 0x80) check_text(n.a_Text, sizeof n.a_Text);
      break;
    }
  }
}

}  // namespace spn_sim_ef
