#pragma once

#include <string>

#include "console/sound_settings.h"
#include "practice/koch.h"
#include "practice/scoring.h"

namespace practice {

// "Lesson 5 of 40: KMURES", the newest character marked, or "Set: ABC", from column 2.
void WriteDrillLine(int row, const Drill& drill);

// In standard timing "Characters at 20 WPM, spaced for 15 WPM" (or "Characters at 20 WPM,
// standard spacing"); nothing in the program's own timing, whose screens say no speed.
std::string SpeedsLine(const console::SoundSettings& sound);

struct Results {
    Drill Practised;
    int GroupsFinished = 0;
    int Groups = 0;
    Tally Score;
    double WordsPerMinute = 0;
    std::string Problem;              // why the progress was not kept; empty when it was
    int LessonReached = FirstLesson;  // where the next session starts, this one counted
    console::SoundSettings Sound;     // the timing and speeds it was sent at
};

// The results screen: accuracy and speed, a bar for each character, the most frequent
// confusions and the verdict, then the closing line. Waits for nothing.
void ShowResults(const Results& results);

}  // namespace practice
