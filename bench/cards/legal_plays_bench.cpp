// legalPlays on 27-card hands, the deal of a two-deck game, against the
// weakest single, the weakest pair and on a free lead: the weakest previous
// play lets the most plays follow. Each iteration takes the next hand of a
// pool. The counter `plays` is the mean number of plays listed.
#include <benchmark/benchmark.h>

#include <vector>

#include "cards/legal_plays.h"
#include "play_generator.h"

namespace {

constexpr std::size_t kPool = 256;
constexpr int kHandSize = 27;

std::vector<cards::CardList> dealHands(std::uint32_t seed) {
  CPlayGenerator generator(seed);
  std::vector<cards::CardList> hands;
  for (std::size_t i = 0; i < kPool; ++i) hands.push_back(generator.draw(kHandSize));
  return hands;
}

// Hands of 27 cards from seven neighbouring ranks of a two-deck shoe (56
// cards), dense in runs, bombs and triples with a pair: a hard case.
std::vector<cards::CardList> denseHands(std::uint32_t seed) {
  CPlayGenerator generator(seed);
  std::vector<cards::CardList> hands;
  for (std::size_t i = 0; i < kPool; ++i) {
    cards::CardList shoe;
    for (int deck = 0; deck < 2; ++deck) {
      for (cards::CardCode code = 24; code < 52; ++code) shoe.push_back(code);
    }
    generator.shuffle(shoe);
    shoe.resize(kHandSize);
    hands.push_back(shoe);
  }
  return hands;
}

const cards::CardList kPrevious[] = {{8}, {8, 8}, {}};

void run(benchmark::State& state, const std::vector<cards::CardList>& hands) {
  const cards::CardList& previous = kPrevious[state.range(0)];
  std::size_t i = 0;
  std::size_t listed = 0;
  for (auto _ : state) {
    std::vector<cards::CardList> plays = cards::legalPlays(hands[i], previous);
    listed += plays.size();
    benchmark::DoNotOptimize(plays.data());
    i = (i + 1) % hands.size();
  }
  state.counters["plays"] =
      benchmark::Counter(static_cast<double>(listed), benchmark::Counter::kAvgIterations);
}

// Argument: 0 against a single, 1 against a pair, 2 a free lead.
void BM_LegalPlays(benchmark::State& state) {
  run(state, dealHands(1));
}

void BM_LegalPlaysDense(benchmark::State& state) {
  run(state, denseHands(2));
}

BENCHMARK(BM_LegalPlays)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LegalPlaysDense)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
