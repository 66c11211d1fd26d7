// Network supervisor: the home-zone indication. For subscribers of one home network
// the SIM holds up to four zones (a home zone tariff area or a city zone) in 7F43: the
// zone description file and, per zone, a cache of known cells. A cell broadcast
// page (message 221) carries the serving cell's coordinates; the handset is inside a
// zone when the cell lies within its circle, and the caches follow.
#include <cstring>

#include "accessi.h"
#include "rtkconf.h"
#include "spn_priv.h"
#include "upvsap.h"

// Keeps a list of active zones decoded from a SIM file and works out which one the serving cell is
// in. Start-up runs as a chain of SIM answers: zone file, then cache records one at a time, then a
// first indicator taken from known cells, the broadcast filter and the registration indication.
// Later each matching page supplies coordinates, and the zones are walked again, pausing at each
// SIM write and resuming on its answer. File-level cursors carry the position between answers, so
// a walk must start by resetting its cursor.
u8 a_spn_ActivatedZoneList[SPN_NB_ZONES] = {255, 255, 255, 255};
t_spn_LineZonalLabel s_spn_LineZonalLabel[SPN_NB_ZONES] = {};
t_spn_SimHomeZoneCoordinates s_spn_SimHomeZoneCoordinates[SPN_NB_ZONES] = {};
t_spn_CachexSimInfos s_spn_CachexSimInfos[SPN_NB_ZONES] = {};
t_spn_DynamicCache a_spn_DynamicCache[SPN_DYNAMIC_CACHE] = {};
u8 v_spn_Line1ZonalIndicator = 255, v_spn_Line2ZonalIndicator = 255;

// 255 means not yet determined; 0 counts as set and means outside the zones.
bool spn_Line1ZonalIndicatorSet() { return v_spn_Line1ZonalIndicator < 255; }
u32 v_spn_Xcoordinate = 0, v_spn_Ycoordinate = 0;

// The home network whose cards carry zones: 262/07.
extern const u16 v_spn_ZonePlmnMcc = 0x62F2, v_spn_ZonePlmnMnc = 0x0070;

