// AT parser: the command table (searched in order; a row's index is its command
// number) and the handler triples (set/execute, test, read).
//
// Rows whose commands this parser does not serve yet answer every form with
// +CME ERROR: 4 (operation not supported), as 27.007 asks of a command the
// phone knows but cannot perform.
#include <cstring>

#include "atppriv.h"

namespace {
// Each value picks one triple in as_atp_Function, and a row of s_atp_CommandList carries it to tie
// a command name to its handlers. Several rows may share one value, so the numbers here are not
// the command numbers. The array below is filled by position alone: a name added or moved here
// needs its triple at the same place there, or every later command runs its neighbour's handlers.
// The compiler does not compare the two orders. The enum is local to this file, so code elsewhere
// reaches a triple through a row.
enum : u16 {
  // Nine rows use this value: B, L, M, N, P, T, S6, S11 and &S. Their names stay in the table so
  // that a lookup finds them, with an optional digit parameter, and each form of them leads to the
  // same handler. That handler also fills the test slot of many triples that have no value ranges
  // to report.
  F_IGNORE,
  F_NB,
  // This triple and the other single-letter or & commands that have a triple of their own fill the
  // set slot only, except for the S registers. Their rows carry SET alone, which matches the two
  // null slots. Widening such a row to ALL would offer test and read forms with no function behind
  // them, so the row's mask and the triple have to change together.
  F_E,
  F_Q,
  F_V,
  F_X,
  F_Z,
  F_AF,
  F_AC,
  F_AD,
  F_AV,
  F_AW,
  F_W,
  // One setter and one reader serve the S register rows, from S and S0 up to S10, apart from S6
  // and S11, which are ignored. The triple does not say which register is meant, so the handlers
  // need the command itself to know it. S1 shares the triple although its row allows only READ;
  // the row's mask is what makes it read-only.
  F_S,
  F_I,
  // Identification and action commands such as this one run in the set/execute slot with no
  // parameter. Their test form has nothing to list and goes to the ignoring handler, and the read
  // slot is null because their rows allow only SET and TEST.
  F_GCAP,
  // Three spellings reach this triple: +CGMI, +GMI and +FMI (rows 55, 95 and 104). The model and
  // revision triples below are shared in the same way by their C, plain and F spellings, so a
  // change to one of these handlers shows in all three commands.
  F_CGMI,
  F_CGMM,
  F_CGMR,
  // Shared by +CGSN and +GSN only; unlike the three before it, there is no F spelling in the
  // table.
  F_CGSN,
  F_CIMI,
  F_CMEE,
  F_CSCS,
  F_CPIN,
  F_CFUN,
  F_CREG,
  F_COPS,
  // The set/execute slot holds atp5_38CBCParameter, the same function as in F_CBC, and only the
  // test handlers differ. A change to that function therefore reaches both +CSQ and +CBC, and it
  // has to tell the two apart by something other than the triple.
  F_CSQ,
  F_CBC,
  F_CPAS,
  // There is no set handler: the indicators can be listed and read, not written. Its row allows
  // TEST and READ only, which keeps the null set slot out of reach as long as the two stay in
  // step.
  F_CIND,
  F_CMER,
  F_CMEC,
  F_CCLK,
  F_A,
  F_D,
  F_H,
  F_O,
  F_CBST,
  F_CRLP,
  F_CMOD,
  F_CSTA,
  // +CR and +CRC have their own setters and readers but share atp3_15BooleanTestCmd for the test
  // form, so the range it reports has to hold for both.
  F_CR,
  F_CRC,
  F_CEER,
  // The execute slot is atp5_5HCommand, the handler of H, so +CHUP and H hang up through the same
  // code. H may carry a digit parameter while the +CHUP row has none, so the handler has to cope
  // with its absence.
  F_CHUP,
  F_CSMS,
  F_CMGF,
  F_CSDH,
  F_CSCA,
  F_CSMP,
  // Serves both +CSAS and +CRES, which save and restore the message settings in 27.005. The two
  // rows are alike but for the name, so the direction can only come from the command, not from the
  // parameters.
  F_CSAS,
  F_CNMI,
  F_IPR,
  F_ICF,
  F_IFC,
  F_AK,
  // +FCLASS and #CLS are two names for one setting, so either command reads back what the other
  // has set.
  F_FCLASS,
  // Serves +FRH and +FTH, with one function in both the test and the read slot, so the two forms
  // are answered by the same code. F_FRM does the same for +FRM and +FTM but keeps separate test
  // and read functions. Neither has a set handler, and the four rows leave SET out.
  F_FRH,
  F_FRM,
  F_CPROT,
  F_CPMS,
  F_CMGD,
  F_CMGR,
  F_CMGL,
  F_BANDSEL,
  F_CPBS,
  F_CPBR,
  F_CPBF,
  F_CPBW,
  F_CNUM,
  F_PD,  // +CGDCONT, the packet data contexts
  // Also used by +CGQMIN, so the requested and the minimum quality of service profiles go through
  // the same three handlers, which must look at the command to know which profile is meant.
  F_CGQREQ,
  F_CGACT,
  F_CGPADDR,
  F_CGCLASS,
  F_CGATT,
  F_CGREG,
  F_CGDATA,
  F_GPRSCELL,
  // The difference between the two commands lies in their rows: +CMGS must have its first
  // parameter, whereas +CMGW may leave it out and accepts a third, text parameter. The shared
  // handler therefore cannot count on a first parameter being there.
  F_CMGS,  // +CMGS and +CMGW
  F_CMSS,
  F_CGSMS,
  // The set form reads an entry, so the number it takes is mandatory. The test and read forms
  // share atp13_OrgStatus and need no number.
  F_ORGR,  // the organiser's +SCXR, +TOXR, +ANXR, +RCXR
  // Shared by +SCXW, +TOXW, +ANXW and +RCXW. Their rows give only a maximum count (16, 27, 13 and
  // 18) and describe no single parameter, so the table says nothing of which fields are required
  // or what class they have; that knowledge has to be in the handler.
  F_ORGW,
  F_ORGD,
  // As with the organiser, the set form reads an entry and both other forms give the status. Here
  // two numbers are mandatory, not one.
  F_LOXR,
  F_LOXD,
  F_LOXE,
  F_LOXT,
  F_LOXC,
  // Twenty rows end in the one handler, which fills all three slots and so has to sort out both
  // the command and the form by itself. Switches come as pairs of rows without parameters, such as
  // VIBON and VIBOFF, so the wanted state is in the name and not in a value. A new row pointing
  // here does nothing useful until the handler knows its name or number.
  F_FACTORY,  // the factory commands that act on the handset
  F_FSIF,     // the PC tool's media files
  // The one command of this group with different functions for set and read. F_FSIF uses the same
  // function for both, and the others leave the read slot null.
  F_FSCD,
  F_FSCI,
  F_FSDI,
  F_FSDL,
  F_FSFE,
  F_FSFR,
  F_FSFW,
  F_FSSL,
  // The execute and read forms run the same function, so the command gives the same service with
  // or without the question mark. The software version, IMEI and TEST triples follow this pattern
  // too.
  F_INFO,  // identification
  F_SWVER,
  F_IMEINUM,
  // BATGETTABLE and BATGETLEVEL share this triple, and the one function fills all three slots, so
  // the handler has to tell the two commands apart. BATUPDATE is not among them; it goes to the
  // factory handler.
  F_BAT,
  F_TEST,
  F_BLUETH,
  // Last here although its row is number 3: the order of this list is independent of the order of
  // the rows, so a new triple can be added at the end, just before F_COUNT.
  F_DIRECT,  // D>, the dial from a phonebook entry
  // Has to stay last, as its value is the number of triples: F_IGNORE is 0 and F_DIRECT 107, so
  // F_COUNT is 108 and sizes as_atp_Function. With one triple too many the array does not compile,
  // but with one too few it does, and the last entry is silently filled with null handlers.
  F_COUNT
};
// Short names that keep each table row on one line. Rows join the forms with |, as in SET | READ,
// so each form must be a bit of its own. SET also covers the bare execute form: +CSQ takes no
// parameter, yet its row has SET | TEST.
constexpr u8 TEST = ATP_FORM_TEST, SET = ATP_FORM_SET, READ = ATP_FORM_READ, ALL = ATP_FORM_ALL;
// The class says what kind of value a parameter may be. TON is for parameters whose kind depends
// on the message format: in 27.005 the first parameter of +CMGS is a quoted address in text mode
// and a plain length in PDU mode, and +CMGL takes a status such as "ALL" in the one and a number
// in the other. DIAL is used by a single row, the D command, whose argument is a dial string
// without quotes.
constexpr u8 D = ATP_CLASS_DIGITS, TXT = ATP_CLASS_TEXT, DIAL = ATP_CLASS_DIAL, TON = ATP_CLASS_TEXT_OR_NUMBER;
}  // namespace

