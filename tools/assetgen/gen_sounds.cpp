// The game's sounds: one Ogg Vorbis file at every path of the sound bank,
// synthesised from the entry's name. Effects are short mono clips (hits,
// deaths, spells, coins, clicks, whooshes); music tracks and the ambient beds
// run a little over five seconds so the game streams them, and loop cleanly.
// Placeholders, so everything is mono at a low rate and low quality: the
// archive stays small and the whole set takes about a second on a few cores.
//
// Same bytes every run: the noise comes from a seed made of the file's path,
// each stream has a fixed serial number, and the files are encoded on worker
// threads but added in table order.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "assetgen.h"
#include "ogg_vorbis_encode.h"
#include "audio/sound_bank.h"
#include "platform/random.h"

namespace {

constexpr int sound_rate = 22050;
constexpr float effect_quality = -0.1f;  // the lowest libvorbis offers
constexpr float loop_quality = 0.0f;     // music and ambient: a little cleaner, still small
constexpr double ambient_seconds = 8.0;
constexpr double two_pi = 6.283185307179586;

enum class SoundFamily { forest, wind, music, victory, defeat, coins, click, death, hurt, shout, whoosh, hit, spell };

struct FamilyRule {
    const char* word;  // part of the entry name
    SoundFamily family;
};

// The first rule whose word is in the entry name wins; names matching none
// are spells (casts, heals, wards, summons ...).
const FamilyRule family_rules[] = {
    {"ambient_forest", SoundFamily::forest}, {"ambient_winter", SoundFamily::wind},
    {"music", SoundFamily::music},           {"victory", SoundFamily::victory},
    {"defeat", SoundFamily::defeat},         {"coins", SoundFamily::coins},
    {"click", SoundFamily::click},           {"death", SoundFamily::death},
    {"hurt", SoundFamily::hurt},             {"taunt", SoundFamily::shout},
    {"rage", SoundFamily::shout},            {"whoosh", SoundFamily::whoosh},
    {"throw", SoundFamily::whoosh},          {"launch", SoundFamily::whoosh},
    {"spin", SoundFamily::whoosh},           {"charge", SoundFamily::whoosh},
    {"dragging", SoundFamily::whoosh},       {"deal", SoundFamily::whoosh},
    {"parchment", SoundFamily::whoosh},      {"swing", SoundFamily::whoosh},
    {"turn", SoundFamily::whoosh},           {"flame", SoundFamily::whoosh},
    {"breath", SoundFamily::whoosh},         {"knockback", SoundFamily::whoosh},
    {"hit", SoundFamily::hit},               {"impact", SoundFamily::hit},
    {"strike", SoundFamily::hit},            {"stab", SoundFamily::hit},
    {"gore", SoundFamily::hit},              {"splat", SoundFamily::hit},
    {"break", SoundFamily::hit},             {"bounce", SoundFamily::hit},
    {"burst", SoundFamily::hit},             {"blast", SoundFamily::hit},
    {"attack", SoundFamily::hit},            {"spit", SoundFamily::hit},
    {"open", SoundFamily::hit},
};

SoundFamily family_of(std::string_view entry) {
    for (const FamilyRule& r : family_rules)
        if (entry.find(r.word) != std::string_view::npos) return r.family;
    return SoundFamily::spell;
}

// One file to make. Its shape is drawn from a seed made of the entry's name,
// so the variants of one entry are alike; its noise from one made of its path.
struct SoundJob {
    std::string_view entry;
    std::string_view path;
    SoundFamily family;
    int variant;   // 0 .. variants-1
    int variants;  // files of the entry
};

struct Draws {
    uint32_t state;
    double unit() { return rng_next_unit(state); }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    float noise() { return float(2.0 * unit() - 1.0); }
};

Draws draws_from(std::string_view text) { return Draws{uint32_t(fnv1a_64(text))}; }

// Variants of one entry sit a few percent apart in pitch around the entry's own.
double variant_pitch(const SoundJob& job) {
    return 1.0 + 0.05 * (job.variant - (job.variants - 1) / 2.0);
}

size_t frames_for(double seconds) { return size_t(std::lround(seconds * sound_rate)); }
double seconds_at(size_t i) { return double(i) / sound_rate; }

// The low-pass coefficient of a one-pole filter with this corner.
float one_pole(double hz) { return float(1.0 - std::exp(-two_pi * hz / sound_rate)); }

// A state-variable filter: band-pass output, tuned per sample.
struct BandPass {
    float low = 0, band = 0;
    float run(float x, double hz, float damping) {
        float f = float(2.0 * std::sin(M_PI * std::min(hz, sound_rate / 6.0) / sound_rate));
        low += f * band;
        float high = x - low - damping * band;
        band += f * high;
        return band;
    }
};

// Two one-pole low-passes in a row: steep enough that noise loses its hiss.
struct SoftLowPass {
    float a = 0, b = 0;
    float run(float x, float coeff) {
        a += coeff * (x - a);
        b += coeff * (a - b);
        return b;
    }
};

// A partial at `ratio` times a tone of `hz`; silent where it would reach the
// top of the band and fold back as a stray lower tone.
double partial(double phase, double ratio, double hz) {
    return ratio * hz < 0.45 * sound_rate ? std::sin(ratio * phase) : 0.0;
}

// Adds a plucked tone (a few harmonics under an exponential decay) to `out`;
// with `wrap` its tail continues at the start, so a loop's last notes ring
// into its first ones without a seam.
void add_pluck(std::vector<float>& out, double start, double hz, double seconds, double amplitude,
               double decay, bool wrap) {
    size_t first = frames_for(start), count = frames_for(seconds);
    double fall = std::exp(-decay / sound_rate), env = amplitude;
    for (size_t i = 0; i < count; ++i, env *= fall) {
        size_t at = first + i;
        if (at >= out.size()) {
            if (!wrap) break;
            at %= out.size();
        }
        double t = seconds_at(i), p = two_pi * hz * t;
        double s = std::sin(p), c = std::cos(p);  // the 2nd and 3rd harmonics from these
        double tone = s + 0.3 * 2 * s * c + 0.12 * (3 * s - 4 * s * s * s);
        out[at] += float(env * std::min(1.0, t / 0.004) * tone);
    }
}

// Short fades at both ends so no clip starts or stops with a click.
void fade_ends(std::vector<float>& s, double seconds) {
    size_t n = std::min(frames_for(seconds), s.size() / 2);
    for (size_t i = 0; i < n; ++i) {
        float w = float(i) / float(n);
        s[i] *= w;
        s[s.size() - 1 - i] *= w;
    }
}

// Scales the loudest sample to `peak`.
void normalise(std::vector<float>& s, float peak) {
    float top = 0;
    for (float v : s) top = std::max(top, std::fabs(v));
    if (top > 0)
        for (float& v : s) v *= peak / top;
}

// Noise bursts with a fast decay over an optional low thump.
std::vector<float> make_hit(Draws& character, Draws& noise, double pitch) {
    double seconds = character.between(0.16, 0.36);
    float brightness = one_pole(character.between(1200, 6000) * pitch);
    double thump = character.between(0.0, 0.9), decay = character.between(14, 28);
    double thump_hz = character.between(70, 140) * pitch;
    std::vector<float> s(frames_for(seconds));
    float lp = 0;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = seconds_at(i);
        lp += brightness * (noise.noise() - lp);
        phase += two_pi * thump_hz * (0.5 + 0.5 * std::exp(-t * 20)) / sound_rate;
        double attack = std::min(1.0, t / 0.002);
        s[i] = float(attack * (lp * std::exp(-decay * t) + thump * std::sin(phase) * std::exp(-t * 10)));
    }
    return s;
}

