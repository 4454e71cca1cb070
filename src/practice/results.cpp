#include "practice/results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/glyphs.h"
#include "console/palette.h"
#include "console/printable.h"
#include "material/callsigns.h"
#include "practice/pass_mark.h"
#include "shell/frame.h"
#include "shell/text.h"

namespace practice {

namespace {

using namespace console;

constexpr int TableRow = 10;
constexpr int TableRows = 12;
constexpr int TableWidth = 78;
// Three columns of twelve hold the 36 letters and figures with their counts; the marks of the
// last lessons take a fourth, narrower column, and the counts give way.
constexpr int WidestTableColumn = 26;
constexpr int BarCells = 10;  // a cell to each 10%, a half cell for 5% more

std::string Bar(int percent) {
    std::string bar(static_cast<std::size_t>(percent / 10), static_cast<char>(glyph::FullBlock));
    if (percent % 10 >= 5) bar += static_cast<char>(glyph::LeftHalf);
    bar.resize(BarCells, static_cast<char>(glyph::LightShade));
    return bar;
}

std::string Padded(std::string text, int width) {
    text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

void WriteCharacterTable(const Results& results) {
    std::vector<char> order;
    for (const auto& [character, score] : results.Score.Characters) order.push_back(character);
    std::stable_sort(order.begin(), order.end(), [&](char a, char b) {
        return results.Practised.Characters.find(a) < results.Practised.Characters.find(b);
    });
    const int columns = std::max(1, (static_cast<int>(order.size()) + TableRows - 1) / TableRows);
    const int columnWidth = std::min(WidestTableColumn, TableWidth / columns);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const CharacterScore& score = results.Score.Characters.at(order[k]);
        const int percent = Percent(score.Right, score.Sent);
        MoveCursor(TableRow + static_cast<int>(k) % TableRows,
                   2 + static_cast<int>(k) / TableRows * columnWidth);
        WriteText(std::string{order[k], ' '});
        if (!ReachesPassMark(score.Right, score.Sent)) SetColours(Yellow, Blue);
        WriteText(Bar(percent));
        SetColours(LightCyan, Blue);
        std::string figures = " " + std::to_string(percent) + "%";
        figures.insert(1, 5 - figures.size(), ' ');
        const std::string counts =
            " " + std::to_string(score.Right) + "/" + std::to_string(score.Sent);
        if (static_cast<int>(figures.size() + counts.size()) <= columnWidth - 13) {
            figures += counts;
        }
        WriteText(figures);
    }
}

std::string ConfusionLine(const Tally& score) {
    const std::vector<Confusion> most = MostFrequent(score.Confusions, 3);
    if (most.empty()) return "No character was taken for another.";
    std::string line = "Taken for another most often:";
    for (std::size_t k = 0; k < most.size(); ++k) {
        line += k == 0 ? " " : ", ";
        line += std::string{most[k].Sent} + " as " + most[k].Typed + " (" +
                std::to_string(most[k].Count) + ")";
    }
    return line + ".";
}

// "Lesson 5 of 40: KMURES" after the lead, the newest character marked.
void WriteLessonLine(int row, const Drill& drill, const std::string& lead) {
    MoveCursor(row, 2);
    WriteText(lead + std::to_string(drill.Lesson) + " of " + std::to_string(LastLesson) + ": " +
              drill.Characters.substr(0, drill.Characters.size() - 1));
    SetColours(Yellow, Blue);
    WriteText(std::string{drill.Characters.back()});
    SetColours(LightCyan, Blue);
}

std::string NextLesson(const Results& results) {
    const int lesson = results.Practised.Lesson;
    const int next = results.LessonReached;
    if (next == lesson) return " The next session stays at lesson " + std::to_string(lesson) + ".";
    return " The next session starts at lesson " + std::to_string(next) + ".";
}

std::string Verdict(const Results& results) {
    const int lesson = results.Practised.Lesson;
    if (!MovesTheLesson(results.Sent)) {
        const std::string what = results.Sent == Material::Qso ? "A contact does"
                                 : results.Sent == Material::Text
                                     ? "A text does"
                                     : AnswersNoun(results.Sent) + " do";
        return what + " not move the lesson on; random groups do.";
    }
    if (lesson == 0) return "A chosen set does not move the lesson on.";
    const int sent = results.Score.Sent();
    if (sent < FewestToPass) {
        return "Not passed: " + std::to_string(FewestToPass) + " characters are needed." +
               NextLesson(results);
    }
    if (!Passed(results.Score.Right(), sent)) {
        return "Not passed: " + std::to_string(PassMarkPercent) + "% is needed." +
               NextLesson(results);
    }
    if (lesson >= LastLesson) return "Passed, and that was the last lesson." + NextLesson(results);
    if (results.LessonReached > lesson + 1) {
        return "Passed, as a review. The next session starts at lesson " +
               std::to_string(results.LessonReached) + ", the lesson reached.";
    }
    return "Passed! The next session starts at lesson " + std::to_string(lesson + 1) + ".";
}

std::string Speed(double wordsPerMinute) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", wordsPerMinute);
    return text;
}

// ", characters at 20, spaced for 15", after the effective speed measured.
std::string SpeedsSet(const console::SoundSettings& sound) {
    if (sound.Timing != console::Timing::Standard) return {};
    const std::string characters = ", characters at " + Speed(console::CharacterSpeed(sound));
    if (!sound.EffectiveSpeed) return characters + ", standard spacing";
    return characters + ", spaced for " + Speed(*sound.EffectiveSpeed);
}

}  // namespace

