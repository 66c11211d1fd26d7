// EMS codec, packing side: a container in PDU mode becomes at most 12 SMS
// packets of at most 140 user-data octets each. Elements go into the part where
// their position falls; a formatting span crossing parts is carried on in the
// next part from its start; an extended object too large for one part
// continues in the next parts; concatenation uses 8-bit references.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "emscodec.h"
#include "emsheap.h"
#include "emsinternal.h"

namespace {

// Spreads a container's text and tags over SMS parts and writes each part as a packet.
// EMS_PackWithForwarding chooses the alphabet and runs a Packer without a concatenation element,
// then a second one with it if the message does not go into one part. Run moves through text and
// tags together and yields one Segment per part, holding finished element bytes and a range of
// text, which Fill turns into a packet. Formatting spans still open and the progress of an
// extended object are carried from part to part inside the Packer. Space is judged by Fits, from
// the header's octets and the text's units.
struct Ie {
  std::vector<u8> bytes;           // the whole element: IEI, length, data
  const EmsTag* format = nullptr;  // a formatting element: the tag it comes from
  u16 format_start = 0;            // ... and where it starts in the message
};

// The text is the half-open range from text_start to text_end. units can be larger than its
// length, since an escaped character costs two septets.
struct Segment {
  std::vector<Ie> ies;
  u16 text_start = 0;
  u16 text_end = 0;
  u16 units = 0;  // septets, octets or characters of its text
};

// The extra octet is the header's own length field, which exists only when there is an element. A
// concatenation element alone gives 5 + 1 = 6.
u16 HeaderOctets(const std::vector<Ie>& ies) {
  u16 n = 0;
  for (const Ie& ie : ies) n = static_cast<u16>(n + ie.bytes.size());
  return n == 0 ? 0 : static_cast<u16>(n + 1);
}

// In the 7-bit alphabet the text starts at a septet border, so the header is rounded up to whole
// septets: 6 octets take 7, leaving 153 of 160. The same header leaves 67 UCS2 characters or 134
// octets.
bool Fits(u8 alphabet, u16 header, u16 units) {
  if (alphabet == EMS_ALPHABET_GSM7) return (header * 8 + 6) / 7 + units <= 160;
  if (alphabet == EMS_ALPHABET_UCS2) return header + units * 2 <= 140;
  return header + units <= 140;
}

// The length octet counts head and data but not the first two octets: a head of three zeros gives
// length 3 and five octets in all.
Ie Element(u8 iei, std::initializer_list<u8> head, const u8* data = nullptr, u16 n = 0) {
  Ie ie;
  ie.bytes.push_back(iei);
  ie.bytes.push_back(static_cast<u8>(head.size() + n));
  ie.bytes.insert(ie.bytes.end(), head);
  if (n > 0) ie.bytes.insert(ie.bytes.end(), data, data + n);
  return ie;
}

// The payload of an extended object for a tag: its own when it came as one,
// else built from its parameters; the object type goes to *type.
bool ExtendedPayload(const EmsTag* t, std::vector<u8>* out, u8* type) {
  const EMSPICTURE& p = t->Params.Picture;
  // The object type grows with the depth: from base 0x02, 2 bits per pixel give 0x03, 6 bits give
  // 0x04, and other depths keep the base.
  const auto bits_type = [](u8 bpp, u8 base_bw) -> u8 {
    return static_cast<u8>(base_bw + (bpp == 2 ? 1 : bpp == 6 ? 2 : 0));
  };
  if (t->IEI == IEI_EXT_OBJECT && t->Params.Object.pData != nullptr) {
    out->assign(t->Params.Object.pData, t->Params.Object.pData + t->Params.Object.Length);
    *type = t->ObjectType;
    return true;
  }
  switch (t->BaseType) {
    case EMS_PICTURE: {
      // Rows are not padded; the picture is rounded up to whole octets once. At 2 bits, 10 by 5
      // pixels are 100 bits, so 13 octets.
      const u32 n = (static_cast<u32>(p.BitsPerPixel) * p.Width * p.Height + 7) / 8;
      if (p.pData == nullptr || n == 0) return false;
      *type = bits_type(p.BitsPerPixel, 0x02);
      *out = {p.Width, p.Height};
      out->insert(out->end(), p.pData, p.pData + n);
      return true;
    }
    case EMS_USER_ANIM: {
      // Here the rounding is done per frame, before multiplying: three frames of 13 octets take
      // 39.
      const u32 n = (static_cast<u32>(p.BitsPerPixel) * p.Width * p.Height + 7) / 8 * p.Frames;
      if (p.pData == nullptr || n == 0) return false;
      *type = bits_type(p.BitsPerPixel, 0x06);
      // The duration goes into four bits in steps of 100, starting from 0 for 100: 300 gives 2,
      // and 1600 or more gives 15. The repeat count takes the low four bits.
      const u16 d = p.FrameDuration >= 100 ? static_cast<u16>((p.FrameDuration - 100) / 100) : 0;
      *out = {p.Width, p.Height, p.Frames, static_cast<u8>(((d > 15 ? 15 : d) << 4) | (p.Repeat & 0x0F))};
      out->insert(out->end(), p.pData, p.pData + n);
      return true;
    }
    case EMS_USER_MELODY:
      // When a tag has both kinds of melody, the polyphonic one is sent.
      if (t->Params.Sound.pPoly != nullptr && t->Params.Sound.PolyLength > 0) {
        *type = 0x0C;
        out->assign(t->Params.Sound.pPoly, t->Params.Sound.pPoly + t->Params.Sound.PolyLength);
        return true;
      }
      if (t->Params.Sound.pIMelody == nullptr || t->Params.Sound.IMelodyLength == 0) return false;
      *type = 0x01;
      out->assign(t->Params.Sound.pIMelody, t->Params.Sound.pIMelody + t->Params.Sound.IMelodyLength);
      return true;
    default:
      if (t->Params.Object.pData == nullptr || t->Params.Object.Length == 0) return false;
      *type = t->BaseType == EMS_VCARD ? 0x09 : t->BaseType == EMS_VCALENDAR ? 0x0A : t->ObjectType;
      out->assign(t->Params.Object.pData, t->Params.Object.pData + t->Params.Object.Length);
      return true;
  }
}

// The element of a tag that fits a plain EMS element (not an extended object);
// false when it needs an extended object.
bool PlainElement(const EmsTag* t, u8 rel, Ie* ie) {
  const EMSPICTURE& p = t->Params.Picture;
  if (t->IEI == IEI_EXT_OBJECT) return false;
  switch (t->BaseType) {
    case EMS_PREDEF_SOUND:
      *ie = Element(IEI_PREDEF_SOUND, {rel, t->Params.Sound.SoundNumber});
      return true;
    case EMS_PREDEF_ANIM:
      *ie = Element(IEI_PREDEF_ANIM, {rel, p.Number});
      return true;
    case EMS_PICTURE:
      if (p.BitsPerPixel != 1 || p.pData == nullptr) return false;
      // The fixed sizes are tested first because they would also pass the general test below. That
      // one needs whole octets per row and at most 128 octets: 24 by 40 gives 3 * 40 = 120 and
      // passes, 64 by 64 gives 512 and needs an extended object.
      if (p.Width == 16 && p.Height == 16) {
        *ie = Element(IEI_SMALL_PICTURE, {rel}, p.pData, 32);
      } else if (p.Width == 32 && p.Height == 32) {
        *ie = Element(IEI_LARGE_PICTURE, {rel}, p.pData, 128);
      } else if (p.Width % 8 == 0 && p.Width / 8 * p.Height <= 128) {
        *ie = Element(IEI_VAR_PICTURE, {rel, static_cast<u8>(p.Width / 8), p.Height}, p.pData,
                      static_cast<u16>(p.Width / 8 * p.Height));
      } else {
        return false;
      }
      return true;
    case EMS_USER_ANIM:
      if (p.BitsPerPixel != 1 || p.Frames != 4 || p.pData == nullptr) return false;
      if (p.Width == 16 && p.Height == 16) {
        *ie = Element(IEI_LARGE_ANIM, {rel}, p.pData, 128);
      } else if (p.Width == 8 && p.Height == 8) {
        *ie = Element(IEI_SMALL_ANIM, {rel}, p.pData, 32);
      } else {
        return false;
      }
      return true;
    case EMS_USER_MELODY:
      // A polyphonic melody or an iMelody over 128 octets has no plain form and is left to
      // PlaceExtended.
      if (t->Params.Sound.pPoly != nullptr || t->Params.Sound.pIMelody == nullptr ||
          t->Params.Sound.IMelodyLength == 0 || t->Params.Sound.IMelodyLength > 128) {
        return false;
      }
      *ie = Element(IEI_USER_SOUND, {rel}, t->Params.Sound.pIMelody, t->Params.Sound.IMelodyLength);
      return true;
    default:
      return false;
  }
}

// Holds pointers to the container and its tags without owning them, so both must outlive it. Run
// does not reset the state it builds up, so one object serves one run.
class Packer {
 public:
  Packer(const EMSTagOps* c, u8 alphabet, bool forward, bool multi)
      : c_(c), alphabet_(alphabet), forward_(forward), multi_(multi) {}

