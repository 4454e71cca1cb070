#pragma once

#include <string>

#include "console/sound_settings.h"
#include "practice/koch.h"
#include "practice/material_kind.h"
#include "practice/scoring.h"

namespace practice {

// "Lesson 5 of 40: KMURES", the newest character marked, or "Set: ABC", from column 2.
void WriteDrillLine(int row, const Drill& drill);
// The same for random groups; for the material of the air, what is sent and from what:
// "Words of lesson 5 of 35: KMURES", "Callsigns of every shape", "The words of 'book.txt'".
void WriteMaterialLine(int row, const Drill& drill, Material material, const std::string& textFile);

// "Group" and "Groups", "Word" and "Words", "Call" and "Calls", for the counts on the screens.
std::string AnswerNoun(Material material);
std::string AnswersNoun(Material material);

// In standard timing "Characters at 20 WPM, spaced for 15 WPM" (or "Characters at 20 WPM,
// standard spacing"); nothing in the program's own timing, whose screens say no speed.
std::string SpeedsLine(const console::SoundSettings& sound);

struct Results {
    Drill Practised;
    int GroupsFinished = 0;
    int Groups = 0;  // of the session; 0 when that is not known (a text not read to its end)
    Tally Score;
    double WordsPerMinute = 0;
    std::string Problem;              // why the progress was not kept; empty when it was
    int LessonReached = FirstLesson;  // where the next session starts, this one counted
    console::SoundSettings Sound;     // the timing and speeds it was sent at
    Material Sent = Material::Groups;
    std::string TextFile;     // for a text
    bool EndedEarly = false;  // F9 came before the last answer
};

// The results screen: accuracy and speed, a bar for each character, the most frequent
// confusions and the verdict, then the closing line. Waits for nothing.
void ShowResults(const Results& results);

}  // namespace practice
