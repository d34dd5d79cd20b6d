// make_sounds SOUNDS_DIR OUT_DIR: synthesises every SOUNDS_DIR/NAME.txt into
// OUT_DIR/NAME.mrx, an 8-bit mono PCM RIFF WAVE file.
//
// A sound file holds one setting or tone per line; '#' starts a comment.
//   rate HZ
//   tone at=S length=S hz=F[..F] level=L [wave=sine|triangle|square|noise]
//        [attack=S] [release=S] [decay=S] [seed=N]
// A tone starts at `at` seconds and lasts `length`; its pitch glides
// exponentially from the first to the second frequency; it fades in over
// `attack` and out over `release` (raised-cosine edges, so nothing clicks),
// and with `decay` falls by 1/e every `decay` seconds in between. The tones
// are summed; a sound whose sum reaches full scale is refused rather than
// clipped.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;
// Peaks stay this far below full scale.
constexpr double kHeadroom = 0.95;

// Times are in seconds and level is a share of full scale. With the default edges a tone must last
// at least 0.002 + 0.005 = 0.007 s; a shorter one has to set its own attack and release. A decay
// of 0 means no decay.
struct Tone {
  double at = 0, length = 0, fromHz = 0, toHz = 0, level = 0;
  std::string wave = "sine";
  double attack = 0.002, release = 0.005, decay = 0;
  std::uint32_t seed = 1;
};

struct Sound {
  int rateHz = 22050;
  std::vector<Tone> tones;
};

// The whole text must be used up: for "12ms" stod stops after 2 of 4 characters, so it is refused.
// stod also accepts "inf" and "nan", which the isfinite test turns away.
double Number(const std::string& text, const std::string& key) {
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || !std::isfinite(value))
    throw std::runtime_error(key + ": '" + text + "' is not a number");
  return value;
}

// Expects the stream just after the word "tone". The keys are collected first, so they may come in
// any order, and each is erased once it is used; what is left at the end is an unknown key.
Tone ParseTone(std::istringstream& words) {
  std::map<std::string, std::string> fields;
  for (std::string word; words >> word;) {
    const std::size_t eq = word.find('=');
    if (eq == std::string::npos)
      throw std::runtime_error("'" + word + "' is not key=value");
    // The split is at the first '='. A key given twice keeps its last value.
    fields[word.substr(0, eq)] = word.substr(eq + 1);
  }
  Tone tone;
  auto take = [&](const std::string& key, double& into, bool required) {
    auto found = fields.find(key);
    if (found == fields.end()) {
      if (required) throw std::runtime_error("tone needs " + key + "=");
      return;
    }
    into = Number(found->second, key);
    fields.erase(found);
  };
  take("at", tone.at, true);
  take("length", tone.length, true);
  take("level", tone.level, true);
  take("attack", tone.attack, false);
  take("release", tone.release, false);
  take("decay", tone.decay, false);
  double seed = 1;
  take("seed", seed, false);
  tone.seed = static_cast<std::uint32_t>(seed);
  if (auto hz = fields.find("hz"); hz != fields.end()) {
    // "800..200" splits into 800 and 200. Without dots, npos makes substr take the whole text, and
    // both ends of the glide get the same pitch.
    const std::size_t dots = hz->second.find("..");
    tone.fromHz = Number(hz->second.substr(0, dots), "hz");
    tone.toHz = dots == std::string::npos
                    ? tone.fromHz
                    : Number(hz->second.substr(dots + 2), "hz");
    fields.erase(hz);
  }
  if (auto wave = fields.find("wave"); wave != fields.end()) {
    tone.wave = wave->second;
    fields.erase(wave);
  }
  if (!fields.empty())
    throw std::runtime_error("unknown key " + fields.begin()->first);
  if (tone.wave != "sine" && tone.wave != "triangle" && tone.wave != "square" &&
      tone.wave != "noise")
    throw std::runtime_error("unknown wave " + tone.wave);
  // Noise does not use the phase, so it alone may go without a pitch. For the other waves a
  // missing hz leaves fromHz at 0 and is caught here.
  if (tone.wave != "noise" && tone.fromHz <= 0)
    throw std::runtime_error("tone needs hz=");
  // The fade-in and fade-out may meet but not overlap, so with no decay the tone reaches its full
  // gain at least for an instant.
  if (tone.at < 0 || tone.length <= 0 || tone.attack < 0 || tone.release < 0 ||
      tone.attack + tone.release > tone.length)
    throw std::runtime_error("tone times do not fit");
  return tone;
}

