// EMS codec: the coding table, the list helpers and the store of received PDUs.
#include <cstring>

#include "emscodec.h"
#include "emsheap.h"

// Translates between codings and data coding schemes, maintains the tag lists of containers, keeps
// received packets and writes a packet out as bytes. A container owns its tags and a tag owns its
// buffers, so destruction runs from the container down, and a cloned tag gets buffers of its own
// to be destroyed independently. The received packets share one fixed array and a count, which
// storing with mode 0 or a reset sets back to zero. SmsToBytestream relies on the coding table and
// on the alphabet rules to work out how many octets the user data takes.
const EmsCodingRow k_EmsCodingTable[4] = {
    {EMS_CODING_GSM7, 0x00, EMS_ALPHABET_GSM7, 7, 160},
    {EMS_CODING_GSM7_ALT, 0x00, EMS_ALPHABET_GSM7, 7, 160},
    {EMS_CODING_8BIT, 0x04, EMS_ALPHABET_8BIT, 8, 140},
    {EMS_CODING_UCS2, 0x08, EMS_ALPHABET_UCS2, 16, 140},
};

const EmsCodingRow* EMS_CodingRow(u8 coding) {
  for (const EmsCodingRow& r : k_EmsCodingTable) {
    if (r.coding == coding) return &r;
  }
  return nullptr;
}

// A coding without a row yields 0x00, the same value as the 7-bit default alphabet.
u8 EMS_CodingToDcs(u8 coding) {
  const EmsCodingRow* r = EMS_CodingRow(coding);
  return r != nullptr ? r->dcs : 0x00;
}

// TS 23.038 clause 4: the alphabet of a data coding scheme. Compressed text and
// reserved groups are treated as 8-bit data (shown, never unpacked wrongly).
u8 EMS_DcsAlphabet(u8 dcs) {
  // The high four bits select the group. For 0x08 the group is 0 and bits 3 and 2 hold 2, which
  // gives UCS2.
  const u8 group = static_cast<u8>(dcs >> 4);
  if (group <= 0x7) {
    if ((dcs & 0x20) != 0) return EMS_ALPHABET_8BIT;
    switch ((dcs >> 2) & 3) {
      case 0:
        return EMS_ALPHABET_GSM7;
      case 1:
        return EMS_ALPHABET_8BIT;
      case 2:
        return EMS_ALPHABET_UCS2;
      default:
        // The reserved alphabet value 3 is read as the default alphabet, while the groups 8 to 0xB
        // end at the 8-bit return below.
        return EMS_ALPHABET_GSM7;
    }
  }
  if (group == 0xC || group == 0xD) return EMS_ALPHABET_GSM7;
  if (group == 0xE) return EMS_ALPHABET_UCS2;
  if (group == 0xF) return (dcs & 0x04) != 0 ? EMS_ALPHABET_8BIT : EMS_ALPHABET_GSM7;
  return EMS_ALPHABET_8BIT;
}

// The way back is not exact: 0x11 becomes EMS_CODING_GSM7, which EMS_CodingToDcs turns into 0x00,
// so the message class is lost.
u8 EMS_DcsToCoding(u8 dcs) {
  switch (EMS_DcsAlphabet(dcs)) {
    case EMS_ALPHABET_UCS2:
      return EMS_CODING_UCS2;
    case EMS_ALPHABET_8BIT:
      return EMS_CODING_8BIT;
    default:
      return EMS_CODING_GSM7;
  }
}

void FreeSMS_PACKET_LIST(SMS_PACKET_LIST* list) {
  while (list != nullptr) {
    SMS_PACKET_LIST* next = list->next;
    MemMgr_Deallocate(list);
    list = next;
  }
}

void InsertTagIntoList(EMSTagOps* container, EmsTag* tag) {
  if (container == nullptr || tag == nullptr) return;
  EmsTag* prev = nullptr;
  EmsTag* cur = container->pHead;
  // The list must already be sorted by Position. Because of <=, a tag goes behind those at the
  // same position: a new 5 put into 3, 5, 8 lands before the 8, and equal tags keep their order of
  // insertion.
  while (cur != nullptr && cur->Position <= tag->Position) {
    prev = cur;
    cur = cur->pNext;
  }
  tag->pPrev = prev;
  tag->pNext = cur;
  if (cur != nullptr) cur->pPrev = tag;
  if (prev == nullptr) {
    container->pHead = tag;
  } else {
    prev->pNext = tag;
  }
}

// Only the text and object buffers are freed. The sound and picture pointers refer into the object
// buffer, as CloneEOTag treats them, and freeing them too would release that memory twice.
void DestroyTag(EmsTag* tag) {
  if (tag == nullptr) return;
  MemMgr_Deallocate(tag->Params.Text.pData);
  MemMgr_Deallocate(tag->Params.Object.pData);
  MemMgr_Deallocate(tag);
}

void DestroyTList(EmsTag* head) {
  while (head != nullptr) {
    EmsTag* next = head->pNext;
    DestroyTag(head);
    head = next;
  }
}

