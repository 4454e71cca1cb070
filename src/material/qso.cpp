#include "material/qso.h"

#include <array>
#include <cmath>
#include <string_view>

#include "console/random.h"
#include "material/callsigns.h"
#include "material/random_pick.h"

namespace material {

namespace {

// A country's stations: its prefixes and the figures its mainland calls take (blank-separated
// lists), its operators' usual names and its towns (separated by |), all as they sound.
struct Country {
    int Calls;  // the country's calls in the prefix table, for how often it is met
    std::string_view Prefixes;
    std::string_view Figures;
    std::string_view Names;
    std::string_view Towns;
    bool Fahrenheit = false;
};

constexpr Country Countries[] = {
    {18750, "K W N AA AB AC AD AE AI KA KB KC KD KE KF KG KI KJ KK KM KN KO KQ WA WB WD",
     "0123456789", "BOB JOHN MIKE TOM JIM DAVE BILL STEVE RICK DAN MARK JOE GARY PAUL KEN ED AL",
     "BOSTON|NEW YORK|PHILADELPHIA|ATLANTA|DALLAS|HOUSTON|DENVER|CHICAGO|DETROIT|SEATTLE|"
     "PORTLAND|PHOENIX|SAN DIEGO|MIAMI|NASHVILLE|AUSTIN|ST LOUIS|CLEVELAND|MILWAUKEE",
     true},
    {1110, "VE VA", "1234567", "BOB JOHN PIERRE ANDRE MIKE DAVE DOUG GORD BRIAN MARC",
     "TORONTO|MONTREAL|OTTAWA|VANCOUVER|CALGARY|WINNIPEG|HALIFAX|QUEBEC|EDMONTON|REGINA"},
    {4350, "DL DK DJ DF DG DH DO DM DB DC DD", "0123456789",
     "HANS PETER KLAUS UWE JENS DIETER WOLF JUERGEN MICHAEL THOMAS STEFAN FRANK ANDREAS",
     "BERLIN|MUNICH|HAMBURG|COLOGNE|DRESDEN|LEIPZIG|BREMEN|HANNOVER|STUTTGART|NUREMBERG|KIEL"},
    {1900, "G M", "01345", "JOHN DAVID ANDY NIGEL STEVE IAN PETE COLIN GRAHAM TONY ROGER",
     "LONDON|LEEDS|BRISTOL|YORK|LEICESTER|NORWICH|OXFORD|MANCHESTER|BIRMINGHAM|EXETER"},
    {2870, "JA JE JF JG JH JI JJ JK JL JM JR", "0123456789",
     "TAKA HIRO KEN YOSHI MASA AKI TOSHI KAZU NOBU SHIN YUKI TARO",
     "TOKYO|OSAKA|KYOTO|NAGOYA|SAPPORO|SENDAI|KOBE|YOKOHAMA|FUKUOKA|HIROSHIMA"},
    {2770, "I IK IZ IU IW IT IV", "0123456789",
     "MARCO LUCA GIANNI FRANCO PAOLO ROBERTO ANDREA MARIO GIORGIO STEFANO",
     "ROME|MILAN|TURIN|NAPLES|FLORENCE|BOLOGNA|GENOA|VENICE|PALERMO|VERONA"},
    {1370, "F", "14568", "JEAN PIERRE MICHEL ALAIN PHILIPPE PATRICK ERIC LUC DIDIER BRUNO",
     "PARIS|LYON|NANTES|LILLE|BORDEAUX|TOULOUSE|NICE|RENNES|DIJON|GRENOBLE"},
    {1230, "EA EB EC", "123457", "JOSE JUAN PACO CARLOS ANTONIO MANUEL LUIS JAVIER PEDRO",
     "MADRID|VALENCIA|SEVILLA|BILBAO|MALAGA|ZARAGOZA|BARCELONA|MURCIA|OVIEDO|BURGOS"},
    {2950, "R RA RN RU RW RZ UA", "13456",
     "ALEX SERGEY IGOR VLAD YURI OLEG DIMA ANDREY NIKOLAI VICTOR",
     "MOSCOW|ST PETERSBURG|KAZAN|SAMARA|VORONEZH|ROSTOV|SOCHI|TULA|KALUGA|SARATOV"},
    {1300, "SP SQ SO SN", "123456789", "JAN MAREK PIOTR ADAM TOMASZ KRZYSZTOF PAWEL ANDRZEJ",
     "WARSAW|KRAKOW|GDANSK|POZNAN|WROCLAW|LODZ|LUBLIN|SZCZECIN"},
    {1040, "PA PD PE PC", "0123456789", "JAN PIET HENK KEES WIM GERT ROB HANS",
     "AMSTERDAM|ROTTERDAM|UTRECHT|THE HAGUE|EINDHOVEN|GRONINGEN|LEIDEN|ZWOLLE"},
    {600, "OK OL", "12", "JIRI PETR PAVEL KAREL JAN TOMAS MILAN JOSEF",
     "PRAGUE|BRNO|OSTRAVA|PLZEN|OLOMOUC|LIBEREC"},
    {305, "SM SA SE", "01234567", "LARS ANDERS OLLE GORAN PER BENGT JAN MATS",
     "STOCKHOLM|GOTEBORG|MALMO|UPPSALA|LINKOPING|UMEA"},
    {440, "OH OG", "1234569", "JARI PEKKA MATTI KARI TIMO JUHA ARI HANNU",
     "HELSINKI|TAMPERE|TURKU|OULU|ESPOO|LAHTI"},
    {300, "VK", "1234567", "BRUCE GRAHAM IAN PETER COLIN DAVE ROSS PHIL",
     "SYDNEY|MELBOURNE|BRISBANE|PERTH|ADELAIDE|HOBART|CANBERRA|DARWIN"},
    {860, "PY PU PP PT", "123456789", "JOAO PAULO CARLOS MARCOS JOSE ROBERTO LUIZ FABIO",
     "SAO PAULO|RIO|CURITIBA|RECIFE|SALVADOR|BRASILIA|PORTO ALEGRE|BELO HORIZONTE"},
    {280, "LU LW", "123456789", "JUAN CARLOS JORGE LUIS DANIEL MARIO RUBEN OSCAR",
     "BUENOS AIRES|CORDOBA|ROSARIO|MENDOZA|LA PLATA|SALTA"},
    {480, "UT UR US UX UY UW", "1234578", "OLEG SERGEY IGOR VOLODYMYR ANDRIY YURI TARAS MYKOLA",
     "KYIV|LVIV|KHARKIV|ODESA|DNIPRO|POLTAVA"},
    {530, "HA HG", "12345678", "LASZLO ISTVAN JANOS ZOLTAN GABOR PETER ATTILA TIBOR",
     "BUDAPEST|DEBRECEN|SZEGED|PECS|GYOR|MISKOLC"},
    {600, "ON", "1234567", "JEAN LUC MARC DIRK PATRICK JOS WILLY GUY",
     "BRUSSELS|ANTWERP|GHENT|LIEGE|BRUGES|NAMUR"},
    {290, "OE", "123456789", "FRANZ JOSEF KARL WOLFGANG HELMUT GERHARD PETER MARTIN",
     "VIENNA|GRAZ|LINZ|SALZBURG|INNSBRUCK|KLAGENFURT"},
    {470, "HB", "9", "URS HANS PETER MARKUS BEAT RENE THOMAS DANIEL",
     "ZURICH|BERN|BASEL|GENEVA|LAUSANNE|LUZERN"},
};

struct Rig {
    std::string_view Name;
    bool LowPower;  // a portable set of 5 or 10 watts
};

constexpr Rig Rigs[] = {
    {"IC7300", false},   {"IC7610", false}, {"IC705", true},      {"FT991A", false},
    {"FTDX10", false},   {"FT710", false},  {"FT818", true},      {"FT891", false},
    {"TS590", false},    {"TS890", false},  {"K3", false},        {"K4", false},
    {"KX3", true},       {"KX2", true},     {"FLEX 6600", false}, {"QCX", true},
    {"HOMEBREW", false},
};

constexpr std::string_view Antennas[] = {
    "DIPOLE", "INV V", "VERTICAL",  "3 EL YAGI", "HEXBEAM",   "EFHW",
    "G5RV",   "LOOP",  "LONG WIRE", "WINDOM",    "2 EL QUAD",
};

struct Weather {
    std::string_view Text;
    int Lowest;  // the range of temperatures it comes with, in degrees Celsius
    int Highest;
};

constexpr Weather Weathers[] = {
    {"SUNNY", 10, 35}, {"SUNNY ES WARM", 20, 35}, {"HOT", 28, 38}, {"CLEAR", 0, 30},
    {"CLOUDY", 0, 25}, {"OVERCAST", 0, 20},       {"RAIN", 3, 22}, {"FOG", 0, 15},
    {"WINDY", 0, 25},  {"CLOUDY ES RAIN", 3, 20}, {"SNOW", 0, 2},  {"COLD", 0, 8},
};

struct Report {
    std::string_view Text;
    double Weight;
};

// Reports as they are given in a contact: most are good, and 5NN is the cut-figure 599.
constexpr Report Reports[] = {
    {"599", 30}, {"579", 20}, {"589", 15}, {"5NN", 10},
    {"569", 8},  {"559", 8},  {"449", 5},  {"339", 4},
};

constexpr std::string_view Greetings[] = {"GM", "GA", "GE"};

// The item of a separated list at a random place.
std::string_view PickFromList(std::string_view list, char separator, console::Random& random) {
    std::size_t count = 1;
    for (const char character : list) count += character == separator ? 1 : 0;
    std::size_t index = PickIndex(random, count);
    std::size_t start = 0;
    while (index-- > 0) start = list.find(separator, start) + 1;
    const std::size_t end = list.find(separator, start);
    return list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

template <typename T, std::size_t N>
const T& Pick(const T (&items)[N], console::Random& random) {
    return items[PickIndex(random, N)];
}

std::string ReportOf(console::Random& random) {
    static const WeightedChoice choice = [] {
        std::array<double, std::size(Reports)> weights{};
        for (std::size_t k = 0; k < weights.size(); ++k) weights[k] = Reports[k].Weight;
        return WeightedChoice(weights);
    }();
    return std::string(Reports[choice.Pick(random)].Text);
}

const Country& CountryOf(console::Random& random) {
    static const WeightedChoice choice = [] {
        std::array<double, std::size(Countries)> weights{};
        for (std::size_t k = 0; k < weights.size(); ++k) weights[k] = Countries[k].Calls;
        return WeightedChoice(weights);
    }();
    return Countries[choice.Pick(random)];
}

std::string CallOf(const Country& country, console::Random& random) {
    std::string call(PickFromList(country.Prefixes, ' ', random));
    call += country.Figures[PickIndex(random, country.Figures.size())];
    return call + SuffixOfCall(random);
}

std::string PowerOf(const Rig& rig, console::Random& random) {
    if (rig.LowPower) return PickIndex(random, 2) == 0 ? "5W" : "10W";
    constexpr std::string_view powers[] = {"100W", "100W", "100W", "50W", "500W", "1KW"};
    return std::string(Pick(powers, random));
}

std::string TemperatureOf(const Weather& weather, bool fahrenheit, console::Random& random) {
    const auto span = static_cast<std::size_t>(weather.Highest - weather.Lowest + 1);
    const int celsius = weather.Lowest + static_cast<int>(PickIndex(random, span));
    if (!fahrenheit) return std::to_string(celsius) + "C";
    return std::to_string(static_cast<int>(std::lround(celsius * 9.0 / 5.0 + 32))) + "F";
}

QsoStation StationOf(console::Random& random) {
    const Country& country = CountryOf(random);
    QsoStation station;
    station.Call = CallOf(country, random);
    station.Name = PickFromList(country.Names, ' ', random);
    station.Qth = PickFromList(country.Towns, '|', random);
    station.Report = ReportOf(random);
    const Rig& rig = Pick(Rigs, random);
    station.Rig = rig.Name;
    station.Power = PowerOf(rig, random);
    station.Antenna = Pick(Antennas, random);
    const Weather& weather = Pick(Weathers, random);
    station.Weather = weather.Text;
    station.Temperature = TemperatureOf(weather, country.Fahrenheit, random);
    return station;
}

// A different call of the same shape, for the rare draw of two stations with one call.
std::string Changed(std::string call) {
    char& last = call.back();
    last = last == 'Z' ? 'A' : static_cast<char>(last + 1);
    return call;
}

std::string Twice(const std::string& text) { return text + " " + text; }

std::string CallingCq(const QsoStation& caller, console::Random& random) {
    std::string text = "CQ CQ";
    if (PickIndex(random, 2) == 0) text += " CQ";
    text += " DE " + Twice(caller.Call);
    if (PickIndex(random, 2) == 0) text += " " + caller.Call;
    constexpr std::string_view endings[] = {" K", " PSE K", " <AR> K"};
    return text + std::string(Pick(endings, random));
}

std::string Answering(const QsoStation& caller, const QsoStation& answerer,
                      console::Random& random) {
    constexpr std::string_view endings[] = {" <AR>", " K", " <AR> K"};
    return caller.Call + " DE " + Twice(answerer.Call) + std::string(Pick(endings, random));
}

std::string Handover(const QsoStation& to, const QsoStation& from) {
    return " <AR> " + to.Call + " DE " + from.Call + " <KN>";
}

// RST, name and QTH, each sent twice; the first over thanks for the call, the reply for the
// report.
std::string FirstExchange(const QsoStation& to, const QsoStation& from, bool reply,
                          console::Random& random) {
    std::string text = to.Call + " DE " + from.Call;
    text += reply
                ? " R R " + std::string(Pick(Greetings, random)) + " " + to.Name + " ES TNX FER RPT"
                : " " + std::string(Pick(Greetings, random)) + " ES TNX FER CALL";
    text += " <BT> UR RST " + Twice(from.Report);
    text += PickIndex(random, 2) == 0 ? " <BT> NAME HR IS " : " <BT> NAME ";
    text += Twice(from.Name);
    text += PickIndex(random, 2) == 0 ? " <BT> QTH " : " <BT> QTH IS ";
    text += Twice(from.Qth);
    text += PickIndex(random, 2) == 0 ? " <BT> HW?" : " <BT> HW CPY?";
    return text + Handover(to, from);
}

// Rig, power, antenna and weather.
std::string RigAndWeather(const QsoStation& to, const QsoStation& from) {
    std::string text = to.Call + " DE " + from.Call + " R FB " + to.Name;
    text += " <BT> RIG HR " + from.Rig + " PWR " + from.Power;
    text += " <BT> ANT " + from.Antenna;
    text += " <BT> WX " + from.Weather + " TEMP " + from.Temperature;
    return text + Handover(to, from);
}

std::string Closing(const QsoStation& to, const QsoStation& from, console::Random& random) {
    std::string text = to.Call + " DE " + from.Call + " R TNX " + to.Name;
    text += PickIndex(random, 2) == 0 ? " FER FB QSO" : " FER NICE QSO";
    text += " <BT> HPE CUAGN <BT> 73 ES GL <SK> " + to.Call + " DE " + from.Call;
    return text;
}

std::string Final(const QsoStation& to, const QsoStation& from, console::Random& random) {
    constexpr std::string_view thanks[] = {" TNX ", " TU ", " R TNX "};
    return to.Call + " DE " + from.Call + std::string(Pick(thanks, random)) + to.Name +
           " 73 <SK> EE";
}

}  // namespace

Qso GenerateQso(console::Random& random) {
    Qso qso;
    qso.Caller = StationOf(random);
    qso.Answerer = StationOf(random);
    if (qso.Answerer.Call == qso.Caller.Call) qso.Answerer.Call = Changed(qso.Answerer.Call);
    const QsoStation& caller = qso.Caller;
    const QsoStation& answerer = qso.Answerer;
    qso.Overs = {
        CallingCq(caller, random),
        Answering(caller, answerer, random),
        FirstExchange(answerer, caller, false, random),
        FirstExchange(caller, answerer, true, random),
        RigAndWeather(answerer, caller),
        RigAndWeather(caller, answerer),
        Closing(answerer, caller, random),
        Final(caller, answerer, random),
    };
    return qso;
}

}  // namespace material
