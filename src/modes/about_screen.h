#pragma once

#include <string>
#include <string_view>

namespace modes {

// The build's contact (the CMake setting VEKMC1_CONTACT), shown unless the environment
// names another.
std::string_view DefaultContact();

// The about box's text line that asks for comments, exactly 60 characters, centred.
std::string ContactLine(std::string_view contact);

// Draws the about box over the main menu and waits for any key.
void AboutScreen();

}  // namespace modes
