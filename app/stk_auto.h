// `handset --stk-auto`: the program plays the user of the toolkit menu in front of the real
// toolkit process (54). The look routes the toolkit's indications to the toolkit-menu
// application, which is not built yet; the stand-in follows them at the kernel's send trace
// point and answers each as the user interface (process 51) would, a second later: a text is
// read and cleared, a question answered yes ('1' digits for an input), the first item of a
// selection chosen, a call or notification accepted, a report taken, a browser launched. Once
// the session of a SET UP MENU has ended and the handset is registered, the menu's first item
// is selected. At the end the
// card's toolkit exchange is printed: each terminal response and envelope it got in hex, and
// what of its script is left or differed.
#pragma once

#include <cstdio>
#include <string>

namespace app {

bool stk_auto_parse_option(int argc, char** argv, int& i, std::string* error);
void stk_auto_usage(std::FILE* f);
void stk_auto_attach();
// The stand-in the option runs, as `handset --stubs` lists it; null without the option.
const char* stk_auto_stand_in();
void stk_auto_finish();

}  // namespace app