  // Lays the message out into segments; false when it takes more than 12.
  bool Run() {
    // The tags must come sorted by Position, as InsertTagIntoList keeps them: Run only moves
    // forward, so a tag behind one with a higher position would be placed too late.
    for (const EmsTag* t = c_->pHead; t != nullptr; t = t->pNext) tags_.push_back(t);
    const u16 len = c_->TextLength;
    u16 t = 0;
    size_t k = 0;
    while (t < len || k < tags_.size() || segments_.empty()) {
      if (segments_.size() >= k_EmsMaxPackets) return false;
      Segment s;
      s.text_start = t;
      // The three zeros reserve the room, so that Fits counts the element from the start. Fill
      // writes the reference, total and sequence number once the number of parts is known.
      if (multi_) s.ies.push_back(Element(IEI_CONCAT8, {0, 0, 0}));
      // Formatting spans that run on from the part before start again here.
      std::vector<const EmsTag*> still;
      // A span is kept while it ends after the current text position. One at 100 with length 100
      // ends at 200, so a part starting at 153 opens it again at its own offset 0.
      for (const EmsTag* f : open_) {
        if (f->Position + f->Params.Text.Length > t) still.push_back(f);
      }
      open_.swap(still);
      for (const EmsTag* f : open_) s.ies.push_back(FormatElement(f, t, 0));
      const size_t k_before = k;
      const u16 eo_before = eo_sent_;
      bool full = false;
      while (!full) {
        // The elements at this point of the text.
        while (k < tags_.size() && (tags_[k]->Position <= t || t >= len)) {
          // Once the text is used up, tags positioned beyond its end are taken here too, so they
          // cannot hold up the loop.
          const EmsTag* tag = tags_[k];
          // A tag that must not be forwarded is skipped, and stripped_ lets the caller report that
          // something was left out.
          if (!forward_ && (tag->Flags & k_EmsFlagNoForward) != 0) {
            stripped_ = true;
            ++k;
            continue;
          }
          // k stays where it is on refusal, so the same tag is tried again in the next part.
          if (!Place(tag, t, &s)) {
            full = true;
            break;
          }
          // A nonzero eo_sent_ means the object took what room there was and has more to send. The
          // part is closed and the next one continues with the same tag.
          if (eo_sent_ == 0) ++k;  // an extended object only partly sent stays
          if (eo_sent_ != 0) {
            full = true;
            break;
          }
        }
        if (full || t >= len) break;
        const u8 cost = Cost(c_->pText[t]);
        // The cost of a character is tested as a whole, so an escape and its code are not split
        // between two parts.
        if (!Fits(alphabet_, HeaderOctets(s.ies), static_cast<u16>(s.units + cost))) break;
        s.units = static_cast<u16>(s.units + cost);
        ++t;
      }
      s.text_end = t;
      // Formatting elements give their length in this part; one left without text goes.
      std::vector<Ie> kept;
      for (Ie& ie : s.ies) {
        // The length could not be known when the element was made. It is now the span's end or the
        // part's end, whichever comes first, less the start. Dropping an empty one only shrinks
        // the header, so the part still fits.
        if (ie.format != nullptr) {
          const u32 end = ie.format->Position + ie.format->Params.Text.Length;
          const u16 stop = static_cast<u16>(end < t ? end : t);
          if (stop <= ie.format_start) continue;
          ie.bytes[3] = static_cast<u8>(stop - ie.format_start);
        }
        kept.push_back(ie);
      }
      s.ies.swap(kept);
      // A part that took nothing would repeat for ever (140 octets always take
      // something); only an empty message is one empty part.
      const bool progress = t > s.text_start || k != k_before || eo_sent_ != eo_before;
      if (!progress && !(segments_.empty() && t >= len && k >= tags_.size())) return false;
      segments_.push_back(std::move(s));
      if (!progress) break;
    }
    return true;
  }