// A buzzy voice whose pitch moves from `from` to `to` times its own.
std::vector<float> make_voice(Draws& character, Draws& noise, double pitch, double seconds, double from,
                              double to, bool swell) {
    double hz = character.between(110, 250) * pitch;
    double vibrato = character.between(4.5, 7);
    std::vector<float> s(frames_for(seconds));
    float lp = 0;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = seconds_at(i), x = t / seconds;
        double f = hz * (from + (to - from) * std::pow(x, 0.7)) * (1 + 0.03 * std::sin(two_pi * vibrato * t));
        phase += two_pi * f / sound_rate;
        // A buzz whose harmonics near 700 Hz ring louder, like an open vowel.
        double tone = 0;
        for (int k = 1; k * f < 0.45 * sound_rate && k <= 12; ++k) {
            double formant = (k * f - 700) / 350;
            tone += std::sin(k * phase) * (1 + 2 * std::exp(-formant * formant)) / k;
        }
        lp += 0.2f * (noise.noise() - lp);
        double env = std::min(1.0, t / 0.015) * (swell ? std::sin(M_PI * x) : std::pow(1 - x, 0.8));
        s[i] = float(env * (tone + 0.4 * lp));
    }
    return s;
}

bool name_has_any(std::string_view entry, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (entry.find(w) != std::string_view::npos) return true;
    return false;
}