namespace {

constexpr u8 k_ZoneFileHeader = 16, k_ZoneRecord = 26, k_ZoneLabel = 12;
constexpr u8 k_TypeHome = 1, k_TypeCity = 3;
constexpr u8 k_FreeZone = 255;
constexpr u32 k_MaxDistance = 10000;
// The page listened for: serial number, message identifier 221, coding scheme, page.
constexpr u16 k_PageSerial = 0x0010, k_PageId = 0x00DD;
constexpr u8 k_PageDcs = 0x00, k_PageNumber = 0x11;
// Indexed by zone number minus one, so zone 2 uses cache 65.
const u8 a_spn_HomeZoneNbTransform[SPN_NB_ZONES] = {64, 65, 66, 67};

// The record cursor holds the 1-based number of the record last asked for, and 0 before a zone's
// first request.
u8 v_spn_ReadZone = 0, v_spn_ReadRecord = 0;  // cache reading: position in the zone list, record
u8 v_spn_UpdateZone = 0;                      // page handling: position in the zone list
u8 v_spn_UpdateRecord = 0;
// Holds the octets being written until the SIM confirms them; only then are they copied to the
// cache in memory.
u8 a_spn_UpdateData[4] = {};

// A list entry packs the zone number in the high nibble and the type in the low one. The number,
// not the list position, selects the coordinates, label and cache: high nibble 3 leads to index 2
// wherever the entry stands.
u8 ZoneOf(u8 vp_Entry) { return static_cast<u8>(vp_Entry >> 4); }  // 1-4
u8 TypeOf(u8 vp_Entry) { return vp_Entry & 0x0F; }
u8 CacheIndex(u8 vp_Entry) { return a_spn_HomeZoneNbTransform[(ZoneOf(vp_Entry) - 1) & 0x03]; }
t_spn_CachexSimInfos& Cache(u8 vp_Entry) { return s_spn_CachexSimInfos[(ZoneOf(vp_Entry) - 1) & 0x03]; }

// The list is filled from the front without gaps, so the first end mark gives the count.
u8 NbZones() {
  u8 n = 0;
  while (n < SPN_NB_ZONES && a_spn_ActivatedZoneList[n] != SPN_ZONE_LIST_END) ++n;
  return n;
}

bool Roaming() { return s_spn_Status.v_RoamingValue != 0; }

// The serving cell's position in a home zone's cache (1-based, 0 absent).
u8 CachePosition(u8 vp_Entry) {
  const t_spn_CachexSimInfos& c = Cache(vp_Entry);
  // Same octet order as a cache record, high octets first: area 0x1234 with cell 0x0056 is
  // compared as 12 34 00 56.
  const u8 cell[4] = {static_cast<u8>(v_spn_LacIdentity >> 8), static_cast<u8>(v_spn_LacIdentity),
                      static_cast<u8>(v_spn_CellIdentity >> 8), static_cast<u8>(v_spn_CellIdentity)};
  // Bounded by the array size as well, since the record count may be larger than what is held in
  // memory.
  for (u8 r = 0; r < c.v_NumberOfRecord && r < SPN_CACHE_RECORDS; ++r)
    if (std::memcmp(c.s_RecordData[r], cell, 4) == 0) return static_cast<u8>(r + 1);
  return 0;
}

// Finds the slot tying the serving cell to this zone (1-4), or -1. The same cell may have a slot
// for more than one city zone.
int DynamicSlot(u8 vp_Zone) {
  for (u8 i = 0; i < SPN_DYNAMIC_CACHE; ++i)
    if (a_spn_DynamicCache[i].v_ZoneNb == vp_Zone && a_spn_DynamicCache[i].v_LacIdentity == v_spn_LacIdentity &&
        a_spn_DynamicCache[i].v_CellIdentity == v_spn_CellIdentity)
      return i;
  return -1;
}

// The zone number 255 marks the slot as free; it can't match a real zone.
void FreeSlot(t_spn_DynamicCache* pp_Slot) { *pp_Slot = {0xFFFF, 0xFFFF, k_FreeZone}; }

void AskCacheRecordOrFinish();

// After the zone file and the caches: the indicator, the page asked for, the indication.
void FinishZonalInit() {
  // Home zones from their caches, city zones from the cells found inside them; 0 outside.
  v_spn_Line1ZonalIndicator = 0;
  // With no zones, while roaming or without full service, the indicator stays 0 and the caches are
  // not consulted.
  if (NbZones() != 0 && !Roaming() && v_spn_CurrRegState == SPN_STATE_FULL_SERVICE)
    v_spn_Line1ZonalIndicator = spn2_121GetLine1ZonalIndicator();
  spn2_AskHomeZoneBroadcast();
  s_spn_Status.v_ZonalInitPassed = 1;
  spn1_108SendRegistrationInd();
}

// The next cache record of the home zones, zone after zone.
void AskCacheRecordOrFinish() {
  // Called again after each record answer. It returns with a read pending, or runs on to the end
  // and finishes the initialisation.
  const u8 n = NbZones();
  while (v_spn_ReadZone < n) {
    const u8 entry = a_spn_ActivatedZoneList[v_spn_ReadZone];
    t_spn_CachexSimInfos& c = Cache(entry);
    if (TypeOf(entry) == SPN_ZONE_HOME && v_spn_ReadRecord < c.v_NumberOfRecord) {
      // Advanced before the request, so the answer is stored at this number minus one.
      ++v_spn_ReadRecord;
      if (upv1_17SimAllowedRecordReadReq(PROCESS_SPN, CacheIndex(entry), v_spn_ReadRecord)) return;
      c.v_NumberOfRecord = 0;  // a cache that cannot be read holds nothing
    }
    ++v_spn_ReadZone;
    v_spn_ReadRecord = 0;
  }
  // Marks the reading as finished: the answer handlers compare this cursor with SPN_NB_ZONES to
  // choose between waiting on and going idle.
  v_spn_ReadZone = SPN_NB_ZONES;
  FinishZonalInit();
}

t_RtkState ZoneFileReadCnf(t_RtkObject* o) {
  u16 len = 0;
  const u8* d = spn0_ReadData(spn0_Msg(o), false, &len);
  spn0_EndOfInit(SPN_INIT_ZONAL);
  // Absent data gives an empty list, so the next step finishes at once with indicator 0.
  spn1_137DecodeZoneFile(d, len);
  v_spn_ReadZone = 0;
  v_spn_ReadRecord = 0;
  AskCacheRecordOrFinish();
  return v_spn_ReadZone < SPN_NB_ZONES ? nullptr : a_spn_Idle;
}

t_RtkState ZoneFileReadErr(t_RtkObject* o) {
  spn0_InitSimError(SPN_INIT_ZONAL, spn0_Msg(o));
  // The zonal step counts as passed even though the file could not be read; no page is asked for
  // on this path.
  s_spn_Status.v_ZonalInitPassed = 1;
  return a_spn_Idle;
}

t_RtkState CacheRecordReadCnf(t_RtkObject* o) {
  u16 len = 0;
  const u8* d = spn0_ReadData(spn0_Msg(o), true, &len);
  if (v_spn_ReadZone < NbZones() && v_spn_ReadRecord >= 1 && v_spn_ReadRecord <= SPN_CACHE_RECORDS) {
    u8* rec = Cache(a_spn_ActivatedZoneList[v_spn_ReadZone]).s_RecordData[v_spn_ReadRecord - 1];
    // Filled with 0xFF first, so that an absent or short answer leaves a free record and not old
    // contents.
    std::memset(rec, 0xFF, 4);
    if (d != nullptr && len >= 4) std::memcpy(rec, d, 4);
  }
  AskCacheRecordOrFinish();
  return v_spn_ReadZone < SPN_NB_ZONES ? nullptr : a_spn_Idle;
}

t_RtkState CacheRecordReadErr(t_RtkObject* o) {
  spn0_ForwardSimError(spn0_Msg(o));
  // One failed record drops the whole zone's cache. With a count of 0, later pages add no cell to
  // it either.
  if (v_spn_ReadZone < NbZones()) Cache(a_spn_ActivatedZoneList[v_spn_ReadZone]).v_NumberOfRecord = 0;
  ++v_spn_ReadZone;
  v_spn_ReadRecord = 0;
  AskCacheRecordOrFinish();
  return v_spn_ReadZone < SPN_NB_ZONES ? nullptr : a_spn_Idle;
}

// spn1_117MobileInHomeZone.
bool Inside(u8 vp_Entry) {
  if (s_spn_Status.v_OutOfAllZones) return false;
  const t_spn_SimHomeZoneCoordinates& z = s_spn_SimHomeZoneCoordinates[(ZoneOf(vp_Entry) - 1) & 0x03];
  // The coordinates are unsigned, so the smaller is taken from the larger to avoid wrapping.
  const u32 dx =
      v_spn_Xcoordinate > z.v_Xcoordinate ? v_spn_Xcoordinate - z.v_Xcoordinate : z.v_Xcoordinate - v_spn_Xcoordinate;
  const u32 dy =
      v_spn_Ycoordinate > z.v_Ycoordinate ? v_spn_Ycoordinate - z.v_Ycoordinate : z.v_Ycoordinate - v_spn_Ycoordinate;
  // This limit applies on each axis whatever the stored radius, so a cell 10001 away on one axis
  // is outside.
  if (dx > k_MaxDistance || dy > k_MaxDistance) return false;
  // The file holds the radius already squared, so no root is needed: offsets of 3000 and 4000 give
  // 25,000,000, inside if the stored value is at least that.
  return static_cast<u64>(dx) * dx + static_cast<u64>(dy) * dy <= z.v_RaduisSquare;
}

// The zones after the page, one after the other (home-zone caches are written on the SIM);
// true while a write is under way.
bool UpdateNextZone() {
  const u8 n = NbZones();
  while (v_spn_UpdateZone < n) {
    // The cursor moves on before any write, so the walk resumes with the next zone; the
    // confirmation handler steps back by one to find the zone written.
    const u8 entry = a_spn_ActivatedZoneList[v_spn_UpdateZone++];
    const bool inside = Inside(entry);
    // The first home zone found is kept, while a city zone gives way to any later match. City zone
    // 1 and home zone 2 together yield zone 2.
    if (inside && (v_spn_Line1ZonalIndicator == 0 || TypeOf(v_spn_Line1ZonalIndicator) == SPN_ZONE_CITY))
      v_spn_Line1ZonalIndicator = entry;  // a home zone stays ahead of a city zone
    if (TypeOf(entry) == SPN_ZONE_CITY) {
      const int at = DynamicSlot(ZoneOf(entry));
      if (!inside && at >= 0) FreeSlot(&a_spn_DynamicCache[at]);
      if (inside && at < 0) {
        // If no slot is free, slot 0 is replaced.
        u8 slot = 0;
        for (u8 i = 0; i < SPN_DYNAMIC_CACHE; ++i)
          if (a_spn_DynamicCache[i].v_ZoneNb == k_FreeZone) {
            slot = i;
            break;
          }
        a_spn_DynamicCache[slot] = {v_spn_LacIdentity, v_spn_CellIdentity, ZoneOf(entry)};
      }
      // City zones live only in memory, so no SIM write follows.
      continue;
    }
    t_spn_CachexSimInfos& c = Cache(entry);
    const u8 pos = CachePosition(entry);
    // The cell is cached but now lies outside: its record is overwritten with 0xFF and becomes
    // free.
    if (!inside && pos != 0) {
      v_spn_UpdateRecord = pos;
      std::memset(a_spn_UpdateData, 0xFF, sizeof a_spn_UpdateData);
    } else if (inside && pos == 0 && c.v_NumberOfRecord != 0) {
      // The first free record is taken; when the cache is full, record 1 is overwritten.
      v_spn_UpdateRecord = 1;
      for (u8 r = 0; r < c.v_NumberOfRecord && r < SPN_CACHE_RECORDS; ++r)
        if (c.s_RecordData[r][0] == 0xFF && c.s_RecordData[r][1] == 0xFF && c.s_RecordData[r][2] == 0xFF &&
            c.s_RecordData[r][3] == 0xFF) {
          v_spn_UpdateRecord = static_cast<u8>(r + 1);
          break;
        }
      const u8 cell[4] = {static_cast<u8>(v_spn_LacIdentity >> 8), static_cast<u8>(v_spn_LacIdentity),
                          static_cast<u8>(v_spn_CellIdentity >> 8), static_cast<u8>(v_spn_CellIdentity)};
      std::memcpy(a_spn_UpdateData, cell, 4);
    } else {
      continue;
    }
    // If the request is refused, the cache in memory stays unchanged and the loop goes on to the
    // next zone.
    if (upv1_18SimAllowedRecordUpdReq(PROCESS_SPN, CacheIndex(entry), v_spn_UpdateRecord, 4, a_spn_UpdateData,
                                      c.v_LengthOfRecord))
      return true;
  }
  return false;
}

// The registration indication goes out only after the last write has been answered, so one page
// leads to one indication from here.
t_RtkState ContinueUpdates() {
  if (UpdateNextZone()) return a_spn_UpdateCacheSimFile;
  spn1_108SendRegistrationInd();
  return a_spn_Idle;
}

t_RtkState RecordUpdateCnf(t_RtkObject*) {
  const u8 entry = a_spn_ActivatedZoneList[(v_spn_UpdateZone - 1) & 0x03];
  if (v_spn_UpdateRecord >= 1 && v_spn_UpdateRecord <= SPN_CACHE_RECORDS)
    std::memcpy(Cache(entry).s_RecordData[v_spn_UpdateRecord - 1], a_spn_UpdateData, 4);
  return ContinueUpdates();
}

t_RtkState RecordUpdateErr(t_RtkObject* o) {
  // The cached copy is left as it was, and the remaining zones are still handled.
  spn0_ForwardSimError(spn0_Msg(o));
  return ContinueUpdates();
}

}  // namespace