// Describes a parameter that may be left out. OPT(D, 3) becomes { ATP_OPTIONAL, ATP_CLASS_DIGITS,
// 0, 3 }. The third field is 0 in all rows, since neither this macro nor MAN lets a row set it. A
// handler behind such a parameter has to deal with it being absent.
#define OPT(c, l) \
  { ATP_OPTIONAL, (c), 0, (l) }
// The same layout for a parameter that must be given. In the rows below, mandatory parameters come
// before the optional ones, as in CMSS with one MAN and two OPT; parameters are told apart by
// position, so an optional one in front could not simply be dropped.
#define MAN(c, l) \
  { ATP_MANDATORY, (c), 0, (l) }
// Builds one row: name, maximum parameter count, allowed forms, triple, then the parameter
// descriptions. The count is not derived from the descriptions, so both must be edited together:
// CPBW says 22 and lists 22. With no descriptions the inner braces are empty and the entries are
// zero-filled, which is how A is written with a count of 0, but also KEY with a count of 30, where
// the row limits the number of parameters and describes none.
#define ROW(name, max, types, fn, ...)            \
  {                                               \
    (name), (max), (types), (fn), { __VA_ARGS__ } \
  }

// +CPBW: the 27.007 four (index, number, type, name), then the rest of the handset store's record
// (its handler checks each list's own count).
#define CPBW_PARAMETERS                                                                                               \
  OPT(D, 5), OPT(TXT, 44), OPT(D, 3), OPT(TXT, 120), OPT(TXT, 44), OPT(D, 3), OPT(TXT, 44), OPT(D, 3), OPT(TXT, 120), \
      OPT(TXT, 160), OPT(TXT, 60), OPT(TXT, 60), OPT(D, 3), OPT(D, 3), OPT(D, 5), OPT(D, 5), OPT(D, 3), OPT(TXT, 60), \
      OPT(TXT, 60), OPT(TXT, 44), OPT(TXT, 44), OPT(TXT, 44)

