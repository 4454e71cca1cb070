#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>

#include "console/random.h"
#include "console/text_file.h"
#include "morse/sender.h"
#include "render/mode_sound.h"
#include "render/render.h"
#include "shell/settings.h"
#include "shell/traps.h"
#include "support/scripted_console.h"
#include "support/temporary_folder.h"

namespace {

using namespace testing_support;

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

constexpr double TimeOfDay = 1000.25;  // the screen's seed: hundredths of a second

// The program's screen on one virtual clock; the render's sound on another, with the spacing
// the screen's menu keys B and J set (a character gap of 6 ticks, a group gap of 23).
struct SideBySide {
    ProgramRun screen;

    SideBySide() { screen.clock.SetTimeOfDay(TimeOfDay); }

    std::string ScreenTimeline(const std::string& keys, std::string_view commandLine = "") {
        screen.keys.Type("BJ" + keys);
        EXPECT_THROW(RunProgram(commandLine), ScriptExhausted) << ScreenText(screen.Screen());
        EXPECT_THROW(console::AwaitKey(), ScriptExhausted);  // plays the queue out
        return screen.tone.Timeline();
    }

    template <typename Render>
    static std::string RenderTimeline(Render render) {
        ProgramRun run;
        shell::InstallTraps();
        shell::SetCharacterSpacing(2);
        shell::SetGroupSpacing(5);
        render();
        EXPECT_THROW(console::AwaitKey(), ScriptExhausted);
        return run.tone.Timeline();
    }
};

// The groups a render sends are the random-characters screen's, drawn and sent by the same
// code: from the same seed they are the same characters, note for note, as the row shows them.
TEST(ModeSoundTest, RenderedGroupsAreTheScreensNoteForNote) {
    SideBySide sides;
    const std::string screen = sides.ScreenTimeline("465\rYYM");
    const std::string row = RowText(sides.screen.Screen(), 7, 2, 79);
    std::string sent;
    const std::string rendered = SideBySide::RenderTimeline([&] {
        console::Random random;
        random.Seed(static_cast<float>(TimeOfDay));
        render::RandomGroups groups(65, std::string(shell::DefaultCharacterSet), random);
        sent = groups.Sound();
        EXPECT_EQ(groups.PartDone(), 1.0);
    });
    EXPECT_EQ(rendered, screen);
    EXPECT_EQ(Occurrences(screen, " 0x6"), 65u) << screen;
    EXPECT_EQ(Occurrences(screen, " 0x23"), 13u) << screen;
    std::replace(sent.begin(), sent.end(), '\n', ' ');
    EXPECT_EQ(sent, row);
}

// A render of a text is the file reader's sending without its pages: blanks, a control byte,
// lower case and a line longer than a row, note for note.
TEST(ModeSoundTest, RenderedTextIsTheFileReadersNoteForNote) {
    const TemporaryFolder folder("vekmc1_mode_sound_", TemporaryFolder::Current::Enter);
    std::string text = "ab  c?\r\n\x07x\r\n\r\n" + std::string(85, 'e') + " t\r\n";
    std::ofstream("text.txt", std::ios::binary) << text;
    SideBySide sides;
    const std::string screen = sides.ScreenTimeline("3text.txt\r");
    const std::string rendered = SideBySide::RenderTimeline([] {
        console::TextFile file("text.txt");
        render::SoundText(file);
    });
    EXPECT_EQ(rendered, screen);
    EXPECT_NE(screen.find("0x6 0x6 0x6 950x4"), std::string::npos) << screen;  // "b  c"
}

// Regression: a render's pitch stayed for whatever ran next in the same process. The pitch was a
// global that the render set and nothing put back; it now goes with the device a run is built on.
TEST(ModeSoundTest, ARendersPitchDoesNotStayForTheNextRun) {
    const TemporaryFolder folder("vekmc1_mode_sound_", TemporaryFolder::Current::Enter);
    std::ofstream("text.txt", std::ios::binary) << "e\r\n";
    render::Request request;
    request.Input = "text.txt";
    request.Output = "text.wav";
    request.Sound.Pitch = 700;
    ASSERT_EQ(render::Render(request, [] { return 0; }).Status, 0);
    ProgramRun run;
    std::string text = "e";
    morse::SendMorse(text, 1.0f);
    EXPECT_THROW(console::AwaitKey(), ScriptExhausted);
    EXPECT_EQ(run.tone.Timeline(), "950x1 0x1");
}

}  // namespace