  const std::vector<Segment>& segments() const { return segments_; }
  bool stripped() const { return stripped_; }
  u8 alphabet() const { return alphabet_; }

 private:
  // A character without a code counts as one septet because Fill writes a space for it.
  u8 Cost(u16 ch) const {
    if (alphabet_ == EMS_ALPHABET_GSM7) {
      const u8 n = EmsGsmSeptets(ch);
      return n == 0 ? 1 : n;
    }
    return 1;
  }

  // The second octet of the data, bytes[3], is a length left at 0 for Run to fill in. The colour
  // octet is added only when it is not zero.
  static Ie FormatElement(const EmsTag* f, u16 start, u8 rel) {
    Ie ie = f->Params.Text.tcColour != 0
                ? Element(IEI_TEXT_FORMAT, {rel, 0, f->Params.Text.Format, f->Params.Text.tcColour})
                : Element(IEI_TEXT_FORMAT, {rel, 0, f->Params.Text.Format});
    ie.format = f;
    ie.format_start = start;
    return ie;
  }

  // Puts the element of a tag into the part; false when it does not fit.
  bool Place(const EmsTag* tag, u16 t, Segment* s) {
    const u16 header = HeaderOctets(s->ies);
    // The offset comes from the current text position and not from the tag's own, so a tag pushed
    // into the next part gets an offset within that part.
    const u8 rel = static_cast<u8>(t - s->text_start);
    if (tag->BaseType == EMS_FTEXT) {
      if (tag->Params.Text.Length == 0 || tag->Position >= c_->TextLength) return true;  // encodes nothing
      Ie ie = FormatElement(tag, t, rel);
      // The first element of a part also brings the header's length octet, which HeaderOctets does
      // not count while the list is empty.
      if (!Fits(alphabet_, static_cast<u16>(header + ie.bytes.size() + (header == 0 ? 1 : 0)), s->units)) return false;
      s->ies.push_back(ie);
      open_.push_back(tag);
      return true;
    }
    std::vector<Ie> add;
    if (tag->BaseType == EMS_NOT_A_TAG) {
      if (tag->Params.Object.Length > 138) return true;  // cannot be one element
      add.push_back(Element(tag->IEI, {}, tag->Params.Object.pData, tag->Params.Object.Length));
    } else if (tag->IEI == IEI_REUSED_EXT_OBJECT) {
      // This element carries the position in the whole message, high octet first, and not the
      // offset within the part.
      add.push_back(Element(IEI_REUSED_EXT_OBJECT, {tag->RefNum, static_cast<u8>(t >> 8), static_cast<u8>(t)}));
    } else {
      Ie plain;
      if (PlainElement(tag, rel, &plain)) {
        // The prompt and no-forward elements are collected with the element they apply to and
        // tested for space together, so they are not separated by a part border.
        if ((tag->Flags & k_EmsFlagUserPrompt) != 0) add.push_back(Element(IEI_UPI, {1}));
        if ((tag->Flags & k_EmsFlagNoForward) != 0) add.push_back(Element(IEI_ODI, {1, 1}));
        add.push_back(plain);
      } else {
        return PlaceExtended(tag, t, s);
      }
    }
    u16 more = 0;
    for (const Ie& ie : add) more = static_cast<u16>(more + ie.bytes.size());
    if (!Fits(alphabet_, static_cast<u16>(header + more + (header == 0 ? 1 : 0)), s->units)) return false;
    for (Ie& ie : add) s->ies.push_back(std::move(ie));
    return true;
  }