// The rate is applied after parsing, in Synthesise, so a rate line holds for the tones above it
// too, and the last one wins.
Sound ParseSound(std::istream& in) {
  Sound sound;
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    std::istringstream words(line.substr(0, line.find('#')));
    std::string verb;
    if (!(words >> verb)) continue;
    // Adds the line number to whatever the parsing throws; main puts the file name in front of
    // that.
    try {
      if (verb == "rate") {
        std::string rate;
        words >> rate;
        sound.rateHz = static_cast<int>(Number(rate, "rate"));
        if (sound.rateHz < 4000 || sound.rateHz > 44100)
          throw std::runtime_error("rate out of range");
      } else if (verb == "tone") {
        sound.tones.push_back(ParseTone(words));
      } else {
        throw std::runtime_error("unknown line '" + verb + "'");
      }
    } catch (const std::exception& error) {
      throw std::runtime_error("line " + std::to_string(lineNo) + ": " +
                               error.what());
    }
  }
  if (sound.tones.empty()) throw std::runtime_error("no tones");
  return sound;
}

// A raised-cosine edge: 0 at x = 0, 1 at x = 1, flat at both ends.
double Edge(double x) {
  return 0.5 - 0.5 * std::cos(kPi * std::clamp(x, 0.0, 1.0));
}

// Multiplies the separate gains. Edge clamps its argument, so each fade has a gain of 1 outside
// its own stretch, and a sample rounded to just past the tone's end gets 0 from the release. The
// zero tests avoid dividing by 0.
double Envelope(const Tone& tone, double t) {
  double gain = 1;
  if (tone.attack > 0) gain *= Edge(t / tone.attack);
  if (tone.release > 0) gain *= Edge((tone.length - t) / tone.release);
  if (tone.decay > 0) gain *= std::exp(-t / tone.decay);
  return gain;
}

// Band-limited enough for short effects: the square's first odd harmonics.
double Wave(const std::string& wave, double phase, std::uint32_t& noise) {
  if (wave == "sine") return std::sin(2 * kPi * phase);
  // Runs from -1 at phase 0 through 0 at 0.25 to 1 at 0.5 and back.
  if (wave == "triangle") {
    const double p = phase - std::floor(phase);
    return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
  }
  // The sum of the three sines peaks at 0.5 + 1/3 + 0.1, about 0.933, at a twelfth of a cycle, so
  // dividing by 1.1 keeps the result under 0.85.
  if (wave == "square")
    return (std::sin(2 * kPi * phase) + std::sin(6 * kPi * phase) / 3 +
            std::sin(10 * kPi * phase) / 5) /
           1.1;
  // A linear congruential step that relies on 32-bit wrap-around. The low bits of such a generator
  // repeat quickly, so the top 24 are used: 0 gives -1 and 16777215 gives just under 1.
  noise = noise * 1664525u + 1013904223u;
  return static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
}

