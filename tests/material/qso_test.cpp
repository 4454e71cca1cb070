#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/random.h"
#include "material/qso.h"
#include "morse/signs.h"

namespace {

using namespace material;

Qso QsoOfSeed(std::uint32_t seed) {
    console::Random random;
    random.SeedWith(seed);
    return GenerateQso(random);
}

// Where each of the words comes in the text, checking that they come in this order.
void ExpectInOrder(const std::string& text, std::initializer_list<std::string> words) {
    std::size_t from = 0;
    for (const std::string& word : words) {
        const std::size_t found = text.find(word, from);
        ASSERT_NE(found, std::string::npos) << "no " << word << " after " << from << " in " << text;
        from = found + word.size();
    }
}

TEST(QsoTest, EveryContactExchangesInTheCommonOrderAndSoundsWhole) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        const Qso qso = QsoOfSeed(seed);
        const std::string& caller = qso.Caller.Call;
        const std::string& answerer = qso.Answerer.Call;
        ASSERT_NE(caller, answerer);
        ASSERT_EQ(qso.Overs.size(), 8u);
        for (const std::string& over : qso.Overs) {
            EXPECT_TRUE(morse::SoundsOfText(over).Unsounded.empty()) << over;
        }
        ExpectInOrder(qso.Overs[0], {"CQ CQ", "DE " + caller + " " + caller});
        ExpectInOrder(qso.Overs[1], {caller + " DE " + answerer});
        // The first exchange each way: RST, name and QTH; then rig, antenna and weather.
        for (const int over : {2, 3}) {
            const QsoStation& from = over == 2 ? qso.Caller : qso.Answerer;
            ExpectInOrder(qso.Overs[over], {"RST " + from.Report, "NAME", from.Name, "QTH",
                                            from.Qth, "<AR>", "<KN>"});
        }
        for (const int over : {4, 5}) {
            const QsoStation& from = over == 4 ? qso.Caller : qso.Answerer;
            ExpectInOrder(qso.Overs[over], {"RIG", from.Rig, "PWR " + from.Power, "ANT",
                                            from.Antenna, "WX " + from.Weather, "<AR>", "<KN>"});
        }
        ExpectInOrder(qso.Overs[6], {"TNX " + qso.Answerer.Name, "73", "<SK>"});
        ExpectInOrder(qso.Overs[7], {caller + " DE " + answerer, "73 <SK>"});
        EXPECT_EQ(qso.Overs[0].rfind("CQ", 0), 0u);
    }
}

TEST(QsoTest, EachSeedGivesItsOwnContactAndTheSameSeedTheSame) {
    std::set<std::vector<std::string>> contacts;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) contacts.insert(QsoOfSeed(seed).Overs);
    EXPECT_EQ(contacts.size(), 200u);
    EXPECT_EQ(QsoOfSeed(77).Overs, QsoOfSeed(77).Overs);
    // A golden for one seed: a change in the stations, the words or their order shows here.
    const std::vector<std::string> golden = {
        "CQ CQ DE WD7ADH WD7ADH PSE K",
        "WD7ADH DE IZ9WKI IZ9WKI K",
        "IZ9WKI DE WD7ADH GA ES TNX FER CALL <BT> UR RST 599 599 <BT> NAME HR IS AL AL <BT> "
        "QTH PHILADELPHIA PHILADELPHIA <BT> HW CPY? <AR> IZ9WKI DE WD7ADH <KN>",
        "WD7ADH DE IZ9WKI R R GM AL ES TNX FER RPT <BT> UR RST 599 599 <BT> NAME ANDREA ANDREA "
        "<BT> QTH IS BOLOGNA BOLOGNA <BT> HW CPY? <AR> WD7ADH DE IZ9WKI <KN>",
        "IZ9WKI DE WD7ADH R FB ANDREA <BT> RIG HR IC7610 PWR 100W <BT> ANT VERTICAL <BT> "
        "WX CLOUDY TEMP 46F <AR> IZ9WKI DE WD7ADH <KN>",
        "WD7ADH DE IZ9WKI R FB AL <BT> RIG HR FT891 PWR 1KW <BT> ANT VERTICAL <BT> "
        "WX SUNNY TEMP 23C <AR> WD7ADH DE IZ9WKI <KN>",
        "IZ9WKI DE WD7ADH R TNX ANDREA FER NICE QSO <BT> HPE CUAGN <BT> 73 ES GL <SK> "
        "IZ9WKI DE WD7ADH",
        "WD7ADH DE IZ9WKI R TNX AL 73 <SK> EE",
    };
    EXPECT_EQ(QsoOfSeed(1).Overs, golden);
}

}  // namespace