std::string SpeedsLine(const console::SoundSettings& sound) {
    if (sound.Timing != console::Timing::Standard) return {};
    const std::string characters =
        "Characters at " + Speed(console::CharacterSpeed(sound)) + " WPM";
    if (!sound.EffectiveSpeed) return characters + ", standard spacing";
    return characters + ", spaced for " + Speed(*sound.EffectiveSpeed) + " WPM";
}

void WriteDrillLine(int row, const Drill& drill) {
    MoveCursor(row, 2);
    if (drill.Lesson == 0) {
        WriteText("Set: " + drill.Characters);
        return;
    }
    WriteLessonLine(row, drill, "Lesson ");
}

std::string AnswerNoun(Material material) {
    switch (material) {
    case Material::Groups: return "Group";
    case Material::Calls: return "Call";
    default: return "Word";
    }
}

std::string AnswersNoun(Material material) { return AnswerNoun(material) + "s"; }

void WriteMaterialLine(int row, const Drill& drill, Material material,
                       const std::string& textFile) {
    MoveCursor(row, 2);
    switch (material) {
    case Material::Groups: WriteDrillLine(row, drill); return;
    case Material::Qso:
        WriteText("A contact, over by over: RST, name, QTH, rig, weather, 73");
        return;
    case Material::Text:
        WriteText(("The words of '" + console::Printable(textFile) + "'").substr(0, 78));
        return;
    case Material::Words:
    case Material::Calls: break;
    }
    const std::string what = material == Material::Words ? "Words" : "Callsigns";
    if (drill.Lesson > 0) {
        WriteLessonLine(row, drill, what + " of lesson ");
    } else if (drill.Characters == material::AllCallCharacters) {
        WriteText("Callsigns of every shape, /P, /M, /QRP and from abroad among them");
    } else {
        WriteText(what + " of the set " + drill.Characters);
    }
}

void ShowResults(const Results& results) {
    SetColours(LightCyan, Blue);
    shell::DrawFrame();
    MoveCursor(2, 22, 0);
    WriteLine("Copy Practice: Results");
    WriteMaterialLine(4, results.Practised, results.Sent, results.TextFile);
    const int sent = results.Score.Sent();
    MoveCursor(5, 2);
    std::string groups = AnswersNoun(results.Sent) + ": " + std::to_string(results.GroupsFinished);
    if (results.Groups > 0) groups += " of " + std::to_string(results.Groups);
    if (results.EndedEarly || results.GroupsFinished < results.Groups) groups += " (ended early)";
    WriteText(groups + ", " + std::to_string(sent) + " characters sent.");
    if (results.GroupsFinished > 0) {
        const int right = results.Score.Right();
        int missed = 0;
        for (const auto& [character, score] : results.Score.Characters) missed += score.Missed;
        MoveCursor(6, 2);
        WriteText("Accuracy: " + std::to_string(Percent(right, sent)) + "% (" +
                  std::to_string(right) + " right, " + std::to_string(missed) + " missed, " +
                  std::to_string(sent - right - missed) + " taken for another, " +
                  std::to_string(results.Score.Extra) + " extra)");
        MoveCursor(7, 2);
        WriteText("Effective speed: " + std::to_string(std::lround(results.WordsPerMinute)) +
                  " words per minute" + SpeedsSet(results.Sound));
        MoveCursor(9, 2);
        WriteText("Accuracy by character:");
        WriteCharacterTable(results);
        MoveCursor(22, 2);
        WriteText(ConfusionLine(results.Score));
    }
    if (!results.Problem.empty()) {
        SetColours(Yellow, Blue);
        MoveCursor(8, 2);
        WriteText(Padded("Not kept: " + results.Problem, 78));
        SetColours(LightCyan, Blue);
    }
    SetColours(Yellow, Blue);
    MoveCursor(23, 2);
    WriteText(Verdict(results));
    SetColours(LightCyan, Blue);
    MoveCursor(24, 2);
    WriteText("Press any key to end...");
}

}  // namespace practice