// Adds the tone to what is already in mix, so tones may overlap. The noise state starts afresh
// from the seed, which makes the output repeatable.
void AddTone(const Tone& tone, int rateHz, std::vector<double>& mix) {
  const auto first = static_cast<std::size_t>(std::lround(tone.at * rateHz));
  const auto count =
      static_cast<std::size_t>(std::lround(tone.length * rateHz));
  // The loop below includes i == count, hence one sample more than the length; the release has
  // faded to about nothing there.
  if (mix.size() < first + count + 1) mix.resize(first + count + 1, 0.0);
  std::uint32_t noise = tone.seed;
  double phase = 0;
  for (std::size_t i = 0; i <= count; ++i) {
    const double t = static_cast<double>(i) / rateHz;
    // The pitch changes by equal ratios in equal times: from 400 to 100 Hz it is 200 Hz halfway.
    // The max keeps a noise tone without a pitch from dividing 0 by 0.
    const double hz =
        tone.fromHz *
        std::pow(tone.toHz / std::max(tone.fromHz, 1e-9), t / tone.length);
    mix[first + i] +=
        tone.level * Envelope(tone, t) * Wave(tone.wave, phase, noise);
    // The phase is summed step by step rather than computed as hz * t, which would make it run
    // wrong while the pitch glides. Only the fraction is kept, so precision does not fall in long
    // tones.
    phase += hz / rateHz;
    phase -= std::floor(phase);
  }
}

// Lowest byte first, as RIFF wants it: 22050 in 4 bytes is 22 56 00 00 in hexadecimal.
void Put(std::string& out, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i)
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string WaveFile(const std::vector<std::uint8_t>& samples, int rateHz) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size());
  // The pad byte counts in the RIFF size but not in the data size. Five samples give a data size
  // of 5 and a RIFF size of 36 + 5 + 1 = 42, where 36 covers the header after the size field
  // itself.
  const std::uint32_t pad = dataBytes % 2;  // RIFF chunks are word-aligned
  std::string out = "RIFF";
  Put(out, 36 + dataBytes + pad, 4);
  out += "WAVEfmt ";
  Put(out, 16, 4);
  Put(out, 1, 2);  // PCM
  Put(out, 1, 2);  // mono
  Put(out, static_cast<std::uint32_t>(rateHz), 4);
  Put(out, static_cast<std::uint32_t>(rateHz), 4);  // bytes a second
  Put(out, 1, 2);
  Put(out, 8, 2);
  out += "data";
  Put(out, dataBytes, 4);
  out.append(samples.begin(), samples.end());
  // 0x80 is the midpoint of unsigned 8-bit sound, so the pad is silence.
  if (pad) out += '\x80';
  return out;
}

std::vector<std::uint8_t> Synthesise(const Sound& sound) {
  std::vector<double> mix;
  for (const Tone& tone : sound.tones) AddTone(tone, sound.rateHz, mix);
  std::vector<std::uint8_t> samples;
  samples.reserve(mix.size());
  for (double x : mix) {
    if (std::abs(x) > kHeadroom)
      throw std::runtime_error("the tones add up past full scale");
    // Silence is 128. With peaks held to 0.95, 127 * x rounds to 121 at most, so samples stay
    // between 7 and 249 and the cast cannot wrap.
    samples.push_back(static_cast<std::uint8_t>(128 + std::lround(127 * x)));
  }
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_sounds SOUNDS_DIR OUT_DIR\n";
    return 2;
  }
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(argv[1]))
    if (entry.path().extension() == ".txt") sources.push_back(entry.path());
  // Directory order is unspecified; sorting makes the first file reported as faulty the same on
  // each run.
  std::sort(sources.begin(), sources.end());
  if (sources.empty()) {
    std::cerr << "make_sounds: no .txt files in " << argv[1] << "\n";
    return 1;
  }
  for (const fs::path& source : sources) {
    try {
      std::ifstream in(source);
      if (!in) throw std::runtime_error("cannot read");
      const Sound sound = ParseSound(in);
      // The bytes are complete before the target is opened, so a faulty sound does not empty its
      // old output. Files written before the failing one stay.
      const std::string bytes = WaveFile(Synthesise(sound), sound.rateHz);
      const fs::path target =
          fs::path(argv[2]) / (source.stem().string() + ".mrx");
      std::ofstream out(target, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      out.close();
      if (!out) throw std::runtime_error("cannot write " + target.string());
    } catch (const std::exception& error) {
      std::cerr << source.string() << ": " << error.what() << "\n";
      return 1;
    }
  }
  return 0;
}
