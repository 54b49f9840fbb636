#include "core/model/ByteCountFormatter.h"

#include <cmath>
#include <cstdio>

namespace sweepora {

std::string ByteCountFormatter::stringFromByteCount(std::int64_t bytes)
{
    if (bytes == 0)
        return "Zero KB";
    const bool negative = bytes < 0;
    // Work in unsigned so that the most negative count has a magnitude too.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    const std::string sign = negative ? "-" : "";
    if (magnitude < 1000)
        return sign + std::to_string(magnitude) + (magnitude == 1 ? " byte" : " bytes");

    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    static const int decimals[] = {0, 1, 2, 2, 2, 2};
    int unit = 0;
    long double value = static_cast<long double>(magnitude) / 1000.0L;
    for (;;) {
        const long double scale = std::pow(10.0L, decimals[unit]);
        const long double rounded = std::round(value * scale) / scale;
        // 999,999 bytes round to 1000 KB: show the next unit instead.
        if (rounded >= 1000.0L && unit + 1 < 6) {
            value /= 1000.0L;
            ++unit;
            continue;
        }
        char text[64];
        std::snprintf(text, sizeof text, "%.*Lf", decimals[unit], rounded);
        std::string number = text;
        if (number.find('.') != std::string::npos) {
            while (number.back() == '0')
                number.pop_back();
            if (number.back() == '.')
                number.pop_back();
        }
        return sign + number + " " + units[unit];
    }
}

} // namespace sweepora
