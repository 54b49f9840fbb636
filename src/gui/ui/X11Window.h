#pragma once
// The few window-manager requests Qt has no call for, sent through Qt's own X11 connection.
// Every function does nothing (and returns false) on other platforms.

#include <array>
#include <cstdint>
#include <vector>

class QWidget;

namespace sweepora::gui::x11 {

// True when the program runs on X11.
[[nodiscard]] bool available();
[[nodiscard]] std::uint32_t atom(const char* name);
// An EWMH message about the window to the root window, as the window manager expects it.
bool sendToWindowManager(QWidget* window, const char* messageType, const std::array<std::uint32_t, 5>& data);
// The window's own atom-list property (read, or replaced).
[[nodiscard]] std::vector<std::uint32_t> atoms(QWidget* window, const char* property);
void setAtoms(QWidget* window, const char* property, const std::vector<std::uint32_t>& atoms);

} // namespace sweepora::gui::x11