// Clears record contents but leaves the record counts and lengths alone.
void spn2_0ResetZones() {
  std::memset(a_spn_ActivatedZoneList, SPN_ZONE_LIST_END, sizeof a_spn_ActivatedZoneList);
  for (auto& l : s_spn_LineZonalLabel) l = {{}, SPN_NO_ALPHABET};
  for (auto& z : s_spn_SimHomeZoneCoordinates) z = {};
  for (auto& c : s_spn_CachexSimInfos) std::memset(c.s_RecordData, 0xFF, sizeof c.s_RecordData);
  for (auto& s : a_spn_DynamicCache) FreeSlot(&s);
  v_spn_Line1ZonalIndicator = v_spn_Line2ZonalIndicator = 255;
  s_spn_Status.v_ZonalInitPassed = 0;
  s_spn_Status.v_OutOfAllZones = 0;
}

bool spn2_ZonesActive() { return a_spn_ActivatedZoneList[0] != SPN_ZONE_LIST_END; }

u8 spn1_137DecodeZoneFile(const u8* pp_Data, u16 vp_Length) {
  std::memset(a_spn_ActivatedZoneList, SPN_ZONE_LIST_END, sizeof a_spn_ActivatedZoneList);
  u8 n = 0;
  for (u8 z = 0; z < SPN_NB_ZONES; ++z) {
    // Records start at octets 16, 42, 68 and 94, so all four zones need 120 octets; a shorter file
    // yields the zones that fit.
    const u16 at = static_cast<u16>(k_ZoneFileHeader + z * k_ZoneRecord);
    if (pp_Data == nullptr || at + k_ZoneRecord > vp_Length) break;  // only whole records
    const u8* r = pp_Data + at;
    const u8 type = r[13];
    if (type != k_TypeHome && type != k_TypeCity) continue;
    const u8 zone = static_cast<u8>(z + 1);
    // Unused zones are skipped in the list but keep their number: if only zone 3 is in use, it is
    // list entry 0 while its data stays at index 2.
    a_spn_ActivatedZoneList[n++] = static_cast<u8>((zone << 4) | (type == k_TypeHome ? SPN_ZONE_HOME : SPN_ZONE_CITY));
    auto word = [r](u8 i) { return static_cast<u32>((r[i] << 24) | (r[i + 1] << 16) | (r[i + 2] << 8) | r[i + 3]); };
    // Octets 1-4 are X, 5-8 Y and 9-12 the squared radius, high octet first.
    s_spn_SimHomeZoneCoordinates[z] = {word(1), word(5), word(9)};
    t_spn_LineZonalLabel& l = s_spn_LineZonalLabel[z];
    std::memset(l.a_Line1ZonalLabel, 0, sizeof l.a_Line1ZonalLabel);
    const u8* label = r + 14;
    u8 coding = upv0_7DecodGsmCoding(label);
    if (coding == UPV_CODING_UCS2) {
      // The first label octet is the coding, which leaves 11 octets of text.
      upv5_3Ucs2RecStrToUcs2AppiStr(reinterpret_cast<u8*>(l.a_Line1ZonalLabel), label + 1, SPN_ZONE_LABEL_SIZE,
                                    k_ZoneLabel - 1, label[0]);
    } else {
      coding =
          upv0_8DecodGsmFormat(label, k_ZoneLabel, reinterpret_cast<u8*>(l.a_Line1ZonalLabel), SPN_ZONE_LABEL_SIZE);
    }
    l.v_Line1Alphabet = coding;
  }
  return n;
}

