#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace e2e {

struct WavContents {
    int SampleRate = 0;
    int Channels = 0;
    int Format = 0;               // libsndfile's format code
    std::vector<double> Samples;  // the first channel, full scale 1.0
};

// A finished WAV file: its RIFF and data sizes agree with the file's length (so it was closed
// properly, not cut off mid-write), and libsndfile reads every sample of it.
testing::AssertionResult IsCompleteWav(const std::filesystem::path& path,
                                       WavContents* contents = nullptr);

}  // namespace e2e