  // An extended object: as much of it as the part can take; the rest follows
  // in the next parts (eo_sent_ counts what went).
  bool PlaceExtended(const EmsTag* tag, u16 t, Segment* s) {
    // Zero means a new object: payload and head are built once here, and continuations go on
    // reading the same eo_data_.
    if (eo_sent_ == 0) {
      u8 type = 0;
      if (!ExtendedPayload(tag, &eo_data_, &type) || eo_data_.empty() || eo_data_.size() > k_EmsMaxPackets * 134) {
        return true;  // nothing to send of it
      }
      const u8 control = static_cast<u8>(((tag->Flags & k_EmsFlagNoForward) ? 0x01 : 0) |
                                         ((tag->Flags & k_EmsFlagUserPrompt) ? 0x02 : 0));
      const u16 n = static_cast<u16>(eo_data_.size());
      // These seven octets go out only with the first piece. The length is that of the whole
      // object and the position is that in the whole message, both high octet first.
      eo_head_ = {tag->RefNum != 0 ? tag->RefNum : ++next_ref_,
                  static_cast<u8>(n >> 8),
                  static_cast<u8>(n),
                  control,
                  type,
                  static_cast<u8>(t >> 8),
                  static_cast<u8>(t)};
    }
    const u16 header = HeaderOctets(s->ies);
    const u16 used = static_cast<u16>(header == 0 ? 1 : header);
    // The first piece needs 2 + 7 octets before its data, a continuation only 2. In a part holding
    // just the concatenation element that leaves 140 - 6 - 9 = 125 octets, or 132 for a
    // continuation.
    const u16 lead = static_cast<u16>(eo_sent_ == 0 ? 2 + eo_head_.size() : 2);
    // Octets the part has left for this element (the text already in it stays).
    u16 room = 0;
    while (Fits(alphabet_, static_cast<u16>(used + lead + room + 1), s->units)) ++room;
    const u16 left = static_cast<u16>(eo_data_.size() - eo_sent_);
    // A piece under 16 octets that would not finish the object waits for the next part, but only
    // if this part already holds text or an element besides the concatenation. Without that
    // exception an empty part could put the object off again and again.
    if (room == 0 || (room < left && room < 16 && (s->units > 0 || s->ies.size() > (multi_ ? 1u : 0u)))) {
      return false;  // to the next part, where more goes
    }
    const u16 take = room < left ? room : left;
    Ie ie;
    ie.bytes.push_back(IEI_EXT_OBJECT);
    ie.bytes.push_back(static_cast<u8>(lead - 2 + take));
    if (eo_sent_ == 0) ie.bytes.insert(ie.bytes.end(), eo_head_.begin(), eo_head_.end());
    ie.bytes.insert(ie.bytes.end(), eo_data_.begin() + eo_sent_, eo_data_.begin() + eo_sent_ + take);
    // A continuation must be the first extended-object element of its part.
    s->ies.push_back(std::move(ie));
    // Going back to 0 at the end tells Run that the object is complete and the tag can be passed.
    eo_sent_ = static_cast<u16>(eo_sent_ + take);
    if (eo_sent_ >= eo_data_.size()) eo_sent_ = 0;
    return true;
  }