// spn1_121GetLine1ZonalIndicator.
u8 spn2_121GetLine1ZonalIndicator() {
  const u8 n = NbZones();
  for (u8 i = 0; i < n; ++i)
    if (TypeOf(a_spn_ActivatedZoneList[i]) == SPN_ZONE_HOME && CachePosition(a_spn_ActivatedZoneList[i]) != 0)
      return a_spn_ActivatedZoneList[i];
  for (u8 i = 0; i < n; ++i)
    if (TypeOf(a_spn_ActivatedZoneList[i]) == SPN_ZONE_CITY && DynamicSlot(ZoneOf(a_spn_ActivatedZoneList[i])) >= 0)
      return a_spn_ActivatedZoneList[i];
  return 0;
}

void spn2_AskHomeZoneBroadcast() {
  const u8 b[8] = {
      k_PageSerial >> 8, k_PageSerial & 0xFF, k_PageId >> 8, k_PageId & 0xFF, k_PageDcs, k_PageNumber, 0, 0};
  spn0_SendAppi(PROCESS_ACC, 0, SPV_NET_LISTEN_FILTER_REQ, b, sizeof b);
}

// The zonal-indication initialisation (init id 39).
t_RtkState spn2_38StartInitZonalReq(t_RtkObject* o) {
  // The zone file is read only for the matching home network, when readable and when the request
  // is accepted; otherwise the step ends here without zones.
  spn0_StoreInit(o);
  v_spn_Line1ZonalIndicator = v_spn_Line2ZonalIndicator = 255;
  for (auto& l : s_spn_LineZonalLabel) l = {{}, SPN_NO_ALPHABET};
  std::memset(a_spn_ActivatedZoneList, SPN_ZONE_LIST_END, sizeof a_spn_ActivatedZoneList);
  u16 mcc = 0, mnc = 0;
  spn0_DefaultPlmn(&mcc, &mnc);
  if (mcc == v_spn_ZonePlmnMcc && mnc == v_spn_ZonePlmnMnc && spn0_Readable(SPN_FILE_ZONES) &&
      upv1_15SimAllowedBinaryReadReq(PROCESS_SPN, SPN_FILE_ZONES))
    return a_spn_HzInitSimWait;
  spn0_EndOfInit(SPN_INIT_ZONAL);
  // The flag is tested before being set below; the other order would send the indication every
  // time.
  if (s_spn_Status.v_ZonalInitPassed || v_spn_CurrRegState == SPN_STATE_FULL_SERVICE) spn1_108SendRegistrationInd();
  s_spn_Status.v_ZonalInitPassed = 1;
  return nullptr;
}

