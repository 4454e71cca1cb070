#include "shell/traps.h"

#include <utility>

#include "console/console.h"
#include "console/palette.h"

namespace shell {

namespace {

using TrapAction = void (*)();

struct Trap {
    TrapAction Action = nullptr;
    bool On = false;
};

Trap g_menuKey;
Trap g_quitKey;
bool g_silenced = false;

// The keys typed before F9 were meant for the screen it leaves, not for the menu.
void ActOnMenuKey() {
    console::DropKeysTypedBeforeF9();
    ReturnToMenu();
}
void ActOnQuitKey() { QuitProgram(); }

}  // namespace

ScopedTrapSilence::ScopedTrapSilence() : m_old(std::exchange(g_silenced, true)) {}
ScopedTrapSilence::~ScopedTrapSilence() { g_silenced = m_old; }

void InstallTraps() {
    g_silenced = false;
    g_menuKey = {};
    g_quitKey = {};
    console::SetStepHook(&PollEvents);
    g_menuKey.Action = &ActOnMenuKey;
    g_quitKey.Action = &ActOnQuitKey;
    g_menuKey.On = true;
    g_quitKey.On = true;
}

void PollEvents() {
    if (g_silenced) return;
    console::PumpKeys();
    const std::optional<console::FunctionKey> key = console::TakeFunctionKey();
    if (!key) return;
    const Trap& trap = *key == console::FunctionKey::F9 ? g_menuKey : g_quitKey;
    if (trap.On && trap.Action != nullptr) trap.Action();
}

void ArmMenuKey() {
    PollEvents();
    g_menuKey.On = true;
}

void ReturnToMenu() { throw MenuReturn{}; }

void QuitProgram(int status, std::string report) {
    ScopedTrapSilence silence;
    console::SetColours(console::LightGrey, console::Black);
    console::ClearScreen();
    console::StopSound();
    throw ProgramExit{status, std::move(report)};
}

}  // namespace shell
