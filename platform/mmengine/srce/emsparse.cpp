// EMS codec, parsing side: the parts of one message (TS 23.040 user data, with
// its concatenation and EMS information elements) become one container in PDU
// mode: the whole text in UCS-2 and one tag per element, by position.
//
// Nothing is read past a part's user-data length or an element's length. A
// known element whose length is impossible is dropped; an unknown one is kept
// as opaque data so that forwarding carries it on.
#include <cstring>

#include "emscodec.h"
#include "emsheap.h"
#include "emsinternal.h"

namespace {

struct Part {
  const SMS_PACKET* pdu;
  u16 seq;  // concatenation sequence number (0 without one)
  u16 index;
};

// The user data of a part, bounded by its length and the 140 octets it can hold.
struct UserData {
  const u8* ud;
  u16 octets;
  u16 header;  // octets of the header, its length octet included (0 without one)
  u8 alphabet;
  u16 septets;  // 7-bit: total septets
};

bool ReadUserData(const SMS_PACKET* pdu, UserData* out) {
  const TPDU& t = pdu->TPDUData;
  out->ud = t.iUserData;
  out->alphabet = EMS_DcsAlphabet(t.iDCS);
  if (out->alphabet == EMS_ALPHABET_GSM7) {
    out->septets = t.iUserDataLength > 160 ? 160 : t.iUserDataLength;
    out->octets = static_cast<u16>((out->septets * 7 + 7) / 8);
  } else {
    out->septets = 0;
    out->octets = t.iUserDataLength > 140 ? 140 : t.iUserDataLength;
  }
  out->header = 0;
  if ((t.iHeaderByte1 & 0x40) != 0 && out->octets > 0) {
    out->header = static_cast<u16>(1 + out->ud[0]);
    if (out->header > out->octets) return false;  // a header longer than the user data
  }
  return true;
}

// The concatenation sequence number of a part, 0 when it has none.
u16 SequenceOf(const SMS_PACKET* pdu) {
  UserData u;
  if (!ReadUserData(pdu, &u) || u.header == 0) return 0;
  for (u16 i = 1; i + 2 <= u.header;) {
    const u8 iei = u.ud[i], len = u.ud[i + 1];
    if (i + 2 + len > u.header) break;
    if (iei == IEI_CONCAT8 && len == 3) return u.ud[i + 4];
    if (iei == IEI_CONCAT16 && len == 4) return u.ud[i + 5];
    i = static_cast<u16>(i + 2 + len);
  }
  return 0;
}

class Parser {
 public:
  explicit Parser(EMSTagOps* c) : c_(c) {}

  ESTATUS Part(const SMS_PACKET* pdu, u16 part_index) {
    UserData u;
    if (!ReadUserData(pdu, &u)) return ENoError;  // nothing of a part whose header cannot be
    const u16 base = c_->TextLength;
    // The text first, so that the elements' positions can be checked against it.
    if (u.alphabet == EMS_ALPHABET_GSM7) {
      const u16 first = static_cast<u16>((u.header * 8 + 6) / 7);
      bool escape = false;
      for (u16 s = first; s < u.septets; ++s) {
        const u8 code = Septet(u.ud, s);
        if (code == 0x1B && !escape) {
          escape = true;
          continue;
        }
        Put(EmsGsmToUnicode(code, escape));
        escape = false;
      }
    } else if (u.alphabet == EMS_ALPHABET_UCS2) {
      for (u16 o = u.header; o + 1 < u.octets; o = static_cast<u16>(o + 2)) {
        Put(static_cast<u16>((u.ud[o] << 8) | u.ud[o + 1]));
      }
    } else {
      for (u16 o = u.header; o < u.octets; ++o) Put(u.ud[o]);
    }
    first_eo_in_part_ = true;
    for (u16 i = 1; i + 2 <= u.header;) {
      const u8 iei = u.ud[i], len = u.ud[i + 1];
      if (i + 2 + len > u.header) break;  // an element reaching past the header ends it
      const ESTATUS s = Element(iei, u.ud + i + 2, len, base, part_index);
      if (s != ENoError) return s;
      i = static_cast<u16>(i + 2 + len);
    }
    return ENoError;
  }

  ESTATUS Finish() {
    if (eo_ != nullptr) {
      // An extended object whose parts did not all come is dropped.
      DestroyTag(eo_);
      eo_ = nullptr;
    }
    u16 paragraphs = 0;
    for (u16 i = 0; i < c_->TextLength; ++i) {
      const u16 ch = c_->pText[i];
      if (ch == 10 || (ch == 13 && (i + 1 >= c_->TextLength || c_->pText[i + 1] != 10))) ++paragraphs;
    }
    c_->ParagraphCount = paragraphs;
    return ENoError;
  }