// spn1_42SpvNetSmscbDataInd.
t_RtkState spn2_42SpvNetSmscbDataInd(t_RtkObject* o) {
  const t_MsgHeader* m = spn0_Msg(o);
  if (m == nullptr) return nullptr;
  t_spn_SmscbPage page = {};
  // Copies no more than either side holds; the part of the page not received stays zero.
  std::memcpy(&page, spn0_Body(m), spn0_BodyLen(m) < sizeof page ? spn0_BodyLen(m) : sizeof page);
  if (page.v_MessageId != k_PageId || page.v_Dcs != k_PageDcs || page.v_Page != k_PageNumber) {
    v_spn_Line1ZonalIndicator = 0;
    spn1_108SendRegistrationInd();
    spn0_Report(SPN_ERR_SMSCB_PAGE);
    return nullptr;
  }
  const u8 len = page.v_Length < sizeof page.a_Text ? page.v_Length : sizeof page.a_Text;
  // Without zones, or with text that is not exactly 12 digits, the cell counts as outside every
  // zone. "001234005678" gives X 1234 and Y 5678.
  s_spn_Status.v_OutOfAllZones =
      spn2_ZonesActive() && spn1_140PageCoordinates(page.a_Text, len, &v_spn_Xcoordinate, &v_spn_Ycoordinate) ? 0 : 1;
  // Cleared so that a zone just left does not persist; the walk below sets it again if the cell is
  // inside one.
  v_spn_Line1ZonalIndicator = 0;
  v_spn_UpdateZone = 0;
  return ContinueUpdates();
}

// Serves both stages of start-up, the zone file and then the cache records, so the state need not
// change between them.
extern const t_OperationDescriptor a_spn_HzInitSimWait[] = {
    RTK_ROW(MOBI_SAP_BINARY_READ_CNF, ZoneFileReadCnf, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_SAP_BINARY_READ_ERR, ZoneFileReadErr, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_CNF, CacheRecordReadCnf, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_SAP_RECORD_READ_REQ | MOBI_SAP_ERR, CacheRecordReadErr, RTK_NEXT_FROM_HANDLER),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
// Both outcomes of a write continue the walk, so a failed record cannot stall the zones after it.
extern const t_OperationDescriptor a_spn_UpdateCacheSimFile[] = {
    RTK_ROW(MOBI_SAP_RECORD_UPDATE_REQ | MOBI_SAP_CNF, RecordUpdateCnf, RTK_NEXT_FROM_HANDLER),
    RTK_ROW(MOBI_SAP_RECORD_UPDATE_REQ | MOBI_SAP_ERR, RecordUpdateErr, RTK_NEXT_FROM_HANDLER),
    RTK_CONTINUE_ROW(a_spn_WaitCommon),
};