  const EMSTagOps* c_;
  u8 alphabet_;
  bool forward_;
  bool multi_;
  bool stripped_ = false;
  std::vector<const EmsTag*> tags_;
  std::vector<const EmsTag*> open_;
  std::vector<Segment> segments_;
  std::vector<u8> eo_data_;
  std::vector<u8> eo_head_;
  u16 eo_sent_ = 0;
  u8 next_ref_ = 0;
};

// Septets are packed from the low bits up and combined with OR, so the buffer must be zero
// beforehand. Septet 1 starts at bit 7: its lowest bit goes to the top of octet 0, the other six
// into octet 1. With a shift of 0 or 1 it stays within one octet.
void PutSeptet(u8* ud, u16 s, u8 v) {
  const u32 bit = static_cast<u32>(s) * 7;
  const u16 byte = static_cast<u16>(bit / 8), shift = static_cast<u16>(bit % 8);
  ud[byte] = static_cast<u8>(ud[byte] | (v << shift));
  if (shift > 1) ud[byte + 1] = static_cast<u8>(ud[byte + 1] | (v >> (8 - shift)));
}

void Fill(const EMSTagOps* c, const Segment& s, u8 alphabet, u8 ref, u8 total, u8 seq, SMS_PACKET* p) {
  std::memset(p, 0, sizeof *p);
  TPDU& t = p->TPDUData;
  t.iOrigAddrType = 0x81;
  p->SCAddr.iAddressType = 0x81;
  // This stores a coding and not a raw data coding scheme; SmsToBytestream translates it.
  t.iDCS = alphabet == EMS_ALPHABET_UCS2   ? EMS_CODING_UCS2
           : alphabet == EMS_ALPHABET_8BIT ? EMS_CODING_8BIT
                                           : EMS_CODING_GSM7;
  t.iHeaderByte1 = 0x01;  // SMS-SUBMIT
  u16 o = 0;
  if (!s.ies.empty()) {
    // This flag says that the user data begins with a header. Without it a receiver would show the
    // elements as text.
    t.iHeaderByte1 |= 0x40;
    // Octet 0 is left free for the header's length, which is written after the elements and does
    // not count itself.
    o = 1;
    for (const Ie& ie : s.ies) {
      std::memcpy(t.iUserData + o, ie.bytes.data(), ie.bytes.size());
      if (ie.bytes[0] == IEI_CONCAT8 && ie.bytes.size() == 5) {
        t.iUserData[o + 2] = ref;
        t.iUserData[o + 3] = total;
        t.iUserData[o + 4] = seq;
      }
      o = static_cast<u16>(o + ie.bytes.size());
    }
    t.iUserData[0] = static_cast<u8>(o - 1);
  }
  if (alphabet == EMS_ALPHABET_GSM7) {
    // The text begins at the first septet border after the header: 6 octets are 48 bits, so it
    // starts at septet 7, bit 49. This is the rounding that Fits counts with.
    u16 sep = static_cast<u16>((o * 8 + 6) / 7);
    for (u16 i = s.text_start; i < s.text_end; ++i) {
      bool escape = false;
      u8 code = EmsGsmCode(c->pText[i], &escape);
      if (code == 0xFF) code = 0x20;
      if (escape) PutSeptet(t.iUserData, sep++, 0x1B);
      PutSeptet(t.iUserData, sep++, code);
    }
    // In the 7-bit alphabet the length is in septets and includes those the header covers; in the
    // other alphabets it is in octets.
    t.iUserDataLength = static_cast<u8>(sep);
  } else {
    for (u16 i = s.text_start; i < s.text_end; ++i) {
      if (alphabet == EMS_ALPHABET_UCS2) {
        t.iUserData[o++] = static_cast<u8>(c->pText[i] >> 8);
      }
      t.iUserData[o++] = static_cast<u8>(c->pText[i]);
    }
    t.iUserDataLength = static_cast<u8>(o);
  }
}

}  // namespace

