// Synthesises the table's sounds as 16-bit mono WAV files: a card laid down,
// a pass, a bomb, the deal, a seat down to its last cards, the player's turn,
// and the end of a game won or lost. Each is a few partials or a shaped noise burst under an
// envelope, short and quiet enough to sit under play.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 2 * std::numbers::pi;

using Samples = std::vector<double>;

Samples silence(double seconds) {
  return Samples(static_cast<std::size_t>(seconds * kRate), 0.0);
}

// Adds `voice(t)` from `start` for `seconds`, under an attack and an
// exponential decay.
void add(Samples& out, double start, double seconds, double attack, double decay,
         const std::function<double(double)>& voice) {
  const auto first = static_cast<std::size_t>(start * kRate);
  const auto count = static_cast<std::size_t>(seconds * kRate);
  if (out.size() < first + count) out.resize(first + count, 0.0);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double envelope = std::min(1.0, t / attack) * std::exp(-t / decay);
    out[first + i] += envelope * voice(t);
  }
}

std::function<double(double)> tone(double hz, double level) {
  return [hz, level](double t) { return level * std::sin(kTwoPi * hz * t); };
}

// A repeatable noise, low-passed once so that it sounds like card on cloth.
std::function<double(double)> rustle(double level, unsigned seed) {
  auto state = std::make_shared<std::uint32_t>(seed);
  auto last = std::make_shared<double>(0.0);
  return [state, last, level](double) {
    *state = *state * 1664525u + 1013904223u;
    const double white = static_cast<double>(*state >> 8) / static_cast<double>(1u << 24) * 2 - 1;
    *last = 0.7 * *last + 0.3 * white;
    return level * *last;
  };
}

Samples cardPlay() {
  Samples s = silence(0.12);
  add(s, 0, 0.12, 0.002, 0.03, rustle(0.9, 7));
  add(s, 0, 0.08, 0.001, 0.02, tone(180, 0.4));
  return s;
}

Samples pass() {
  Samples s = silence(0.22);
  add(s, 0, 0.1, 0.005, 0.05, tone(440, 0.3));
  add(s, 0.1, 0.12, 0.005, 0.05, tone(330, 0.3));
  return s;
}

Samples bomb() {
  Samples s = silence(0.6);
  add(s, 0, 0.6, 0.003, 0.18, rustle(1.0, 99));
  add(s, 0, 0.5, 0.003, 0.15, [](double t) { return 0.8 * std::sin(kTwoPi * (90 - 60 * t) * t); });
  return s;
}

Samples deal() {
  Samples s = silence(0.5);
  for (int k = 0; k < 6; ++k) add(s, 0.07 * k, 0.08, 0.002, 0.02, rustle(0.7, 11u + k));
  return s;
}

Samples turn() {
  Samples s = silence(0.35);
  add(s, 0, 0.15, 0.004, 0.06, tone(660, 0.35));
  add(s, 0.12, 0.23, 0.004, 0.08, tone(880, 0.35));
  return s;
}

// Two quick high calls: a seat is down to its last cards.
Samples lastCards() {
  Samples s = silence(0.32);
  add(s, 0, 0.12, 0.003, 0.05, tone(988, 0.3));
  add(s, 0.13, 0.16, 0.003, 0.06, tone(1319, 0.3));
  return s;
}

Samples chord(const std::vector<double>& notes, double step) {
  Samples s = silence(step * static_cast<double>(notes.size()) + 0.4);
  for (std::size_t k = 0; k < notes.size(); ++k) {
    add(s, step * static_cast<double>(k), 0.45, 0.005, 0.15, tone(notes[k], 0.3));
  }
  return s;
}

bool writeWav(const std::filesystem::path& path, const Samples& samples) {
  double peak = 0;
  for (double v : samples) peak = std::max(peak, std::fabs(v));
  const double gain = peak > 0 ? 0.5 / peak : 0;
  std::vector<std::int16_t> pcm;
  pcm.reserve(samples.size());
  for (double v : samples) pcm.push_back(static_cast<std::int16_t>(std::lround(v * gain * 32767)));

  std::ofstream out(path, std::ios::binary);
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&out](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xff));
    out.put(static_cast<char>(v >> 8));
  };
  const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (std::int16_t v : pcm) u16(static_cast<std::uint16_t>(v));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "sounds";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  bool ok = true;
  ok = writeWav(dir / "play.wav", cardPlay()) && ok;
  ok = writeWav(dir / "pass.wav", pass()) && ok;
  ok = writeWav(dir / "bomb.wav", bomb()) && ok;
  ok = writeWav(dir / "deal.wav", deal()) && ok;
  ok = writeWav(dir / "turn.wav", turn()) && ok;
  ok = writeWav(dir / "lastcards.wav", lastCards()) && ok;
  ok = writeWav(dir / "win.wav", chord({523.25, 659.25, 783.99, 1046.5}, 0.09)) && ok;
  ok = writeWav(dir / "lose.wav", chord({392.0, 329.63, 261.63}, 0.14)) && ok;
  if (!ok) std::fprintf(stderr, "%s: can not write the sounds to %s\n", argv[0], dir.c_str());
  return ok ? 0 : 1;
}