 private:
  static u8 Septet(const u8* ud, u16 s) {
    const u32 bit = static_cast<u32>(s) * 7;
    const u16 byte = static_cast<u16>(bit / 8), shift = static_cast<u16>(bit % 8);
    u16 v = static_cast<u16>(ud[byte] >> shift);
    if (shift > 1) v = static_cast<u16>(v | (ud[byte + 1] << (8 - shift)));
    return static_cast<u8>(v & 0x7F);
  }

  void Put(u16 ch) {
    if (c_->TextLength < k_EmsMaxTextChars) c_->pText[c_->TextLength++] = ch;
  }

  EmsTag* NewTag(u8 iei, u8 base_type, u16 position, const u8* payload, u16 length) {
    auto* t = static_cast<EmsTag*>(MemMgr_Allocate(sizeof(EmsTag)));
    if (t == nullptr) return nullptr;
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    t->IEI = iei;
    t->BaseType = base_type;
    t->Position = position;
    if (length > 0) {
      t->Params.Object.pData = static_cast<u8*>(MemMgr_Allocate(length));
      if (t->Params.Object.pData == nullptr) {
        MemMgr_Deallocate(t);
        return nullptr;
      }
      if (payload != nullptr) std::memcpy(t->Params.Object.pData, payload, length);
      t->Params.Object.Length = length;
    }
    return t;
  }

  // A new object takes the flags that a user prompt or distribution indicator
  // before it announced.
  void Link(EmsTag* t) {
    if (t->BaseType != EMS_FTEXT && t->BaseType != EMS_NOT_A_TAG) {
      if (upi_pending_ > 0) {
        t->Flags |= k_EmsFlagUserPrompt;
        --upi_pending_;
      }
      if (odi_pending_ > 0) {
        t->Flags |= k_EmsFlagNoForward;
        --odi_pending_;
      }
    }
    if ((t->Flags & k_EmsFlagUserPrompt) != 0) c_->UPI = 1;
    InsertTagIntoList(c_, t);
  }

  ESTATUS Picture(u8 iei, u8 base_type, u16 position, const u8* data, u16 length, u8 width, u8 height, u8 frames) {
    EmsTag* t = NewTag(iei, base_type, position, data, length);
    if (t == nullptr) return EOutOfMemory;
    EMSPICTURE& p = t->Params.Picture;
    p.Frames = frames;
    p.BitsPerPixel = 1;
    p.Width = width;
    p.Height = height;
    p.FrameDuration = frames > 1 ? 500 : 0;
    p.pData = t->Params.Object.pData;
    Link(t);
    return ENoError;
  }

