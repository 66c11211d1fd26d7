// Decoder and encoder choice by transfer encoding, shared by the UCS-2 string functions.
#include "str_intern.h"

t_str_DecodeChar str_DecoderFor(u8 vp_Encoding, bool vp_TwoBytes) {
  switch (vp_Encoding) {
    case 0:
      return vp_TwoBytes ? str11_DecCharFromNone2 : str10_DecCharFromNone1;
    case 2:
      return str13_DecCharFromUtf8;
    case 4:
      return str14_DecCharFromQuoPrint;
    case 6:
      return str17_DecCharFromUtf8QuoPrint;
    case 16:
      return str16_DecCharFromVersit;
    case 18:
      return str18_DecCharFromUtf8Versit;
    case 20:
      return str19_DecCharFromQuoPrintVersit;
    case 22:
      return str1A_DecCharFromUtf8QuoPrintVersit;
    default:
      return nullptr;
  }
}

t_str_EncodeChar str_EncoderFor(u8 vp_Encoding, bool vp_TwoBytes) {
  switch (vp_Encoding) {
    case 0:
      return vp_TwoBytes ? str31_EncCharToNone2 : str30_EncCharToNone1;
    case 2:
      return str33_EncCharToUtf8;
    case 4:
      return str34_EncCharToQuoPrint;
    case 6:
      return str37_EncCharToUtf8QuoPrint;
    case 16:
      return str36_EncCharToVersit;
    case 18:
      return str38_EncCharToUtf8Versit;
    case 20:
      return str39_EncCharToQuoPrintVersit;
    case 22:
      return str3A_EncCharToUtf8QuoPrintVersit;
    default:
      return nullptr;
  }
}