// A tonal sweep with a trembling shimmer of high partials. Dark magic sinks
// low under a murmur of noise instead of rising.
std::vector<float> make_spell(std::string_view entry, Draws& character, Draws& noise, double pitch) {
    bool dark = name_has_any(entry, {"black_hole", "poison", "soul", "sacrifice", "rupture", "hide", "summon"});
    double seconds = character.between(0.5, 0.95);
    double hz = (dark ? character.between(150, 320) : character.between(350, 900)) * pitch;
    double sweep = !dark && character.unit() < 0.6 ? character.between(1.5, 2.2) : character.between(0.45, 0.7);
    double tremolo = character.between(10, 22), shimmer = character.between(0.3, 0.8);
    std::vector<float> s(frames_for(seconds));
    SoftLowPass murmur;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = seconds_at(i), x = t / seconds;
        double f = hz * std::pow(sweep, x);
        phase += two_pi * f / sound_rate;
        double tone = std::sin(phase) + 0.4 * partial(phase, 2, f);
        double high = (partial(phase, 3, f) + 0.7 * partial(phase, 4.02, f) + 0.5 * partial(phase, 5.97, f)) *
                      0.5 * (1 + std::sin(two_pi * tremolo * t));
        double env = std::min(1.0, t / 0.04) * std::pow(1 - x, 1.5);
        double rumble = dark ? 3 * murmur.run(noise.noise(), one_pole(400)) : 0.0;
        s[i] = float(env * (tone + shimmer * high + rumble));
    }
    return s;
}

// Two bright metallic pings, the second a fourth higher.
std::vector<float> make_coins(Draws& character, double pitch) {
    double hz = character.between(1700, 2100) * pitch;
    std::vector<float> s(frames_for(0.45));
    for (double start : {0.0, 0.07}) {
        double f = start == 0 ? hz : hz * 1.335;
        for (size_t i = frames_for(start); i < s.size(); ++i) {
            double t = seconds_at(i) - start, p = two_pi * f * t;
            double ring = std::sin(p) + 0.4 * partial(p, 2, f) + 0.5 * partial(p, 2.76, f) + 0.25 * partial(p, 4.1, f);
            s[i] += float(std::min(1.0, t / 0.001) * std::exp(-9 * t) * ring);
        }
    }
    return s;
}

// A very short tick: a click of noise and a high blip.
std::vector<float> make_click(Draws& noise, double pitch) {
    std::vector<float> s(frames_for(0.05));
    for (size_t i = 0; i < s.size(); ++i) {
        double t = seconds_at(i);
        s[i] = float(noise.noise() * std::exp(-t * 400) + 0.6 * std::sin(two_pi * 2200 * pitch * t) * std::exp(-t * 120));
    }
    return s;
}

// Band-passed noise whose centre sweeps upward under a swelling envelope;
// fire and heavy drags are longer, darker and crackle.
std::vector<float> make_whoosh(std::string_view entry, Draws& character, Draws& noise, double pitch) {
    bool heavy = name_has_any(entry, {"flame", "breath", "dragging"});
    double seconds = character.between(0.3, 0.65) + (heavy ? 0.35 : 0.0);
    double from = character.between(250, 550) * pitch, to = character.between(1500, 3300) * pitch * (heavy ? 0.5 : 1);
    std::vector<float> s(frames_for(seconds));
    BandPass filter;
    for (size_t i = 0; i < s.size(); ++i) {
        double x = seconds_at(i) / seconds;
        double env = std::pow(std::sin(M_PI * std::pow(x, 0.8)), 2);
        double crackle = heavy && noise.unit() < 0.0015 ? noise.noise() * 4 : 0;
        s[i] = float(env * (filter.run(noise.noise(), from * std::pow(to / from, x), 0.3f) + crackle));
    }
    return s;
}

