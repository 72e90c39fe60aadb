// Arguments that try a sine hard, and MPFR's correctly rounded sine.
#include "sine_cases.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "core/waves.h"

double reference_sine(double arg)
{
    mpfr_t v;
    mpfr_init2(v, 53);
    mpfr_set_d(v, arg, MPFR_RNDN);
    mpfr_sin(v, v, MPFR_RNDN);
    const double s = mpfr_get_d(v, MPFR_RNDN);
    mpfr_clear(v);
    return s;
}

double midpoint_distance(double arg)
{
    mpfr_t s, m;
    mpfr_inits2(300, s, m, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(s, arg, MPFR_RNDN);
    mpfr_sin(s, s, MPFR_RNDN);
    const double nearest = mpfr_get_d(s, MPFR_RNDN);
    double closest = INFINITY;
    for (const double side : {INFINITY, -INFINITY}) {
        mpfr_set_d(m, nearest, MPFR_RNDN);
        mpfr_add_d(m, m, std::nextafter(nearest, side), MPFR_RNDN); // exact at 300 bits
        mpfr_div_2ui(m, m, 1, MPFR_RNDN);
        mpfr_sub(m, s, m, MPFR_RNDN);
        mpfr_div(m, m, s, MPFR_RNDN);
        closest = std::min(closest, std::fabs(mpfr_get_d(m, MPFR_RNDN)));
    }
    mpfr_clears(s, m, static_cast<mpfr_ptr>(nullptr));
    return closest;
}

uint64_t bits_of(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

static double from_bits(uint64_t b)
{
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

double ulps_away(double v, int n)
{
    return from_bits(bits_of(v) + uint64_t(int64_t(n)));
}

static void keep_distinct(std::vector<double> &v)
{
    std::sort(v.begin(), v.end(), [](double a, double b) { return bits_of(a) < bits_of(b); });
    v.erase(std::unique(v.begin(), v.end(), [](double a, double b) { return bits_of(a) == bits_of(b); }),
            v.end());
}

std::vector<float> halves(float first, float last)
{
    std::vector<float> v;
    for (float f = first; f <= last;
         f += 0.5f) // NOLINT(cert-flp30-c,clang-analyzer-security.FloatLoopCounter)
        v.push_back(f);
    return v;
}

// As setline forms them (the start offset is 0).
std::vector<double> synthesis_arguments(const std::vector<float> &frequencies,
                                        const std::vector<float> &speeds)
{
    std::vector<float> steps;
    for (const float f : frequencies)
        for (const float s : speeds)
            if (s != 0.0f)
                steps.push_back(angular_step(f, s));
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    std::vector<double> args;
    args.reserve(steps.size() * nosamples);
    for (const float k : steps)
        for (int xx = 0; xx < nosamples; xx++)
            args.push_back(double(xx) * double(k));
    keep_distinct(args);
    return args;
}

std::vector<double> near_multiples(const std::vector<double> &multiples, int spread)
{
    std::vector<double> args;
    mpfr_t v;
    mpfr_init2(v, 1200);
    for (const double n : multiples) {
        mpfr_const_pi(v, MPFR_RNDN);
        mpfr_mul_d(v, v, n / 2, MPFR_RNDN);
        const double nearest = mpfr_get_d(v, MPFR_RNDN);
        for (int j = -spread; j <= spread; j++) {
            const double y = ulps_away(nearest, j);
            args.push_back(y);
            args.push_back(-y);
        }
    }
    mpfr_clear(v);
    keep_distinct(args);
    return args;
}

// For each exponent e, alpha = frac(2^e / c), c = halves pi/2: the distance
// of M 2^e to the nearest multiple of c is ||M alpha|| c, and the binade's
// doubles are M 2^e for 2^52 <= M < 2^53. With q_k the last convergent
// denominator of alpha's continued fraction below 2^53 (the best
// approximations: ||q alpha|| > ||q_k alpha|| for every other q < 2^53), the
// closest M is q_k where q_k >= 2^52; else, writing every M as a q_k +
// b q_(k+1) (q_(k+1) > 2^53), either the first multiple of q_k in the
// binade (b = 0) or the last j q_k + q_(k-1) below 2^53 (b = 1, where
// ||M alpha|| = ||q_(k-1) alpha|| - j ||q_k alpha||), whichever is closer;
// no other b does better.
namespace {

// ||M alpha|| c, or a negative number where the nearest multiple is 0.
double multiple_distance(mpfr_t alpha, uint64_t m, int halves)
{
    mpfr_t t, d;
    mpfr_inits2(1400, t, d, static_cast<mpfr_ptr>(nullptr));
    mpfr_mul_d(d, alpha, double(m), MPFR_RNDN); // m < 2^53: exact, and unsigned long may have 32 bits
    mpfr_frac(t, d, MPFR_RNDN);
    if (mpfr_cmp_d(t, 0.5) > 0)
        mpfr_ui_sub(t, 1, t, MPFR_RNDN);
    double distance = -1.0;
    if (mpfr_cmp(t, d) != 0) {
        mpfr_const_pi(d, MPFR_RNDN);
        mpfr_mul(t, t, d, MPFR_RNDN);
        mpfr_mul_ui(t, t, static_cast<unsigned long>(halves), MPFR_RNDN);
        mpfr_div_2ui(t, t, 1, MPFR_RNDN);
        distance = mpfr_get_d(t, MPFR_RNDN);
    }
    mpfr_clears(t, d, static_cast<mpfr_ptr>(nullptr));
    return distance;
}

} // namespace

std::vector<Closest> closest_to_multiples(int halves)
{
    constexpr uint64_t low = uint64_t(1) << 52, high = uint64_t(1) << 53;
    std::vector<Closest> found;
    mpfr_t alpha, t, d;
    mpfr_inits2(1400, alpha, t, d, static_cast<mpfr_ptr>(nullptr));
    for (int e = -53; e <= 1023 - 52; e++) {
        mpfr_const_pi(alpha, MPFR_RNDN);
        mpfr_mul_ui(alpha, alpha, static_cast<unsigned long>(halves), MPFR_RNDN);
        mpfr_ui_div(alpha, 2, alpha, MPFR_RNDN);
        mpfr_mul_2si(alpha, alpha, e, MPFR_RNDN);
        mpfr_frac(alpha, alpha, MPFR_RNDN);
        // alpha = [0; a1, a2, ...], t its remainder; q_k = a_k q_(k-1) + q_(k-2)
        // from q_-1 = 0, q_0 = 1.
        mpfr_set(t, alpha, MPFR_RNDN);
        uint64_t qprev = 0, q = 1;
        while (!mpfr_zero_p(t)) {
            mpfr_ui_div(t, 1, t, MPFR_RNDN);
            mpfr_floor(d, t);
            const double a = mpfr_get_d(d, MPFR_RNDN);
            mpfr_sub(t, t, d, MPFR_RNDN);
            if (a >= 0x1p53 || double(q) * a + double(qprev) >= 0x1p53)
                break;
            const uint64_t next = uint64_t(a) * q + qprev;
            qprev = q;
            q = next;
        }
        std::vector<uint64_t> candidates = {q};
        if (q < low) {
            candidates = {(low + q - 1) / q * q, (high - 1 - qprev) / q * q + qprev};
        }
        Closest best = {0.0, -1.0};
        for (const uint64_t m : candidates) {
            const double distance = multiple_distance(alpha, m, halves);
            if (m >= low && m < high && distance >= 0 && (best.distance < 0 || distance < best.distance))
                best = {std::ldexp(double(m), e), distance};
        }
        if (best.distance >= 0)
            found.push_back(best);
    }
    mpfr_clears(alpha, t, d, static_cast<mpfr_ptr>(nullptr));
    return found;
}

// Doubles whose sine agrees with a midpoint between two doubles in 46 to
// 59 bits after the rounding bit (V. Lefevre's hard-to-round cases in
// [0, pi], testlibm data of 2020-11-27), both signs: beyond the first and
// the quick path's bounds, so these take the exact path in sine.
std::vector<double> hard_to_round()
{
    std::vector<double> args;
    for (const double v :
         {0x1.005023d32fee5p+1, 0x1.00874a5f9fc33p-13, 0x1.015b4fa4d915bp-14, 0x1.0192deafac33fp+0,
          0x1.039d88c480fccp-22, 0x1.04394261cffa6p-1, 0x1.0aedf4dd4ccf8p-2, 0x1.0b3887aeaa9eep-3,
          0x1.184a0aa58191dp-24, 0x1.1fa6b462b1c81p+1, 0x1.2645db00c9b84p+1, 0x1.3b727649b9393p+0,
          0x1.54b3504c6b4a3p-1, 0x1.5f4b582359617p-2, 0x1.6ebdedd37ba17p+1}) {
        args.push_back(v);
        args.push_back(-v);
    }
    return args;
}

std::vector<double> binade_edges()
{
    std::vector<double> args;
    for (uint64_t biased = 0; biased < 2047; biased++) {
        const uint64_t top = biased << 52;
        const uint64_t last = (uint64_t(1) << 52) - 1;
        for (const uint64_t m : {uint64_t(0), uint64_t(1), last / 2, last / 2 + 1, last - 1, last}) {
            args.push_back(from_bits(top | m));
            args.push_back(-from_bits(top | m));
        }
    }
    keep_distinct(args);
    return args;
}

std::vector<double> random_per_binade(int per, uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::vector<double> args;
    for (uint64_t biased = 0; biased < 2047; biased++)
        for (int i = 0; i < per; i++) {
            const uint64_t b =
                (biased << 52) | (random() & ((uint64_t(1) << 52) - 1)) | (random() & (uint64_t(1) << 63));
            args.push_back(from_bits(b));
        }
    return args;
}

std::vector<double> mismatches(const std::vector<double> &args, double (*f)(double), int threads)
{
    std::vector<double> bad;
    std::mutex lock;
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; w++)
        workers.emplace_back([&, w] {
            std::vector<double> mine;
            for (size_t i = size_t(w); i < args.size(); i += size_t(threads))
                if (bits_of(f(args[i])) != bits_of(reference_sine(args[i])))
                    mine.push_back(args[i]);
            mpfr_free_cache(); // this thread's constants, which would leak when it ends
            const std::lock_guard<std::mutex> hold(lock);
            bad.insert(bad.end(), mine.begin(), mine.end());
        });
    for (std::thread &t : workers)
        t.join();
    return bad;
}