// For example, row 66 lets +COPS be set, tested and read, with up to three parameters: a mandatory
// digit, an optional digit and an optional text of length 10. Names are stored without AT or the
// plus sign, while & and # belong to the name. Inserting a row renumbers all that follow, so a new
// one goes at the end, as CFUN does at 165, with ATP_NB_COMMANDS raised to match. Too few rows
// would still compile and leave nameless zeroed ones. The numbers at the right are kept by hand.
// The extern gives the const array external linkage.
extern const t_atp_CommandList s_atp_CommandList[ATP_NB_COMMANDS] = {
    ROW("A", 0, SET, F_A),                                                                                    // 0
    ROW("B", 1, SET, F_IGNORE, OPT(D, 3)),                                                                    // 1
    ROW("D", 1, SET, F_D, OPT(DIAL, 41)),                                                                     // 2
    ROW("D>", 2, SET, F_DIRECT, MAN(TXT, 50), OPT(D, 3)),                                                     // 3
    ROW("E", 1, SET, F_E, OPT(D, 3)),                                                                         // 4
    ROW("H", 1, SET, F_H, OPT(D, 3)),                                                                         // 5
    ROW("I", 1, SET, F_I, OPT(D, 3)),                                                                         // 6
    ROW("L", 1, SET, F_IGNORE, OPT(D, 3)),                                                                    // 7
    ROW("M", 1, SET, F_IGNORE, OPT(D, 3)),                                                                    // 8
    ROW("N", 1, SET, F_IGNORE, OPT(D, 3)),                                                                    // 9
    ROW("O", 1, SET, F_O, OPT(D, 3)),                                                                         // 10
    ROW("P", 1, SET, F_IGNORE, OPT(D, 3)),                                                                    // 11
    ROW("Q", 1, SET, F_Q, OPT(D, 3)),                                                                         // 12
    ROW("T", 1, SET, F_IGNORE, OPT(D, 3)),                                                                    // 13
    ROW("S", 1, SET | READ, F_S, MAN(D, 3)),                                                                  // 14
    ROW("S0", 1, SET | READ, F_S, MAN(D, 3)),                                                                 // 15
    ROW("S1", 0, READ, F_S),                                                                                  // 16
    ROW("S2", 1, SET | READ, F_S, MAN(D, 3)),                                                                 // 17
    ROW("S3", 1, SET | READ, F_S, MAN(D, 3)),                                                                 // 18
    ROW("S4", 1, SET | READ, F_S, MAN(D, 3)),                                                                 // 19
    ROW("S5", 1, SET | READ, F_S, MAN(D, 3)),                                                                 // 20
    ROW("S6", 1, SET, F_IGNORE, OPT(D, 3)),                                                                   // 21
    ROW("S7", 1, SET | READ, F_S, MAN(D, 3)),                                                                 // 22
    ROW("S8", 1, SET | READ, F_S, MAN(D, 3)),                                                                 // 23
    ROW("S10", 1, SET | READ, F_S, MAN(D, 3)),                                                                // 24
    ROW("S11", 1, SET, F_IGNORE, OPT(D, 3)),                                                                  // 25
    ROW("V", 1, SET, F_V, OPT(D, 3)),                                                                         // 26
    ROW("W", 1, SET, F_W, OPT(D, 3)),                                                                         // 27
    ROW("X", 1, SET, F_X, OPT(D, 3)),                                                                         // 28
    ROW("Z", 1, SET, F_Z, OPT(D, 3)),                                                                         // 29
    ROW("&C", 1, SET, F_AC, OPT(D, 3)),                                                                       // 30
    ROW("&D", 1, SET, F_AD, OPT(D, 3)),                                                                       // 31
    ROW("&F", 1, SET, F_AF, OPT(D, 3)),                                                                       // 32
    ROW("&K", 1, SET, F_AK, OPT(D, 3)),                                                                       // 33
    ROW("&S", 1, SET, F_IGNORE, OPT(D, 3)),                                                                   // 34
    ROW("&V", 1, SET, F_AV, OPT(D, 3)),                                                                       // 35
    ROW("&W", 1, SET, F_AW, OPT(D, 3)),                                                                       // 36
    ROW("KEY", 30, ALL, F_FACTORY),                                                                           // 37
    ROW("RADIO", 30, ALL, F_FACTORY),                                                                         // 38
    ROW("SLEEP", 30, ALL, F_FACTORY),                                                                         // 39
    ROW("TEST", 0, ALL, F_TEST),                                                                              // 40
    ROW("KEYTRACE", 30, ALL, F_FACTORY),                                                                      // 41
    ROW("CPROT", 3, ALL, F_CPROT, MAN(D, 3), OPT(TXT, 10), OPT(D, 3)),                                        // 42
    ROW("BANDSEL", 1, SET, F_BANDSEL, MAN(D, 3)),                                                             // 43
    ROW("SWVER", 0, ALL, F_SWVER),                                                                            // 44
    ROW("BATGETTABLE", 0, ALL, F_BAT),                                                                        // 45
    ROW("BATGETLEVEL", 0, ALL, F_BAT),                                                                        // 46
    ROW("BATUPDATE", 0, SET, F_FACTORY),                                                                      // 47
    ROW("SOS", 0, SET, F_FACTORY),                                                                            // 48
    ROW("CPIN", 2, ALL, F_CPIN, MAN(TXT, 16), OPT(TXT, 8)),                                                   // 49
    ROW("CBC", 0, SET | TEST, F_CBC),                                                                         // 50
    ROW("CBST", 3, ALL, F_CBST, OPT(D, 3), OPT(D, 1), OPT(D, 1)),                                             // 51
    ROW("CCLK", 1, ALL, F_CCLK, MAN(TXT, 24)),                                                                // 52
    ROW("CEER", 0, SET | TEST, F_CEER),                                                                       // 53
    ROW("CIMI", 0, SET | TEST, F_CIMI),                                                                       // 54
    ROW("CGMI", 0, SET | TEST, F_CGMI),                                                                       // 55
    ROW("CGMM", 0, SET | TEST, F_CGMM),                                                                       // 56
    ROW("CGMR", 0, SET | TEST, F_CGMR),                                                                       // 57
    ROW("CGSN", 0, SET | TEST, F_CGSN),                                                                       // 58
    ROW("CHUP", 0, SET | TEST, F_CHUP),                                                                       // 59
    ROW("CIND", 0, TEST | READ, F_CIND),                                                                      // 60
    ROW("CMEC", 3, ALL, F_CMEC, OPT(D, 1), OPT(D, 1), OPT(D, 1)),                                             // 61
    ROW("CMEE", 1, ALL, F_CMEE, OPT(D, 1)),                                                                   // 62
    ROW("CMER", 5, ALL, F_CMER, OPT(D, 1), OPT(D, 1), OPT(D, 1), OPT(D, 1), OPT(D, 1)),                       // 63
    ROW("CMOD", 1, ALL, F_CMOD, OPT(D, 3)),                                                                   // 64
    ROW("CNUM", 0, SET | TEST, F_CNUM),                                                                       // 65
    ROW("COPS", 3, ALL, F_COPS, MAN(D, 1), OPT(D, 1), OPT(TXT, 10)),                                          // 66
    ROW("CPAS", 0, SET | TEST, F_CPAS),                                                                       // 67
    ROW("CPBF", 1, SET | TEST, F_CPBF, MAN(TXT, 60)),                                                         // 68
    ROW("CPBR", 2, SET | TEST, F_CPBR, MAN(D, 5), OPT(D, 5)),                                                 // 69
    ROW("CPBS", 1, ALL, F_CPBS, MAN(TXT, 4)),                                                                 // 70
    ROW("CPBW", 22, SET | TEST, F_CPBW, CPBW_PARAMETERS),                                                     // 71
    ROW("CR", 1, ALL, F_CR, OPT(D, 1)),                                                                       // 72
    ROW("CRC", 1, ALL, F_CRC, OPT(D, 1)),                                                                     // 73
    ROW("CREG", 1, ALL, F_CREG, OPT(D, 1)),                                                                   // 74
    ROW("CRLP", 5, ALL, F_CRLP, OPT(D, 3), OPT(D, 3), OPT(D, 3), OPT(D, 3), OPT(D, 1)),                       // 75
    ROW("CSCS", 1, ALL, F_CSCS, OPT(TXT, 10)),                                                                // 76
    ROW("CSQ", 0, SET | TEST, F_CSQ),                                                                         // 77
    ROW("CSTA", 1, ALL, F_CSTA, OPT(D, 3)),                                                                   // 78
    ROW("CMGD", 2, SET | TEST, F_CMGD, MAN(D, 3), OPT(D, 1)),                                                 // 79
    ROW("CMGF", 1, ALL, F_CMGF, OPT(D, 3)),                                                                   // 80
    ROW("CMGL", 1, SET | TEST, F_CMGL, OPT(TON, 10)),                                                         // 81
    ROW("CMGR", 1, SET | TEST, F_CMGR, MAN(D, 3)),                                                            // 82
    ROW("CMGS", 2, SET | TEST, F_CMGS, MAN(TON, 23), OPT(D, 3)),                                              // 83
    ROW("CMGW", 3, SET | TEST, F_CMGS, OPT(TON, 23), OPT(D, 3), OPT(TXT, 10)),                                // 84
    ROW("CMSS", 3, SET | TEST, F_CMSS, MAN(D, 3), OPT(TON, 23), OPT(D, 3)),                                   // 85
    ROW("CNMI", 5, ALL, F_CNMI, OPT(D, 3), OPT(D, 3), OPT(D, 3), OPT(D, 3), OPT(D, 3)),                       // 86
    ROW("CRES", 1, SET | TEST, F_CSAS, OPT(D, 3)),                                                            // 87
    ROW("CPMS", 3, ALL, F_CPMS, OPT(TXT, 4), OPT(TXT, 4), OPT(TXT, 4)),                                       // 88
    ROW("CSAS", 1, SET | TEST, F_CSAS, OPT(D, 3)),                                                            // 89
    ROW("CSCA", 2, ALL, F_CSCA, OPT(TXT, 24), OPT(D, 3)),                                                     // 90
    ROW("CSDH", 1, ALL, F_CSDH, OPT(D, 3)),                                                                   // 91
    ROW("CSMP", 4, ALL, F_CSMP, OPT(D, 4), OPT(TXT, 24), OPT(D, 4), OPT(D, 4)),                               // 92
    ROW("CSMS", 1, ALL, F_CSMS, OPT(D, 3)),                                                                   // 93
    ROW("GCAP", 0, SET | TEST, F_GCAP),                                                                       // 94
    ROW("GMI", 0, SET | TEST, F_CGMI),                                                                        // 95
    ROW("GMM", 0, SET | TEST, F_CGMM),                                                                        // 96
    ROW("GMR", 0, SET | TEST, F_CGMR),                                                                        // 97
    ROW("GSN", 0, SET | TEST, F_CGSN),                                                                        // 98
    ROW("ICF", 2, ALL, F_ICF, OPT(D, 3), OPT(D, 3)),                                                          // 99
    ROW("IFC", 2, ALL, F_IFC, OPT(D, 3), OPT(D, 3)),                                                          // 100
    ROW("IPR", 1, ALL, F_IPR, OPT(D, 6)),                                                                     // 101
    ROW("FCLASS", 1, ALL, F_FCLASS, OPT(D, 3)),                                                               // 102
    ROW("#CLS", 1, ALL, F_FCLASS, OPT(D, 3)),                                                                 // 103
    ROW("FMI", 0, SET | TEST, F_CGMI),                                                                        // 104
    ROW("FMM", 0, SET | TEST, F_CGMM),                                                                        // 105
    ROW("FMR", 0, SET | TEST, F_CGMR),                                                                        // 106
    ROW("FRH", 0, TEST | READ, F_FRH),                                                                        // 107
    ROW("FRM", 0, TEST | READ, F_FRM),                                                                        // 108
    ROW("FTH", 0, TEST | READ, F_FRH),                                                                        // 109
    ROW("FTM", 0, TEST | READ, F_FRM),                                                                        // 110
    ROW("CGQREQ", 30, ALL, F_CGQREQ),                                                                         // 111
    ROW("CGQMIN", 30, ALL, F_CGQREQ),                                                                         // 112
    ROW("CGDCONT", 6, ALL, F_PD, OPT(D, 2), OPT(TXT, 5), OPT(TXT, 100), OPT(TXT, 15), OPT(D, 1), OPT(D, 1)),  // 113
    ROW("CGACT", 30, ALL, F_CGACT),                                                                           // 114
    ROW("CGDATA", 30, SET | TEST, F_CGDATA),                                                                  // 115
    ROW("CGPADDR", 30, ALL, F_CGPADDR),                                                                       // 116
    ROW("CGSMS", 1, ALL, F_CGSMS, OPT(D, 3)),                                                                 // 117
    ROW("CGCLASS", 30, ALL, F_CGCLASS),                                                                       // 118
    ROW("CGATT", 30, ALL, F_CGATT),                                                                           // 119
    ROW("CGREG", 30, ALL, F_CGREG),                                                                           // 120
    ROW("GPRSCELL", 1, SET | READ, F_GPRSCELL, OPT(D, 5)),                                                    // 121
    ROW("INFO", 0, ALL, F_INFO),                                                                              // 122
    ROW("SCXR", 1, ALL, F_ORGR, MAN(D, 3)),                                                                   // 123
    ROW("SCXW", 16, SET, F_ORGW),                                                                             // 124
    ROW("SCXD", 1, SET, F_ORGD, MAN(D, 3)),                                                                   // 125
    ROW("TOXR", 1, ALL, F_ORGR, MAN(D, 3)),                                                                   // 126
    ROW("TOXW", 27, SET, F_ORGW),                                                                             // 127
    ROW("TOXD", 1, SET, F_ORGD, MAN(D, 3)),                                                                   // 128
    ROW("ANXR", 1, ALL, F_ORGR, MAN(D, 3)),                                                                   // 129
    ROW("ANXW", 13, SET, F_ORGW),                                                                             // 130
    ROW("ANXD", 1, SET, F_ORGD, MAN(D, 3)),                                                                   // 131
    ROW("RCXR", 1, ALL, F_ORGR, MAN(D, 3)),                                                                   // 132
    ROW("RCXW", 18, SET, F_ORGW),                                                                             // 133
    ROW("RCXD", 1, SET, F_ORGD, MAN(D, 3)),                                                                   // 134
    ROW("LOXR", 2, ALL, F_LOXR, MAN(D, 3), MAN(D, 3)),                                                        // 135
    ROW("LOXD", 2, SET, F_LOXD, MAN(D, 3), MAN(D, 3)),                                                        // 136
    ROW("LOXE", 1, SET, F_LOXE, MAN(D, 3)),                                                                   // 137
    ROW("LOXT", 0, SET, F_LOXT),                                                                              // 138
    ROW("LOXC", 0, SET, F_LOXC),                                                                              // 139
    ROW("FSIF", 0, SET | READ, F_FSIF),                                                                       // 140
    ROW("FSCD", 30, ALL, F_FSCD),                                                                             // 141
    ROW("FSDI", 30, ALL, F_FSDI),                                                                             // 142
    ROW("FSDL", 30, ALL, F_FSDL),                                                                             // 143
    ROW("FSFE", 30, ALL, F_FSFE),                                                                             // 144
    ROW("FSFR", 30, ALL, F_FSFR),                                                                             // 145
    ROW("FSFW", 30, ALL, F_FSFW),                                                                             // 146
    ROW("FSSL", 30, ALL, F_FSSL),                                                                             // 147
    ROW("FSCI", 30, ALL, F_FSCI),                                                                             // 148
    ROW("TRACE", 30, ALL, F_FACTORY),                                                                         // 149
    ROW("BLOCKING", 0, SET, F_FACTORY),                                                                       // 150
    ROW("BLTON", 0, SET, F_FACTORY),                                                                          // 151
    ROW("BLTOFF", 0, SET, F_FACTORY),                                                                         // 152
    ROW("KYDON", 0, SET, F_FACTORY),                                                                          // 153
    ROW("KYDOFF", 0, SET, F_FACTORY),                                                                         // 154
    ROW("VIBON", 0, SET, F_FACTORY),                                                                          // 155
    ROW("VIBOFF", 0, SET, F_FACTORY),                                                                         // 156
    ROW("TSMDON", 0, SET, F_FACTORY),                                                                         // 157
    ROW("TSMDOFF", 0, SET, F_FACTORY),                                                                        // 158
    ROW("SIMPTST", 1, SET, F_FACTORY),                                                                        // 159
    ROW("IMEINUM", 0, ALL, F_IMEINUM),                                                                        // 160
    ROW("KEYCHKON", 0, SET, F_FACTORY),                                                                       // 161
    ROW("KEYCHKOFF", 0, SET, F_FACTORY),                                                                      // 162
    ROW("BLUETH", 0, ALL, F_BLUETH),                                                                          // 163
    ROW("BTSGFSK", 30, ALL, F_FACTORY),                                                                       // 164
    // 27.007 phone functionality: modem programs switch the phone on with it at start.
    ROW("CFUN", 2, ALL, F_CFUN, OPT(D, 1), OPT(D, 1)),  // 165
};

