// Runs a fuzz target without libFuzzer: every file of the corpus folders given as arguments,
// then MORVANE_FUZZ_RUNS (default 3000) seeded mutations of them. Any crash, sanitizer report
// or hang fails the test that runs it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::string> readCorpus(int argc, char** argv) {
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path root(argv[i]);
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  if (inputs.empty()) inputs.emplace_back("{}");
  return inputs;
}

// Byte-level and JSON-aware edits, so the mutants stay close enough to the format to reach
// deep into a reader.
std::string mutate(const std::vector<std::string>& corpus, std::mt19937_64& rng) {
  std::string s = corpus[rng() % corpus.size()];
  static const char* const tokens[] = {"{",
                                       "}",
                                       "[",
                                       "]",
                                       ",",
                                       ":",
                                       "\"",
                                       "null",
                                       "true",
                                       "false",
                                       "0",
                                       "-1",
                                       "1e308",
                                       "-0.0",
                                       "1.5",
                                       "\"x\"",
                                       "9223372036854775807",
                                       "18446744073709551616",
                                       "\\u0000",
                                       "[]",
                                       "{}",
                                       "\"\"",
                                       "NaN",
                                       "\xff\xfe"};
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int e = 0; e < edits; ++e) {
    const std::size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (rng() % 6) {
      case 0:
        if (!s.empty()) s[pos % s.size()] = static_cast<char>(rng());
        break;
      case 1:
        if (!s.empty()) s.erase(pos % s.size(), 1 + rng() % 8);
        break;
      case 2:
        s.insert(pos, tokens[rng() % std::size(tokens)]);
        break;
      case 3: {  // splice a piece of another input
        const std::string& other = corpus[rng() % corpus.size()];
        if (other.empty()) break;
        const std::size_t from = rng() % other.size();
        s.insert(pos, other.substr(from, 1 + rng() % 64));
        break;
      }
      case 4:
        if (!s.empty()) s.resize(pos % s.size());
        break;
      default: {  // duplicate a run
        if (s.empty()) break;
        const std::size_t from = rng() % s.size();
        s.insert(pos, s.substr(from, 1 + rng() % 32));
      }
    }
  }
  return s;
}

// The input nested far deeper than a thread's stack lets a reader follow by recursion: as a
// whole, and as one more member of its first object, where a reader takes it for its own.
std::vector<std::string> nestedDeeply(const std::string& input) {
  constexpr std::size_t kDepth = 100000;
  const std::string open(kDepth, '['), close(kDepth, ']');
  std::vector<std::string> out{open + input + close};
  if (const std::size_t brace = input.find('{'); brace != std::string::npos)
    out.push_back(input.substr(0, brace + 1) + "\"deep\":" + open + close + "," +
                  input.substr(brace + 1));
  return out;
}

void run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  const auto corpus = readCorpus(argc, argv);
  for (const auto& input : corpus) {
    run(input);
    for (const std::string& nested : nestedDeeply(input))
      run(nested);
  }

  const char* runsText = std::getenv("MORVANE_FUZZ_RUNS");
  const long runs = runsText ? std::strtol(runsText, nullptr, 10) : 3000;
  std::mt19937_64 rng(0x6d6f7276616e65);
  for (long i = 0; i < runs; ++i) {
    run(mutate(corpus, rng));
  }
  std::printf("%zu corpus inputs and %ld mutations ran without a fault\n", corpus.size(), runs);
  return 0;
}
