#include "sound_outputs/loaded_library.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using audio::Bind;
using audio::EntryPoint;

// The C library's mathematics stand in for a sound library: each table is a library of its
// own, loaded once for the run.
struct Mathematics {
    double (*Cosine)(double);
    double (*SquareRoot)(double);
};
constexpr std::array<EntryPoint<Mathematics>, 2> MathematicsEntryPoints = {{
    {"cos", Bind<&Mathematics::Cosine>},
    {"sqrt", Bind<&Mathematics::SquareRoot>},
}};

struct Lacking {
    double (*Cosine)(double);
    double (*Missing)(double);
};
constexpr std::array<EntryPoint<Lacking>, 2> LackingEntryPoints = {{
    {"cos", Bind<&Lacking::Cosine>},
    {"vekmc1_no_such_entry_point", Bind<&Lacking::Missing>},
}};

struct Absent {
    void (*Anything)();
};
constexpr std::array<EntryPoint<Absent>, 1> AbsentEntryPoints = {{
    {"anything", Bind<&Absent::Anything>},
}};

TEST(LoadedLibraryTest, EveryEntryPointLandsWhereItsTableSaysOrTheLibraryIsRefused) {
    std::string whyNot;
    const Mathematics* mathematics =
        audio::LoadLibraryOnce("libm.so.6", "libm", MathematicsEntryPoints, whyNot);
    ASSERT_NE(mathematics, nullptr) << whyNot;
    EXPECT_EQ(mathematics->Cosine(0.0), 1.0);
    EXPECT_EQ(mathematics->SquareRoot(9.0), 3.0);
    EXPECT_EQ(audio::LoadLibraryOnce("libm.so.6", "libm", MathematicsEntryPoints, whyNot),
              mathematics)
        << "loaded once for the run";

    EXPECT_EQ(audio::LoadLibraryOnce("libm.so.6", "libm", LackingEntryPoints, whyNot), nullptr);
    EXPECT_EQ(whyNot, "libm is not usable");
    EXPECT_EQ(
        audio::LoadLibraryOnce("libvekmc1-absent.so.0", "libabsent", AbsentEntryPoints, whyNot),
        nullptr);
    EXPECT_EQ(whyNot, "libabsent is not installed");
}

}  // namespace
