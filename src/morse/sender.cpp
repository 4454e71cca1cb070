#include "morse/sender.h"

#include "console/console.h"
#include "morse/code_table.h"
#include "shell/text.h"
#include "shell/traps.h"

namespace morse {

using shell::PollEvents;

namespace {
int g_tonePitch = ToneFrequency;
}

void SetTonePitch(int frequency) { g_tonePitch = frequency; }

double TickSecondsAt(double wordsPerMinute) { return 1.2 / wordsPerMinute; }

void SendMorse(std::string& text, float count) {
    PollEvents();
    text = shell::UpperCase(text);
    const float limit = count;
    for (float counter = 1.0f; counter <= limit; counter += 1.0f) {
        PollEvents();
        const auto pattern = LookUp(text);
        if (!pattern) continue;
        for (const char element : *pattern) {
            PollEvents();
            if (element == '.') {
                SendDot();
            } else {
                SendDash();
            }
        }
    }
}

void SendDot() {
    console::PlayNote(g_tonePitch, DotLength);
    console::PlayNote(0, ElementGap);
    PollEvents();
}

void SendDash() {
    console::PlayNote(g_tonePitch, DashLength);
    console::PlayNote(0, ElementGap);
    PollEvents();
}

}  // namespace morse