// The message is cleared before the remaining checks, so apart from a null argument a failure
// leaves an empty list. On success the list passes to the caller, to be released with
// FreeSMS_PACKET_LIST.
ESTATUS EMS_PackWithForwarding(const EMSTagOps* container, BUILDMSG* msg, u8 forward, u8 mode) {
  (void)mode;
  if (container == nullptr || msg == nullptr) return ENullsForbidden;
  msg->pTpdu = nullptr;
  msg->Total = 0;
  msg->strip = false;
  if (container->Mode != 0) return EBadArgument;  // only a container in PDU mode is packed
  if (container->TextLength > 0 && container->pText == nullptr) return EBadArgument;
  u8 alphabet = EMS_ALPHABET_GSM7;
  if (container->Coding == EMS_CODING_UCS2) alphabet = EMS_ALPHABET_UCS2;
  if (container->Coding == EMS_CODING_8BIT) alphabet = EMS_ALPHABET_8BIT;
  // A single character without a 7-bit code moves the whole message to UCS2, since the parts share
  // one alphabet. The loop stops at the first such character.
  for (u16 i = 0; alphabet == EMS_ALPHABET_GSM7 && i < container->TextLength; ++i) {
    if (EmsGsmSeptets(container->pText[i]) == 0) alphabet = EMS_ALPHABET_UCS2;
  }
  Packer single(container, alphabet, forward != 0, false);
  Packer multi(container, alphabet, forward != 0, true);
  const Packer* used = &single;
  // The plain layout is tried first because concatenation costs room: 160 characters of the
  // default alphabet fit one part without it, but only 153 with it.
  if (!single.Run() || single.segments().size() > 1) {
    if (!multi.Run()) return ENotEnoughSpaceForSMS;
    used = &multi;
  }
  const std::vector<Segment>& segs = used->segments();
  // The parts carry the same reference, by which a receiver knows that they belong together.
  const u8 ref = static_cast<u8>(std::rand());
  SMS_PACKET_LIST* head = nullptr;
  // tail points to the link to be set next, so parts are appended in order. A node is linked only
  // after its next is null, so the list is properly ended if a later allocation fails and it has
  // to be freed.
  SMS_PACKET_LIST** tail = &head;
  for (size_t i = 0; i < segs.size(); ++i) {
    auto* node = static_cast<SMS_PACKET_LIST*>(MemMgr_Allocate(sizeof(SMS_PACKET_LIST)));
    if (node == nullptr) {
      FreeSMS_PACKET_LIST(head);
      return EOutOfMemory;
    }
    Fill(container, segs[i], alphabet, ref, static_cast<u8>(segs.size()), static_cast<u8>(i + 1), &node->packet);
    node->next = nullptr;
    *tail = node;
    tail = &node->next;
  }
  msg->pTpdu = head;
  msg->Total = static_cast<u8>(segs.size());
  msg->strip = used->stripped();
  return ENoError;
}

// Packs with forwarding allowed, so no tag is stripped.
ESTATUS EMS_Packer(const EMSTagOps* container, BUILDMSG* msg) { return EMS_PackWithForwarding(container, msg, 1, 1); }
