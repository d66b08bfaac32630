#include "Sfx.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

constexpr int RATE = 22050; // Hz
constexpr double PI = 3.14159265358979323846;
constexpr double PEAK = 0.8; // loud enough to cut through the music, with headroom

// Our own generator (xorshift32) so the noise, and so the bytes, never change between builds.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 1u) {}
    double Next() { // -1 .. 1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 2147483647.5 - 1.0;
    }

  private:
    uint32_t state;
};

using Wave = std::vector<double>;

int frames(double seconds) {
    return int(seconds * RATE);
}
double at(int i) {
    return double(i) / RATE;
}

// Runs a recipe over every sample of a sound of the given length; the recipe keeps its own
// filters and draws its noise from a generator seeded for that sound alone.
template <typename Recipe> Wave render(double seconds, uint32_t seed, Recipe recipe) {
    Noise noise(seed);
    Wave w(frames(seconds));
    for (size_t i = 0; i < w.size(); i++)
        w[i] = recipe(at(int(i)), noise);
    return w;
}

// One-pole filters, enough to shape noise into bursts with a colour.
struct LowPass {
    double a, y = 0;
    explicit LowPass(double hz) : a(1.0 - std::exp(-2.0 * PI * hz / RATE)) {}
    double operator()(double x) { return y += a * (x - y); }
};
struct HighPass {
    LowPass low;
    explicit HighPass(double hz) : low(hz) {}
    double operator()(double x) { return x - low(x); }
};

// Resonant band-pass (state-variable form); its centre may move from sample to sample.
struct BandPass {
    double q, low = 0, band = 0;
    explicit BandPass(double damping) : q(damping) {}
    double operator()(double x, double hz) {
        double f = 2.0 * std::sin(PI * std::min(hz, RATE / 6.0) / RATE);
        low += f * band;
        double high = x - low - q * band;
        band += f * high;
        return band;
    }
};

// Fast attack, exponential decay: the shape of every knock, crack and crunch.
double hit(double t, double attack, double decay) {
    if (t < 0)
        return 0;
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / decay);
}

// A run of knocks: one hit per start time, each with its own level.
template <size_t N>
double hits(double t, const double (&start)[N], const double (&level)[N], double attack,
            double decay) {
    double env = 0;
    for (size_t k = 0; k < N; k++)
        env += level[k] * hit(t - start[k], attack, decay);
    return env;
}

// Silence at both ends so a sound never starts or stops with a click.
void fade_edges(Wave& w) {
    int in = std::min<int>(frames(0.002), int(w.size()));
    int out = std::min<int>(frames(0.012), int(w.size()));
    for (int i = 0; i < in; i++)
        w[i] *= double(i) / in;
    for (int i = 0; i < out; i++)
        w[w.size() - 1 - i] *= double(i) / out;
}

SfxSample finish(Wave w) {
    fade_edges(w);
    double peak = 0;
    for (double v : w)
        peak = std::max(peak, std::fabs(v));
    SfxSample s;
    s.freq = RATE;
    s.data.reserve(w.size());
    double gain = peak > 0 ? PEAK / peak : 0;
    for (double v : w)
        s.data.push_back(
            uint16_t(std::lround(32768.0 + std::clamp(v * gain, -1.0, 1.0) * 32767.0)));
    return s;
}

// A bite of an apple: three crisp, mid-bright noise bursts over a short woody thump.
Wave apple() {
    LowPass lp(3200);
    HighPass hp(450);
    const double start[] = {0.0, 0.048, 0.096};
    const double level[] = {1.0, 0.75, 0.5};
    return render(0.24, 0xA991E, [&](double t, Noise& n) {
        double grit = hp(lp(n.Next())) * hits(t, start, level, 0.0015, 0.018);
        double thump = 0.35 * std::sin(2 * PI * 170 * t) * hit(t, 0.002, 0.03);
        return grit + thump;
    });
}

