#include "str_intern.h"

u16 str62_EncCharLenFromQuoPrint(const u8* pp_In, u16 vp_Available) {
  if (vp_Available == 0) {
    return 0;
  }
  if (pp_In[0] != '=' || vp_Available < 2) {
    return 1;
  }
  if (vp_Available >= 3) {
    if (str_HexValue(pp_In[1]) >= 0 && str_HexValue(pp_In[2]) >= 0) {
      return 3;
    }
    if ((pp_In[1] == '\r' && pp_In[2] == '\n') || (pp_In[1] == '\n' && pp_In[2] == '\r')) {
      return 3;
    }
  }
  return (pp_In[1] == '\r' || pp_In[1] == '\n') ? 2 : 1;
}