double note_hz(double semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

// Victory: a quick rising major arpeggio; defeat: a slow falling minor one.
std::vector<float> make_stinger(bool victory) {
    std::vector<float> s(frames_for(victory ? 1.7 : 2.3));
    const int rising[] = {3, 7, 10, 15}, falling[] = {-2, -6, -9, -14};
    for (int k = 0; k < 4; ++k) {
        double start = victory ? 0.13 * k : 0.32 * k;
        double hz = note_hz(victory ? rising[k] : falling[k]);
        add_pluck(s, start, hz, s.size() / double(sound_rate) - start, 0.5, victory ? 2.5 : 1.8, false);
        if (!victory) add_pluck(s, start, hz / 2, s.size() / double(sound_rate) - start, 0.3, 1.5, false);
    }
    return s;
}

// A music loop: four chords of four beats with an arpeggio, a bass, a soft
// pad and a kick. Each track has its own key, mode, progression and tempo;
// four bars at 120 to 160 beats a minute last 6 to 8 seconds.
std::vector<float> make_music(int track) {
    int root = (track * 7) % 12 - 17;  // semitones from A4: keys from E3 to D#4
    bool minor = track % 2 == 1, alternate = track % 4 >= 2;
    double beat = 60.0 / (120 + (track * 11) % 41);
    struct Chord {
        int degree;
        bool minor;
    };
    const Chord major_a[] = {{0, false}, {7, false}, {9, true}, {5, false}};
    const Chord major_b[] = {{0, false}, {5, false}, {7, false}, {5, false}};
    const Chord minor_a[] = {{0, true}, {8, false}, {3, false}, {10, false}};
    const Chord minor_b[] = {{0, true}, {5, true}, {7, true}, {0, true}};
    const Chord* chords = minor ? (alternate ? minor_b : minor_a) : (alternate ? major_b : major_a);
    std::vector<float> s(frames_for(16 * beat));
    const int arpeggio[] = {0, 1, 2, 3, 2, 1, 0, 1};
    for (int c = 0; c < 4; ++c) {
        double bar = 4 * beat * c;
        int base = root + chords[c].degree;
        int tones[] = {0, chords[c].minor ? 3 : 4, 7, 12};
        for (int e = 0; e < 8; ++e)
            add_pluck(s, bar + e * beat / 2, note_hz(base + 12 + tones[arpeggio[e]]), 0.5, 0.22, 7, true);
        for (int h = 0; h < 2; ++h) add_pluck(s, bar + h * 2 * beat, note_hz(base - 12), 2 * beat, 0.35, 2.5, true);
        for (int tone : {0, tones[1], 7}) {
            size_t first = frames_for(bar), count = frames_for(4 * beat);
            double hz = note_hz(base + tone);
            for (size_t i = 0; i < count; ++i) {
                double t = seconds_at(i);
                double fade = std::min({1.0, t / 0.05, (4 * beat - t) / 0.05});
                s[(first + i) % s.size()] += float(0.06 * std::max(0.0, fade) * std::sin(two_pi * hz * t));
            }
        }
        for (int k = 0; k < 2; ++k) {
            size_t first = frames_for(bar + k * 2 * beat);
            double phase = 0;
            for (size_t i = 0; i < frames_for(0.16); ++i) {
                double t = seconds_at(i);
                phase += two_pi * (50 + 70 * std::exp(-t * 30)) / sound_rate;
                s[(first + i) % s.size()] += float(0.5 * std::exp(-t * 22) * std::sin(phase));
            }
        }
    }
    return s;
}

// Renders `frames` samples plus a tail, then blends the tail's start into the
// loop's start: the last sample runs on into the first as it did into the
// tail. The modulations given to `sample` repeat every `frames` samples.
template <class SampleFn>
std::vector<float> render_loop(size_t frames, SampleFn sample) {
    size_t blend = frames / 16;
    std::vector<float> raw(frames + blend);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = sample(double(i % frames) / double(frames));
    for (size_t i = 0; i < blend; ++i) {
        double w = double(i) / double(blend);  // equal power: the two noises are unrelated
        raw[i] = float(raw[i] * std::sqrt(w) + raw[frames + i] * std::sqrt(1 - w));
    }
    raw.resize(frames);
    return raw;
}

// Wind: softened noise through a band whose centre and loudness drift slowly,
// over a low rumble.
std::vector<float> make_wind(Draws& noise) {
    BandPass gusts;
    SoftLowPass air, rumble;
    return render_loop(frames_for(ambient_seconds), [&](double x) {
        double centre = 520 + 260 * std::sin(two_pi * x) + 120 * std::sin(two_pi * 3 * x + 1);
        double level = 0.6 + 0.3 * std::sin(two_pi * 2 * x + 0.5) + 0.1 * std::sin(two_pi * 5 * x);
        float n = noise.noise();
        float soft = air.run(n, one_pole(1500));
        return float(level * gusts.run(soft, centre, 0.3f) + 2 * rumble.run(n, one_pole(200)));
    });
}

// Forest: a soft, dark bed of air and rustling leaves, with birds chirping
// over it.
std::vector<float> make_forest(Draws& noise) {
    BandPass leaves;
    SoftLowPass bed, hush;
    std::vector<float> s = render_loop(frames_for(ambient_seconds), [&](double x) {
        float n = noise.noise();
        double rustle = 0.5 + 0.5 * std::sin(two_pi * 3 * x);
        return float(bed.run(n, one_pole(400)) + 0.3 * rustle * leaves.run(hush.run(n, one_pole(3000)), 1800, 0.8f));
    });
    normalise(s, 0.3f);
    for (int bird = 0; bird < 7; ++bird) {
        double start = noise.between(0, ambient_seconds), hz = noise.between(2600, 3600);
        bool up = noise.unit() < 0.5;
        int syllables = 2 + int(noise.unit() * 3);
        for (int k = 0; k < syllables; ++k) {
            size_t first = frames_for(start + 0.11 * k), count = frames_for(0.06);
            double phase = 0;
            for (size_t i = 0; i < count; ++i) {
                double x = double(i) / double(count);
                phase += two_pi * hz * (up ? 1 + 0.45 * x : 1.45 - 0.45 * x) / sound_rate;
                s[(first + i) % s.size()] += float(0.35 * std::sin(M_PI * x) * std::sin(phase));
            }
        }
    }
    return s;
}

bool is_loop(SoundFamily f) {
    return f == SoundFamily::forest || f == SoundFamily::wind || f == SoundFamily::music;
}

std::vector<float> synthesise(const SoundJob& job) {
    Draws character = draws_from(job.entry);
    Draws noise = draws_from(job.path);
    double pitch = variant_pitch(job);
    std::vector<float> s;
    float peak = 0.8f;
    switch (job.family) {
        case SoundFamily::forest: s = make_forest(noise), peak = 0.5f; break;
        case SoundFamily::wind: s = make_wind(noise), peak = 0.5f; break;
        case SoundFamily::music: s = make_music(job.variant), peak = 0.6f; break;
        case SoundFamily::victory: s = make_stinger(true); break;
        case SoundFamily::defeat: s = make_stinger(false); break;
        case SoundFamily::coins: s = make_coins(character, pitch); break;
        case SoundFamily::click: s = make_click(noise, pitch), peak = 0.6f; break;
        case SoundFamily::death:
            s = make_voice(character, noise, pitch, character.between(0.6, 0.95), 1.0, 0.45, false);
            break;
        case SoundFamily::hurt:
            s = make_voice(character, noise, pitch, character.between(0.25, 0.35), 1.1, 0.8, false);
            break;
        case SoundFamily::shout:
            s = make_voice(character, noise, pitch, character.between(0.45, 0.65), 0.8, 1.25, true);
            break;
        case SoundFamily::whoosh: s = make_whoosh(job.entry, character, noise, pitch); break;
        case SoundFamily::hit: s = make_hit(character, noise, pitch); break;
        case SoundFamily::spell: s = make_spell(job.entry, character, noise, pitch); break;
    }
    if (!is_loop(job.family)) fade_ends(s, 0.003);  // a loop's ends meet each other
    normalise(s, peak);
    return s;
}

}  // namespace

