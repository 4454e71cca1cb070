#pragma once

namespace console {

// Opens /dev/null on each of standard input, output and error that the program was started
// without. Otherwise the first files the program opens would take their numbers: a render of
// standard input would read its own signal pipe, and what it prints would land in its output.
// For the start of main, before anything else is opened.
void OpenMissingStandardDescriptors();

}  // namespace console
