// The text of a failed request: by operation type for cause selection 0, by
// the first row of the first group of the selection otherwise, "Unknown error"
// when nothing matches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lk1text.h"
#include "lk2err.h"

namespace {

TEST(LookErrorText, FirstMatchOrUnknownError) {
  const struct {
    u16 op;
    u8 select, cause;
    const char* text;
  } cases[] = {
      {0x2D02, 0, 0, "Answer failed"},   // APPI_CALL_ANSWER_ERR
      {0x2D02, 0, 77, "Answer failed"},  // the cause does not matter for the default list
      {0x2D3A, 0, 0, "Call ended failed"},
      {0x2C13, 0, 0, "Registration lost"},  // APPI_NET_NO_REGISTRATION_IND
      {0x2B32, 0, 0, "Unstructured send error"},
      {0x345A, 0, 0, "Failed to end call"},   // the last row
      {0x1234, 0, 0, "Unknown error"},        // not in the default list
      {0x2D02, 16, 64, "Protected by PIN1"},  // not the later row "No SIM redial"
      {0x2D02, 16, 141, "Not available"},     // not the later row "Phone number missing"
      {0x2D02, 16, 74, "Number too long"},
      {0x2D02, 16, 72, "SIM\nmemory full"},
      {0x2D02, 16, 146, "Phone number formidden"},
      {0x2D02, 16, 202, "List initializing"},  // the group's last row
      {0x2D02, 16, 3, "Unknown error"},        // not in the group
      {0x2D02, 24, 2, "IMEI corrupted"},
      {0x2D02, 18, 130, "MMI disconnected"},
      {0x2D02, 65, 43, "Call failed"},
      {0x2D02, 65, 44, "Call failed"},
      {0x2D02, 65, 45, "Failed"},
      {0x2D02, 67, 17, "User busy"},
      {0x2D02, 69, 8, "Operator Det. barring"},
      {0x2D02, 66, 12, "Location area not allowed"},
      {0x2D02, 73, 127, "Not allowed"},
      {0x2D02, 163, 126, "Max party in MPTY exceeded"},
      {0x2D02, 129, 3, "Resource Limitation"},
      {0x2D02, 176, 4, " Phone\nmemory full"},
      {0x2D02, 176, 0, "No error"},
      {0x2D02, 99, 0, "Unknown error"},  // a selection that is not in the list
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.op << std::dec << " " << int(c.select) << "/" << int(c.cause));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lk2_13ErrorText(c.op, c.select, c.cause))), c.text);
  }
}

TEST(LookErrorText, TheTablesHaveTheirRows) {
  int defaults = 0;
  while (ga_DefaultErrorList[defaults].v_TextId != 0) ++defaults;
  EXPECT_EQ(defaults, 57);
  int groups = 0;
  while (ga_CauseSelectList[groups].p_Causes != nullptr) ++groups;
  EXPECT_EQ(groups, 15);
  // Cause 64 of selection 16 names text 2248, never 2280.
  EXPECT_EQ(lk2_13ErrorText(0, 16, 64), lk_get_text(2248));
}

// Every label the error tables and the engine's widgets name has its English text (no "L<number>" stand-in).
TEST(LookErrorText, EveryLabelTheEngineNamesHasItsText) {
  std::vector<u16> ids = {LK_LABEL_UNKNOWN_ERROR, LK_LABEL_MAX,   LK_LABEL_LONG_NUMBER_UNIT, LK_LABEL_RECHARGE_BATTERY,
                          LK_LABEL_INFORMATION,   LK_LABEL_ERROR, LK_LABEL_WARNING};
  for (const t_DefaultError* d = ga_DefaultErrorList; d->v_TextId != 0; ++d) ids.push_back(d->v_TextId);
  for (const t_CauseSelect* g = ga_CauseSelectList; g->p_Causes != nullptr; ++g) {
    for (const t_CauseText* r = g->p_Causes; r->v_TextId != 0; ++r) ids.push_back(r->v_TextId);
  }
  for (u16 id : ids) {
    ASSERT_LT(id, LK_NB_LABELS);
    const std::string text = lk_Text[0][id];
    EXPECT_FALSE(text.empty() || text == "L" + std::to_string(id)) << id;
  }
}

}  // namespace
