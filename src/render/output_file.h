#pragma once

#include <string>

namespace render {

// The file a render writes: a temporary file beside the output, renamed into place only once
// it is whole, so that an interrupted or failed render leaves nothing under the output's name
// and an older output stays as it was. The temporary file goes with the object unless it was
// put in place. Fails with a program error naming the output and the cause.
class OutputFile {
public:
    explicit OutputFile(const std::string& name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int Descriptor() const { return m_descriptor; }
    const std::string& Name() const { return m_name; }
    // Closes the temporary file and renames it to the output's name.
    void PutInPlace();

private:
    std::string m_name;
    std::string m_temporary;
    int m_descriptor = -1;
    bool m_inPlace = false;
};

// Whether the two names lead to one and the same existing file.
bool SameFile(const std::string& first, const std::string& second);

}  // namespace render