#undef ROW
#undef MAN
#undef OPT

// The inner braces hold the three slots in a fixed order: set/execute, test, read. Traced for
// +CREG?: row 74 carries F_CREG, which is 25, and entry 25 has atp3_28CREGReadCmd in its third
// slot. The names in the comments are only a reading aid; position alone decides, so entries must
// follow the enum one for one. A null slot means that the form has no handler, and calling through
// it would be undefined. Swapping two functions inside a triple compiles without complaint,
// because all slots have the same type.
extern const t_atp_Function as_atp_Function[F_COUNT] = {
    /* F_IGNORE */ {{atp5_99IgnoredCommand, atp5_99IgnoredCommand, atp5_99IgnoredCommand}},
    /* F_NB */ {{atp5_98NotSupported, atp5_98NotSupported, atp5_98NotSupported}},
    /* F_E */ {{atp5_3ECommand, nullptr, nullptr}},
    /* F_Q */ {{atp5_12QCommand, nullptr, nullptr}},
    /* F_V */ {{atp5_11VCommand, nullptr, nullptr}},
    /* F_X */ {{atp5_14XCommand, nullptr, nullptr}},
    /* F_Z */ {{atp5_15ZCommand, nullptr, nullptr}},
    /* F_AF */ {{atp5_16zFCommand, nullptr, nullptr}},
    /* F_AC */ {{atp5_17zCCommand, nullptr, nullptr}},
    /* F_AD */ {{atp5_18zDCommand, nullptr, nullptr}},
    /* F_AV */ {{atp5_34zVCommand, nullptr, nullptr}},
    /* F_AW */ {{atp5_35zWCommand, nullptr, nullptr}},
    /* F_W */ {{atp5_56WCommand, nullptr, nullptr}},
    /* F_S */ {{atp5_19SetSParameter, nullptr, atp3_12SReadCmd}},
    /* F_I */ {{atp5_39ICommand, nullptr, nullptr}},
    /* F_GCAP */ {{atp5_67GCAPCommand, atp5_99IgnoredCommand, nullptr}},
    /* F_CGMI */ {{atp5_30CGMICommand, atp5_99IgnoredCommand, nullptr}},
    /* F_CGMM */ {{atp5_31CGMMCommand, atp5_99IgnoredCommand, nullptr}},
    /* F_CGMR */ {{atp5_32CGMRCommand, atp5_99IgnoredCommand, nullptr}},
    /* F_CGSN */ {{atp5_33CGSNCommand, atp5_99IgnoredCommand, nullptr}},
    /* F_CIMI */ {{atp5_81CIMICommand, atp5_99IgnoredCommand, nullptr}},
    /* F_CMEE */ {{atp5_27SetCMEEParameter, atp3_25CMEETestCmd, atp3_26CMEEReadCmd}},
    /* F_CSCS */ {{atp5_48SetCSCSParameter, atp3_44CSCSTestCmd, atp3_45CSCSReadCmd}},
    /* F_CPIN */ {{atp5_200SetCPINParameter, atp5_99IgnoredCommand, atp5_202CPINReadCmd}},
    /* F_CFUN */ {{atp5_70CFUNCommand, atp3_71CFUNTestCmd, atp3_72CFUNReadCmd}},
    /* F_CREG */ {{atp5_36SetCREGParameter, atp3_27CREGTestCmd, atp3_28CREGReadCmd}},
    /* F_COPS */ {{atp5_37SetCOPSParameter, atp3_29COPSTestCmd, atp3_30COPSReadCmd}},
    /* F_CSQ */ {{atp5_38CBCParameter, atp3_36CSQTestCmd, nullptr}},
    /* F_CBC */ {{atp5_38CBCParameter, atp3_31CBCTestCmd, nullptr}},
    /* F_CPAS */ {{atp5_53CPASCommand, atp3_53CPASTestCmd, nullptr}},
    /* F_CIND */ {{nullptr, atp3_37CINDTestCmd, atp3_38CINDReadCmd}},
    /* F_CMER */ {{atp5_44CMERSetCmd, atp3_39CMERTestCmd, atp3_40CMERReadCmd}},
    /* F_CMEC */ {{atp5_45CMECSetCmd, atp3_41CMECTestCmd, atp3_42CMECReadCmd}},
    /* F_CCLK */ {{atp5_46CCLKCommand, atp5_99IgnoredCommand, atp3_43CCLKReadCmd}},
    /* F_A */ {{atp5_2ACommand, nullptr, nullptr}},
    /* F_D */ {{atp5_1DCommand, nullptr, nullptr}},
    /* F_H */ {{atp5_5HCommand, nullptr, nullptr}},
    /* F_O */ {{atp5_13OCommand, nullptr, nullptr}},
    /* F_CBST */ {{atp5_10SetCBSTParameter, atp3_10CBSTTestCmd, atp3_11CBSTReadCmd}},
    /* F_CRLP */ {{atp5_4SetCRLPParameter, atp3_1CRLPTestCmd, atp3_2CRLPReadCmd}},
    /* F_CMOD */ {{atp5_20SetCMODParameter, atp3_14CMODTestCmd, atp3_13CMODReadCmd}},
    /* F_CSTA */ {{atp5_8SetCSTAParameter, atp3_18CSTATestCmd, atp3_19CSTAReadCmd}},
    /* F_CR */ {{atp5_23SetCRParameter, atp3_15BooleanTestCmd, atp3_17CRReadCmd}},
    /* F_CRC */ {{atp5_22SetCRCParameter, atp3_15BooleanTestCmd, atp3_16CRCReadCmd}},
    /* F_CEER */ {{atp5_42CEERCommand, atp5_99IgnoredCommand, nullptr}},
    /* F_CHUP */ {{atp5_5HCommand, atp5_99IgnoredCommand, nullptr}},
    /* F_CSMS */ {{atp5_51CSMSSetCmd, atp3_49CSMSTestCmd, atp3_50CSMSReadCmd}},
    /* F_CMGF */ {{atp5_54CMGFSetCmd, atp3_54CMGFTestCmd, atp3_55CMGFReadCmd}},
    /* F_CSDH */ {{atp5_58SetCSDHParameter, atp3_58CSDHTestCmd, atp3_59CSDHReadCmd}},
    /* F_CSCA */ {{atp5_55CSCASetCmd, atp5_99IgnoredCommand, atp3_56CSCAReadCmd}},
    /* F_CSMP */ {{atp5_57CSMPSetCmd, atp5_99IgnoredCommand, atp3_57CSMPReadCmd}},
    /* F_CSAS */ {{atp5_59SettingsSetCmd, atp3_60SettingsTestCmd, nullptr}},
    /* F_CNMI */ {{atp5_61CNMISetCmd, atp3_63CNMITestCmd, atp3_64CNMIReadCmd}},
    /* F_IPR */ {{atp5_6SetIPRParameter, atp3_3IPRTestCmd, atp3_4IPRReadCmd}},
    /* F_ICF */ {{atp5_40SetICFParameter, atp3_32ICFTestCmd, atp3_33ICFReadCmd}},
    /* F_IFC */ {{atp5_41SetIFCParameter, atp3_34IFCTestCmd, atp3_35IFCReadCmd}},
    /* F_AK */ {{atp5_43zKCommand, nullptr, nullptr}},
    /* F_FCLASS */ {{atp5_7SetFCLASSParameter, atp3_5FCLASSTestCmd, atp3_6FCLASSReadCmd}},
    /* F_FRH */ {{nullptr, atp3_7FRH_FTHReadTestCmd, atp3_7FRH_FTHReadTestCmd}},
    /* F_FRM */ {{nullptr, atp3_8FRM_FTMTestCmd, atp3_9FRM_FTMReadCmd}},
    /* F_CPROT */ {{atp5_70CProtSetCmd, atp3_62CProtCmd, nullptr}},
    /* F_CPMS */ {{atp5_52CPMSSetCmd, atp3_51CPMSTestCmd, atp3_52CPMSReadCmd}},
    /* F_CMGD */ {{atp5_50CMGDSetCmd, atp5_99IgnoredCommand, nullptr}},
    /* F_CMGR */ {{atp5_60CMGRSetCmd, atp5_99IgnoredCommand, nullptr}},
    /* F_CMGL */ {{atp5_62CMGLSetCmd, atp3_46CMGLTestCmd, nullptr}},
    /* F_BANDSEL */ {{atp5_352BandSelectionCmd, nullptr, nullptr}},
    /* F_CPBS */ {{atp5_9SetCPBSParameter, atp3_20CPBSTestCmd, atp3_22CPBSReadCmd}},
    /* F_CPBR */ {{atp3_22CPBRSetCmd, atp3_22CPBRTestCmd, nullptr}},
    /* F_CPBF */ {{atp3_22CPBFSetCmd, atp3_22CPBFTestCmd, nullptr}},
    /* F_CPBW */ {{atp3_22CPBWSetCmd, atp3_22CPBWTestCmd, nullptr}},
    /* F_CNUM */ {{atp5_28CNUMCommand, atp5_99IgnoredCommand, nullptr}},
    /* F_PD */ {{atp5_72CGDCONTSetCmd, atp3_67CGDCONTTestCmd, atp3_68CGDCONTReadCmd}},
    /* F_CGQREQ */ {{atp5_71CGQREQSetCmd, atp3_65CGQREQTestCmd, atp3_66CGQREQReadCmd}},
    /* F_CGACT */ {{atp5_73CGACTSetCmd, atp3_69CGACTTestCmd, atp3_70CGACTReadCmd}},
    /* F_CGPADDR */ {{atp3_73CGPADDRReadCmd, atp3_72CGPADDRTestCmd, nullptr}},
    /* F_CGCLASS */ {{atp5_76CGCLASSSetCmd, atp3_76CGCLASSTestCmd, atp3_77CGCLASSReadCmd}},
    /* F_CGATT */ {{atp5_77CGATTSetCmd, atp3_78CGATTTestCmd, atp3_79CGATTReadCmd}},
    /* F_CGREG */ {{atp5_78SetCGREGParameter, atp3_80CGREGTestCmd, atp3_81CGREGReadCmd}},
    /* F_CGDATA */ {{atp5_74CGDATASetCmd, atp3_71CGDATATestCmd, nullptr}},
    /* F_GPRSCELL */ {{atp5_79GprsCellSetCmd, nullptr, atp3_82GprsCellReadCmd}},
    /* F_CMGS */ {{atp5_63CMGSWSetCmd, atp5_99IgnoredCommand, nullptr}},
    /* F_CMSS */ {{atp5_64CMSSSetCmd, atp5_99IgnoredCommand, nullptr}},
    /* F_CGSMS */ {{atp5_75CGSMSSetCmd, atp3_74CGSMSTestCmd, atp3_75CGSMSReadCmd}},
    /* F_ORGR */ {{atp13_OrgRead, atp13_OrgStatus, atp13_OrgStatus}},
    /* F_ORGW */ {{atp13_OrgWrite, nullptr, nullptr}},
    /* F_ORGD */ {{atp13_OrgDelete, nullptr, nullptr}},
    /* F_LOXR */ {{atp13_LogRead, atp13_LogStatus, atp13_LogStatus}},
    /* F_LOXD */ {{atp13_LogDelete, nullptr, nullptr}},
    /* F_LOXE */ {{atp13_LogErase, nullptr, nullptr}},
    /* F_LOXT */ {{atp13_LogTimes, nullptr, nullptr}},
    /* F_LOXC */ {{atp13_LogCosts, nullptr, nullptr}},
    /* F_FACTORY */ {{atp5_121FactoryCommand, atp5_121FactoryCommand, atp5_121FactoryCommand}},
    /* F_FSIF */ {{atp14_FsifCommand, nullptr, atp14_FsifCommand}},
    /* F_FSCD */ {{atp14_FscdSetCommand, atp5_99IgnoredCommand, atp14_FscdReadCommand}},
    /* F_FSCI */ {{atp14_FsciCommand, atp5_99IgnoredCommand, nullptr}},
    /* F_FSDI */ {{atp14_FsdiCommand, atp5_99IgnoredCommand, nullptr}},
    /* F_FSDL */ {{atp14_FsdlCommand, atp5_99IgnoredCommand, nullptr}},
    /* F_FSFE */ {{atp14_FsfeCommand, atp5_99IgnoredCommand, nullptr}},
    /* F_FSFR */ {{atp14_FsfrCommand, atp5_99IgnoredCommand, nullptr}},
    /* F_FSFW */ {{atp14_FsfwCommand, atp5_99IgnoredCommand, nullptr}},
    /* F_FSSL */ {{atp14_FsslCommand, atp5_99IgnoredCommand, nullptr}},
    /* F_INFO */ {{atp15_InfoCommand, atp5_99IgnoredCommand, atp15_InfoCommand}},
    /* F_SWVER */ {{atp15_SwverCommand, atp5_99IgnoredCommand, atp15_SwverCommand}},
    /* F_IMEINUM */ {{atp15_ImeiNumCommand, atp5_99IgnoredCommand, atp15_ImeiNumCommand}},
    /* F_BAT */ {{atp15_BatteryCommand, atp15_BatteryCommand, atp15_BatteryCommand}},
    /* F_TEST */ {{atp15_TestCommand, atp5_99IgnoredCommand, atp15_TestCommand}},
    /* F_BLUETH */ {{atp5_714BlueToothTest, atp5_714BlueToothTest, atp5_714BlueToothTest}},
    /* F_DIRECT */ {{atp5_29DirectDialCommand, nullptr, nullptr}},
};

// Turns a command name into its row index, which is also its command number. The comparison is
// exact and case-sensitive: "S" gives 14 and never matches "S0", "CGMI" gives 55 and "GMI" 95
// although both share a triple, and "csq" or "+CSQ" finds nothing. The name must be a terminated
// string and not null, since strcmp reads it at once. An empty name matches no row.
u8 atp4_102RowOfName(const char* pp_Name) {
  // A plain scan from row 0, so if a name were ever entered twice, the lower row would win. The
  // counter is a u8, which suits the 166 rows here; with 256 rows or more it would wrap to 0
  // before reaching the limit, and an unknown name would keep the loop running for ever.
  for (u8 i = 0; i < ATP_NB_COMMANDS; ++i)
    if (!std::strcmp(s_atp_CommandList[i].p_Command, pp_Name)) return i;
  // The miss value shares the u8 range with real rows, so ATP_NO_COMMAND has to lie outside 0 to
  // 165 and remain outside as rows are added. Callers must compare with it before using the result
  // as an index into s_atp_CommandList.
  return ATP_NO_COMMAND;
}