// A soft, wet bite: noise through a resonance sweeping down, swelling and dying away.
Wave banana() {
    BandPass bp(0.25);
    LowPass lp(2500);
    return render(0.26, 0xBA7A7A, [&](double t, Noise& n) {
        double centre = 1400.0 * std::exp(-t / 0.09) + 260.0;
        double env =
            std::sin(PI * std::min(1.0, t / 0.26)) * (0.6 + 0.4 * std::sin(2 * PI * 22 * t));
        double body =
            0.5 * std::sin(2 * PI * (140 + 90 * std::exp(-t / 0.05)) * t) * hit(t, 0.02, 0.08);
        return lp(bp(n.Next(), centre)) * env + body;
    });
}

// A shell giving way: one sharp bright crack, a few brittle crackles, a hollow little tock.
Wave egg() {
    HighPass hp(1800);
    BandPass shell(0.08);
    const double crackle[] = {0.0, 0.021, 0.034, 0.052, 0.071};
    const double level[] = {1.0, 0.45, 0.35, 0.3, 0.18};
    return render(0.2, 0xE66, [&](double t, Noise& n) {
        double click = hp(n.Next()) * hits(t, crackle, level, 0.0004, 0.004);
        double tock = shell(t < 0.002 ? n.Next() : 0.0, 1250) * 0.8;
        return click + tock;
    });
}

// A carrot breaking: a very short, very bright snap with a woody ring, then a small crunch.
Wave carrot() {
    HighPass hp(2500);
    LowPass lp(5000);
    BandPass ring(0.05);
    return render(0.17, 0xCA7707, [&](double t, Noise& n) {
        double env = hit(t, 0.0003, 0.007) + 0.4 * hit(t - 0.06, 0.001, 0.012);
        double snap = lp(hp(n.Next())) * env;
        double wood = ring(t < 0.0015 ? n.Next() : 0.0, 880) * 0.5;
        return snap + wood;
    });
}

// A spring: a tone that leaps up and settles, wobbling as the spring rings out.
Wave jump() {
    double phase = 0;
    return render(0.4, 1, [&](double t, Noise&) {
        double wobble = 1.0 + 0.09 * std::exp(-t / 0.15) * std::sin(2 * PI * 14 * t);
        double hz = (220.0 + 260.0 * (1.0 - std::exp(-t / 0.05)) - 90.0 * t) * wobble;
        phase += 2 * PI * hz / RATE;
        double tone = std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
        return tone * hit(t, 0.004, 0.13);
    });
}

// An "oof" with a grunt in it: a low buzzy voice falling in pitch, rounded by a vowel formant.
// It repeats while the chaser holds the pig, so it stays low and soft-edged.
Wave lose() {
    BandPass vowel1(0.35), vowel2(0.5);
    LowPass soft(1400);
    double phase = 0;
    return render(0.45, 0x0F0F, [&](double t, Noise& n) {
        double hz = 190.0 - 80.0 * (t / 0.45) + 6.0 * std::sin(2 * PI * 5 * t);
        phase += hz / RATE;
        double saw = 2.0 * (phase - std::floor(phase)) - 1.0 + 0.15 * n.Next();
        double grunt = 0.75 + 0.25 * std::sin(2 * PI * 28 * t);
        double env = std::min(1.0, t / 0.025) * std::exp(-t / 0.2);
        double voice = vowel1(saw, 480) + 0.5 * vowel2(saw, 850);
        return soft(voice) * env * grunt;
    });
}

} // namespace

SfxSample sfx_synth(const std::string& name) {
    static const std::map<std::string, std::function<Wave()>> recipes = {
        {"SND_APPLE", apple},   {"SND_BANANA", banana}, {"SND_EGG", egg},
        {"SND_CARROT", carrot}, {"SND_JUMP", jump},     {"SND_LOSE", lose},
    };
    auto it = recipes.find(name);
    if (it == recipes.end())
        return SfxSample{};
    return finish(it->second());
}