  ESTATUS Element(u8 iei, const u8* d, u8 len, u16 base, u16 part_index) {
    const u16 pos = static_cast<u16>(base + (len > 0 ? d[0] : 0));
    switch (iei) {
      case IEI_CONCAT8:
      case IEI_CONCAT16:
        return ENoError;  // read for the order of the parts
      case IEI_TEXT_FORMAT: {
        if (len < 3) return ENoError;
        EmsTag* t = NewTag(iei, EMS_FTEXT, pos, nullptr, 0);
        if (t == nullptr) return EOutOfMemory;
        t->Params.Text.Length = d[1];
        t->Params.Text.Format = d[2];
        t->Params.Text.tcColour = len >= 4 ? d[3] : 0;
        Link(t);
        return ENoError;
      }
      case IEI_PREDEF_SOUND:
      case IEI_PREDEF_ANIM: {
        if (len != 2) return ENoError;
        EmsTag* t = NewTag(iei, iei == IEI_PREDEF_SOUND ? EMS_PREDEF_SOUND : EMS_PREDEF_ANIM, pos, nullptr, 0);
        if (t == nullptr) return EOutOfMemory;
        if (iei == IEI_PREDEF_SOUND) {
          t->Params.Sound.SoundNumber = d[1];
        } else {
          t->Params.Picture.Number = d[1];
        }
        Link(t);
        return ENoError;
      }
      case IEI_USER_SOUND: {
        if (len < 2) return ENoError;
        EmsTag* t = NewTag(iei, EMS_USER_MELODY, pos, d + 1, static_cast<u16>(len - 1));
        if (t == nullptr) return EOutOfMemory;
        t->Params.Sound.SoundNumber = 255;
        t->Params.Sound.pIMelody = t->Params.Object.pData;
        t->Params.Sound.IMelodyLength = t->Params.Object.Length;
        Link(t);
        return ENoError;
      }
      case IEI_LARGE_ANIM:
        return len == 129 ? Picture(iei, EMS_USER_ANIM, pos, d + 1, 128, 16, 16, 4) : ENoError;
      case IEI_SMALL_ANIM:
        return len == 33 ? Picture(iei, EMS_USER_ANIM, pos, d + 1, 32, 8, 8, 4) : ENoError;
      case IEI_LARGE_PICTURE:
        return len == 129 ? Picture(iei, EMS_PICTURE, pos, d + 1, 128, 32, 32, 1) : ENoError;
      case IEI_SMALL_PICTURE:
        return len == 33 ? Picture(iei, EMS_PICTURE, pos, d + 1, 32, 16, 16, 1) : ENoError;
      case IEI_VAR_PICTURE: {
        if (len < 3 || d[1] == 0 || d[1] > 31 || d[2] == 0 || len - 3 != d[1] * d[2]) return ENoError;
        return Picture(iei, EMS_PICTURE, pos, d + 3, static_cast<u16>(len - 3), static_cast<u8>(d[1] * 8), d[2], 1);
      }
      case IEI_UPI:
        if (len == 1) {
          upi_pending_ = d[0];
          c_->UPI = 1;
        }
        return ENoError;
      case IEI_ODI:
        if (len >= 2 && (d[1] & 1) != 0) odi_pending_ = d[0];
        return ENoError;
      case IEI_EXT_OBJECT:
        return ExtendedObject(d, len, part_index);
      case IEI_REUSED_EXT_OBJECT: {
        if (len != 3) return ENoError;
        EmsTag* t = NewTag(iei, EMS_OTHER_OBJECT, static_cast<u16>((d[1] << 8) | d[2]), nullptr, 0);
        if (t == nullptr) return EOutOfMemory;
        t->RefNum = d[0];
        for (const EmsTag* s = c_->pHead; s != nullptr; s = s->pNext) {
          if (s->IEI == IEI_EXT_OBJECT && s->RefNum == d[0]) {
            t->BaseType = s->BaseType;
            t->ObjectType = s->ObjectType;
          }
        }
        Link(t);
        return ENoError;
      }
      default: {
        // Kept as it came, so that a forwarded message carries it on.
        EmsTag* t = NewTag(iei, EMS_NOT_A_TAG, base, d, len);
        if (t == nullptr) return EOutOfMemory;
        Link(t);
        return ENoError;
      }
    }
  }

  // An extended object may run over several parts: its first element carries
  // the header, the first extended-object element of each following part
  // continues its data.
  ESTATUS ExtendedObject(const u8* d, u8 len, u16 part_index) {
    const bool first_in_part = first_eo_in_part_;
    first_eo_in_part_ = false;
    if (eo_ != nullptr && first_in_part && part_index > eo_part_) {
      const u16 room = static_cast<u16>(eo_->EOLength - eo_have_);
      const u16 take = len < room ? len : room;
      std::memcpy(eo_->Params.Object.pData + eo_have_, d, take);
      eo_have_ = static_cast<u16>(eo_have_ + take);
      eo_part_ = part_index;
      if (eo_have_ == eo_->EOLength) return CompleteObject();
      return ENoError;
    }
    if (eo_ != nullptr) {
      DestroyTag(eo_);  // a new object before the last one was whole
      eo_ = nullptr;
    }
    if (len < 7) return ENoError;
    const u16 length = static_cast<u16>((d[1] << 8) | d[2]);
    if (length == 0 || length > k_EmsMaxPackets * 140) return ENoError;
    EmsTag* t = NewTag(IEI_EXT_OBJECT, EMS_OTHER_OBJECT, static_cast<u16>((d[5] << 8) | d[6]), nullptr, length);
    if (t == nullptr) return EOutOfMemory;
    t->RefNum = d[0];
    t->EOLength = length;
    t->ObjectType = d[4];
    t->Flags = static_cast<u8>(((d[3] & 0x01) ? k_EmsFlagNoForward : 0) | ((d[3] & 0x02) ? k_EmsFlagUserPrompt : 0));
    const u16 take = static_cast<u16>(len - 7) < length ? static_cast<u16>(len - 7) : length;
    std::memcpy(t->Params.Object.pData, d + 7, take);
    eo_ = t;
    eo_have_ = take;
    eo_part_ = part_index;
    if (eo_have_ == length) return CompleteObject();
    return ENoError;
  }

