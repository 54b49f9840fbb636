#pragma once
// Where the main window opens: the size and place it had last time (kept under its own key),
// or the size it prefers, centred; in every case no smaller than its content needs where the
// screen allows, and wholly inside the screen's available area (the task bar left free).

#include "core/system/UserDefaults.h"

#include <optional>
#include <string>

namespace sweepora {

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

struct WindowPlacement {
    static constexpr const char* kKey = "MainWindowPlacement";

    // The stored rectangle ("x y width height"); nothing when absent or not four numbers with
    // a positive size.
    [[nodiscard]] static std::optional<WindowRect> load(UserDefaults& defaults);
    static void save(UserDefaults& defaults, const WindowRect& rect);

    // The rectangle to open at. `minimum` is what the content needs; `preferred` the size
    // without a stored one; `available` the screen's area without its panels.
    [[nodiscard]] static WindowRect place(const std::optional<WindowRect>& stored, int preferredWidth,
                                          int preferredHeight, int minimumWidth, int minimumHeight,
                                          const WindowRect& available);
};

} // namespace sweepora
