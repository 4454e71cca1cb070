#pragma once

#include <string>
#include <vector>

namespace console {
class Random;
}  // namespace console

namespace material {

struct QsoStation {
    std::string Call;
    std::string Name;
    std::string Qth;
    std::string Report;  // the RST this station gives the other
    std::string Rig;
    std::string Power;
    std::string Antenna;
    std::string Weather;  // as sent: "SUNNY", "CLOUDY ES RAIN"
    std::string Temperature;
};

// A contact as a conversation: the CQ, the answer, then the exchanges in the common order
// (RST, name and QTH; rig, antenna and weather; thanks and 73), each over ended by a prosign.
struct Qso {
    QsoStation Caller;    // who calls CQ
    QsoStation Answerer;  // who answers
    // What each sends in turn, the caller first, written with prosigns in angle brackets: each
    // character sounds (morse::SoundsOfText leaves nothing out).
    std::vector<std::string> Overs;
};

// A contact between two stations of countries heard on the air, in proportion to how often
// they are heard; the same random numbers give the same contact.
Qso GenerateQso(console::Random& random);

}  // namespace material
