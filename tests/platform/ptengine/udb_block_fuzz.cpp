// Fuzz target: any 1,024 octets as the stored user dictionary, attached to a field
// of the predictive-text engine and then used (keys, candidates, an added word).
// The engine must reinitialise what is malformed, never read past the block, and
// never stop. The first input octet chooses whether the block's check is made to
// match its records, so that the record walk itself is reached.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "english_ldb.h"

namespace {

T9STATUS Request(T9FieldInfo*, T9Request* r) {
  if (r->mType == T9REQWORDCHECK) r->data.check.nAnswer = 1;
  return T9STATNONE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The block on the heap at its exact size, so that a read past it is caught.
  auto* udb = new T9UdbInfo;
  std::memset(udb, 0, sizeof *udb);
  std::memcpy(udb, data + 1, size - 1 < sizeof *udb ? size - 1 : sizeof *udb);
  if (data[0] & 1) {
    udb->wDataSize = T9UDB_SIZE;
    udb->wSymbolClass = T9SYMCLASS_UNICODE;
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < sizeof udb->aData; ++i) sum = static_cast<std::uint16_t>(sum + udb->aData[i]);
    udb->wDataCheck = sum;  // matches only when the records fill the data area; often they do not
  }
  std::uint16_t text[40] = {};
  alignas(4) std::uint8_t priv[T9PRIVATE_SIZE] = {};
  T9FieldInfo f{};
  f.psTxtBuf = text;
  f.nBufLenMax = 32;
  f.nLdbNum = 0x09;
  f.dwStateBits = T9STATEPREDICT;
  f.pT9Private = priv;
  f.pUdbInfo = udb;
  f.T9HandleRequest = Request;
  f.T9ReadLdbData = ReadEnglishLdb;
  T9Event e{};
  e.mType = T9EVTINIT;
  if (T9HandleEvent(&f, &e) == T9STATNONE) {
    // Key sequences drawn from the input, candidates stepped, a word added.
    for (std::size_t i = 1 + sizeof *udb; i < size && i < 1 + sizeof *udb + 64; ++i) {
      const std::uint16_t k = data[i] % 24;
      HandleKeyEvent(&f, k);
      if (k == 0) {
        e = {};
        e.mType = T9EVTCTRL;
        e.data.ctrl.mCtrlID = T9CTRLADDWORD;
        T9HandleEvent(&f, &e);
      }
    }
    for (std::uint16_t k : {4, 6, 6, 3, 17, 17, 18, 20, 2, 2, 17}) HandleKeyEvent(&f, k);
    e = {};
    e.mType = T9EVTCTRL;
    e.data.ctrl.mCtrlID = T9CTRLADDWORD;
    T9HandleEvent(&f, &e);
  }
  delete udb;
  return 0;
}