  // The whole object is there: what its type makes of it.
  ESTATUS CompleteObject() {
    EmsTag* t = eo_;
    eo_ = nullptr;
    u8* data = t->Params.Object.pData;
    const u16 n = t->Params.Object.Length;
    auto bits = [](u8 type) -> u8 { return type == 0x02 || type == 0x06 ? 1 : type == 0x03 || type == 0x07 ? 2 : 6; };
    switch (t->ObjectType) {
      case 0x00:
        t->BaseType = EMS_PREDEF_SOUND;
        t->Params.Sound.SoundNumber = data[0];
        break;
      case 0x01:
      case 0x0C:
        t->BaseType = EMS_USER_MELODY;
        t->Params.Sound.SoundNumber = 255;
        if (t->ObjectType == 0x01) {
          t->Params.Sound.pIMelody = data;
          t->Params.Sound.IMelodyLength = n;
        } else {
          t->Params.Sound.pPoly = data;
          t->Params.Sound.PolyLength = n;
        }
        break;
      case 0x02:
      case 0x03:
      case 0x04: {
        if (n < 2) break;
        const u32 need = (static_cast<u32>(bits(t->ObjectType)) * data[0] * data[1] + 7) / 8;
        if (data[0] == 0 || data[1] == 0 || need > static_cast<u32>(n - 2)) break;
        t->BaseType = EMS_PICTURE;
        t->Params.Picture = {0, 1, bits(t->ObjectType), data[0], data[1], 0, 0, data + 2};
        break;
      }
      case 0x05:
        t->BaseType = EMS_PREDEF_ANIM;
        t->Params.Picture.Number = data[0];
        break;
      case 0x06:
      case 0x07:
      case 0x08: {
        if (n < 4) break;
        const u32 frame = (static_cast<u32>(bits(t->ObjectType)) * data[0] * data[1] + 7) / 8;
        if (data[0] == 0 || data[1] == 0 || data[2] == 0 || frame * data[2] > static_cast<u32>(n - 4)) break;
        t->BaseType = EMS_USER_ANIM;
        t->Params.Picture = {0,
                             data[2],
                             bits(t->ObjectType),
                             data[0],
                             data[1],
                             static_cast<u8>(data[3] & 0x0F),
                             static_cast<u16>((data[3] >> 4) * 100 + 100),
                             data + 4};
        break;
      }
      case 0x09:
        t->BaseType = EMS_VCARD;
        break;
      case 0x0A:
        t->BaseType = EMS_VCALENDAR;
        break;
      default:
        break;  // a further object, kept whole
    }
    Link(t);
    return ENoError;
  }

  EMSTagOps* c_;
  EmsTag* eo_ = nullptr;  // an extended object still waiting for data
  u16 eo_have_ = 0;
  u16 eo_part_ = 0;
  bool first_eo_in_part_ = false;
  u8 upi_pending_ = 0;
  u8 odi_pending_ = 0;
};

}  // namespace

ESTATUS EMSParser_ParseFromPDUArray(SMS_PACKET* const* pdus, u8 count, EMSTagOps** out) {
  if (out == nullptr) return ENullsForbidden;
  *out = nullptr;
  if (pdus == nullptr || count == 0) return EBadArgument;
  // The parts in the order of their sequence numbers (as given without them).
  Part parts[k_EmsMaxPackets];
  u16 n = 0;
  for (u16 i = 0; i < count && n < k_EmsMaxPackets; ++i) {
    if (pdus[i] == nullptr) continue;
    parts[n] = {pdus[i], SequenceOf(pdus[i]), i};
    for (u16 j = n; j > 0 && parts[j - 1].seq > parts[j].seq; --j) {
      const struct Part tmp = parts[j];
      parts[j] = parts[j - 1];
      parts[j - 1] = tmp;
    }
    ++n;
  }
  if (n == 0) return EBadArgument;
  auto* c = static_cast<EMSTagOps*>(MemMgr_Allocate(sizeof(EMSTagOps)));
  if (c == nullptr) return EOutOfMemory;
  std::memset(static_cast<void*>(c), 0, sizeof *c);
  c->pText = static_cast<u16*>(MemMgr_Allocate((k_EmsMaxTextChars + 1) * 2));
  if (c->pText == nullptr) {
    MemMgr_Deallocate(c);
    return EOutOfMemory;
  }
  c->Coding = EMS_DcsToCoding(parts[0].pdu->TPDUData.iDCS);
  Parser p(c);
  for (u16 i = 0; i < n; ++i) {
    const ESTATUS s = p.Part(parts[i].pdu, i);
    if (s != ENoError) {
      p.Finish();
      EMS_DestroyContainer(c);
      return s;
    }
  }
  p.Finish();
  c->pText[c->TextLength] = 0;
  // The text keeps only what it holds.
  void* fitted = MemMgr_Reallocate(c->pText, (c->TextLength + 1u) * 2);
  if (fitted != nullptr) c->pText = static_cast<u16*>(fitted);
  *out = c;
  return ENoError;
}
