// `handset --alarm HH:MM`: the morning call set on at that minute of the handset's clock, as the
// organiser sets it: its record (alarm 0, on) and the clock's daily alarm in its list, then the
// clock's alarm checking started (RTC_INIT_REQ, the organiser's request at start-up, a stand-in
// here). The program does it from the browser's network process (WNET, a placeholder here) 100 ms
// after the clock's first message, and prints "alarm: HH:MM set at S s
// (clock HH:MM:SS)". At the minute the clock's alarm event reaches the user interface, which
// rings the alarm screen.
#pragma once

#include <cstdio>
#include <string>

namespace app {

bool alarm_parse_option(int argc, char** argv, int& i, std::string* error);
void alarm_usage(std::FILE* f);
void alarm_attach();
// The stand-in the option runs, as `handset --stubs` lists it; null without the option.
const char* alarm_stand_in();

}  // namespace app