bool gen_sounds(AssetGenContext& ctx) {
    std::vector<SoundJob> jobs;
    std::span<const std::string_view> paths = sound_bank_paths();
    for (const SoundBankEntry& e : sound_bank_entries())
        for (int v = 0; v < e.count; ++v)
            jobs.push_back(SoundJob{e.name, paths[size_t(e.first + v)], family_of(e.name), v, e.count});

    // The long loops first, so no worker is left with one at the end.
    std::vector<size_t> order(jobs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_partition(order.begin(), order.end(), [&](size_t i) { return is_loop(jobs[i].family); });
    std::vector<std::string> files(jobs.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k = next++; k < order.size(); k = next++) {
            size_t i = order[k];
            float quality = is_loop(jobs[i].family) ? loop_quality : effect_quality;
            files[i] = encode_ogg_vorbis(synthesise(jobs[i]), 1, sound_rate, quality, int(i) + 1);
        }
    };
    std::vector<std::thread> workers(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    for (std::thread& t : workers) t = std::thread(work);
    for (std::thread& t : workers) t.join();

    for (size_t i = 0; i < jobs.size(); ++i) {
        if (files[i].empty()) {
            std::fprintf(stderr, "assetgen: sounds: cannot encode \"%s\"\n", std::string(jobs[i].path).c_str());
            return false;
        }
        if (!add_file(ctx, std::string(jobs[i].path), std::move(files[i]))) return false;
    }
    return true;
}
