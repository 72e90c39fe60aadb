// The answers that give the waves on screen: read by the dialogue, they
// store the same floats again (a speed of 0 is already stored as 1).
#include "link.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/waves.h"

namespace {

std::string text;

bool reads_back(const char *number, float v)
{
    const float back = std::strtof(number, nullptr);
    return back == v && std::signbit(back) == std::signbit(v);
}

// The shortest of the %g and %f forms that reads back to v, sign included:
// 40 rather than 4e+01, 1e+38 rather than its 39 digits. Nine significant
// digits are enough for any float.
void append_number(float v)
{
    if (std::isnan(v)) {
        text += "nan";
        return;
    }
    std::string best;
    char buf[64];
    for (int digits = 0; digits <= 9; digits++)
        for (const char *format : {"%.*g", "%.*f"}) {
            snprintf(buf, sizeof buf, format, digits, double(v));
            if (reads_back(buf, v) && (best.empty() || std::strlen(buf) < best.size()))
                best = buf;
        }
    text += best.empty() ? std::string(buf) : best;
}

} // namespace

const char *answers_text()
{
    text = std::to_string(nolines);
    for (int i = 0; i < nolines; i++)
        for (float v : {amps[i], nums[i], wavespeeds[i], xpos[i], ypos[i]}) {
            text += ',';
            append_number(v);
        }
    return text.c_str();
}