EmsTag* CloneEOTag(const EmsTag* tag) {
  if (tag == nullptr) return nullptr;
  auto* t = static_cast<EmsTag*>(MemMgr_Allocate(sizeof(EmsTag)));
  if (t == nullptr) return nullptr;
  std::memcpy(static_cast<void*>(t), tag, sizeof *t);
  // The byte copy still holds the source's pointers. They are cleared before anything can fail, so
  // that DestroyTag on the error path below does not free the source's buffers.
  t->pNext = t->pPrev = nullptr;
  t->Params.Text.pData = nullptr;
  t->Params.Object.pData = nullptr;
  const u8* from = tag->Params.Object.pData;
  if (from != nullptr && tag->Params.Object.Length > 0) {
    u8* copy = static_cast<u8*>(MemMgr_Allocate(tag->Params.Object.Length));
    if (copy == nullptr) {
      MemMgr_Deallocate(t);
      return nullptr;
    }
    std::memcpy(copy, from, tag->Params.Object.Length);
    t->Params.Object.pData = copy;
    // The inner pointers follow into the copy.
    auto rebase = [&](u8*& p) {
      // The offset is kept: a pointer 7 octets into the old buffer becomes one 7 octets into the
      // copy.
      if (p != nullptr) p = copy + (p - from);
    };
    rebase(t->Params.Sound.pIMelody);
    rebase(t->Params.Sound.pPoly);
    rebase(t->Params.Picture.pData);
  }
  if (tag->Params.Text.pData != nullptr) {
    const u16 n = tag->Params.Text.Length;
    u16* text = static_cast<u16*>(MemMgr_Allocate((n + 1u) * 2));
    if (text == nullptr) {
      DestroyTag(t);
      return nullptr;
    }
    std::memcpy(text, tag->Params.Text.pData, n * 2u);
    text[n] = 0;
    t->Params.Text.pData = text;
  }
  return t;
}

void EMS_DestroyContainer(EMSTagOps* container) {
  while (container != nullptr) {
    EMSTagOps* next = container->pNext;
    DestroyTList(container->pHead);
    MemMgr_Deallocate(container->pText);
    MemMgr_Deallocate(container);
    container = next;
  }
}

namespace {
SMS_PACKET g_kept[k_EmsMaxPackets];
u8 g_kept_count = 0;
}  // namespace

// Mode 0 starts a new set and any other mode appends. When the array is full the packet is refused
// and those already kept stay.
ESTATUS PDU_ASM_StoreSMSPacket(const SMS_PACKET* packet, u8 mode) {
  if (packet == nullptr) return ENullsForbidden;
  if (mode == 0) g_kept_count = 0;
  if (g_kept_count >= k_EmsMaxPackets) return ENoMoreSlots;
  g_kept[g_kept_count++] = *packet;
  return ENoError;
}

u8 PDU_ASM_Count() { return g_kept_count; }
// The pointer refers to the shared array, so its contents change once a new set is stored over
// that slot.
const SMS_PACKET* PDU_ASM_Packet(u8 index) { return index < g_kept_count ? &g_kept[index] : nullptr; }
void PDU_ASM_Reset() { g_kept_count = 0; }

// Returns the number of octets written, or 0 when the packet is refused. The buffer must hold up
// to 164: a submit with 20 address digits, a 7-octet validity period and 140 octets of user data.
u16 SmsToBytestream(const SMS_PACKET* packet, u8* bytes) {
  if (packet == nullptr || bytes == nullptr) return 0;
  const TPDU& t = packet->TPDUData;
  const u8 mti = t.iHeaderByte1 & 3;
  if (mti > 1) return 0;  // only submits and delivers are kept in this layout
  const u8 digits = t.iOrigAddrLen;
  if (digits > 20) return 0;
  // iDCS may hold one of the table's codings or a raw scheme; a value without a row passes through
  // unchanged.
  const u8 dcs = EMS_CodingRow(t.iDCS) != nullptr ? EMS_CodingToDcs(t.iDCS) : t.iDCS;
  // For the 7-bit alphabet the length counts septets: 160 septets take 140 octets.
  const u16 octets =
      EMS_DcsAlphabet(dcs) == EMS_ALPHABET_GSM7 ? static_cast<u16>((t.iUserDataLength * 7 + 7) / 8) : t.iUserDataLength;
  if (octets > 140) return 0;
  u16 o = 0;
  bytes[o++] = t.iHeaderByte1;
  if (mti == 1) bytes[o++] = t.iMessRef;
  bytes[o++] = digits;
  bytes[o++] = t.iOrigAddrType;
  // Two digits share an octet, so 11 digits take 6.
  std::memcpy(bytes + o, t.iOrigAddr, (digits + 1u) / 2);
  o = static_cast<u16>(o + (digits + 1) / 2);
  bytes[o++] = t.iPID;
  bytes[o++] = dcs;
  if (mti == 0) {
    std::memcpy(bytes + o, t.iSCTimeStamp, 7);
    o = static_cast<u16>(o + 7);
  } else {
    // Bits 4 and 3 tell the form of the validity period: 2 is relative with one octet, 0 means
    // absent, and the other two take 7 octets.
    const u8 vpf = (t.iHeaderByte1 >> 3) & 3;
    const u16 vp = vpf == 2 ? 1 : vpf == 0 ? 0 : 7;
    std::memcpy(bytes + o, t.iSCTimeStamp, vp);
    o = static_cast<u16>(o + vp);
  }
  bytes[o++] = t.iUserDataLength;
  std::memcpy(bytes + o, t.iUserData, octets);
  return static_cast<u16>(o + octets);
}
