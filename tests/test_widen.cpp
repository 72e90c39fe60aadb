// The widened row against each pixel repeated kx times, for every factor
// the program takes and for rows that end mid-vector; and nothing written
// past the slack.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "desktop/scale.h"
#include "desktop/widen.h"

namespace {

// Every path the processor has, each called itself: the one widen_row
// takes hides the others on a processor that has it.
void widens_each_pixel_kx_times(void (*widen)(const uint32_t *, int, int, uint32_t *))
{
    const uint32_t guard = 0xdeadbeef;
    for (const int n : {1, 3, 320}) {
        std::vector<uint32_t> in(static_cast<size_t>(n));
        for (int i = 0; i < n; i++)
            in[size_t(i)] = 0x01000193u * uint32_t(i + 1); // every pixel differs from its neighbours
        for (int kx = 1; kx <= largest_scale; kx++) {
            SCOPED_TRACE(testing::Message() << n << " pixels, kx " << kx);
            std::vector<uint32_t> out(static_cast<size_t>(n * kx + widen_slack + 8), guard);
            widen(in.data(), n, kx, out.data());
            for (int j = 0; j < n * kx; j++)
                ASSERT_EQ(out[size_t(j)], in[size_t(j / kx)]) << "place " << j;
            for (size_t j = size_t(n * kx + widen_slack); j < out.size(); j++)
                ASSERT_EQ(out[j], guard) << "written past the slack at " << j;
        }
    }
}

TEST(WidenRow, EachPixelKxTimesAndNothingPastTheSlack)
{
    widens_each_pixel_kx_times(widen_row);
}

TEST(WidenRow, EveryPathTheProcessorHas)
{
    for (const WidenPath &path : widen_paths()) {
        if (!path.usable())
            continue;
        SCOPED_TRACE(path.name);
        widens_each_pixel_kx_times(path.widen);
    }
}

} // namespace
