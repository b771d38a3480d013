// The checks that every language's test of its interface texts runs over its
// own tables of cases, and the small string helpers they use.

#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_localizations.h"

namespace morvane {

using L = const AppLocalizations&;
using Render = std::function<std::string(L)>;
using CountRender = std::function<std::string(L, int)>;

inline std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

inline std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

inline bool startsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

inline bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The phrase stands as words of their own: what follows it is the end of the
// text, a blank or one of the language's punctuation marks.
inline bool hasPhrase(const std::string& text, const std::string& phrase,
                      const std::vector<std::string>& punctuation) {
  for (std::size_t at = text.find(phrase); at != std::string::npos;
       at = text.find(phrase, at + 1)) {
    const std::string after = text.substr(at + phrase.size());
    if (after.empty() || startsWith(after, " ")) return true;
    for (const std::string& mark : punctuation) {
      if (startsWith(after, mark)) return true;
    }
  }
  return false;
}

// A language's message file, key by key.
inline std::map<std::string, std::string> messageTexts(const std::string& code) {
  std::ifstream in(std::string(MORVANE_L10N_MESSAGES) + "/" + code + ".json");
  if (!in) {
    ADD_FAILURE() << code << ".json not found";
    return {};
  }
  const nlohmann::json json = nlohmann::json::parse(in);
  std::map<std::string, std::string> texts;
  for (const auto& [key, value] : json.items())
    texts[key] = value.get<std::string>();
  return texts;
}

struct ExactCase {
  const char* key;
  Render render;
  std::string expected;
};

inline void expectExact(L l, const std::vector<ExactCase>& cases) {
  for (const ExactCase& c : cases)
    EXPECT_EQ(c.render(l), c.expected) << c.key;
}

// Pieces that must stand in the text in this order.
struct OrderCase {
  const char* key;
  Render render;
  std::vector<std::string> pieces;
  bool firstBegins = false;  // the first piece opens the text
};

// Markers stand for parameters: "<A>", "[A]" or "@A@", capital letters inside.
// Whatever marks a case uses, each marker must stand exactly once in the text.
inline std::vector<std::string> markersIn(const std::string& piece) {
  std::vector<std::string> markers;
  for (std::size_t open = 0; open < piece.size(); ++open) {
    const char opener = piece[open];
    const char closer = opener == '<' ? '>' : opener == '[' ? ']' : opener == '@' ? '@' : '\0';
    if (closer == '\0') continue;
    std::size_t close = open + 1;
    while (close < piece.size() && piece[close] >= 'A' && piece[close] <= 'Z')
      ++close;
    if (close > open + 1 && close < piece.size() && piece[close] == closer) {
      markers.push_back(piece.substr(open, close - open + 1));
      open = close;
    }
  }
  return markers;
}

// Which pieces must stand exactly once: the markers, or every piece (where the
// cases write counts, such as "37", that must not stand twice either).
enum class Once { markers, everyPiece };

inline void expectPiecesOfCase(const std::string& text, const OrderCase& c, Once once) {
  std::size_t from = 0;
  for (const std::string& piece : c.pieces) {
    const std::size_t at = text.find(piece, from);
    ASSERT_NE(at, std::string::npos)
        << "\"" << piece << "\" missing or out of order in \"" << text << "\"";
    from = at + piece.size();
    if (once == Once::everyPiece) {
      EXPECT_EQ(occurrences(text, piece), 1u) << piece << " in \"" << text << "\"";
    }
    for (const std::string& marker : markersIn(piece)) {
      EXPECT_EQ(occurrences(text, marker), 1u) << marker << " in \"" << text << "\"";
    }
  }
  if (c.firstBegins && !c.pieces.empty()) {
    EXPECT_TRUE(startsWith(text, c.pieces.front())) << "\"" << text << "\"";
  }
}

inline void expectPiecesInOrder(L l, const std::vector<OrderCase>& cases,
                                Once once = Once::markers) {
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.key);
    expectPiecesOfCase(c.render(l), c, once);
  }
}

// How many times a piece stands in the text.
struct OccurrenceCase {
  const char* key;
  Render render;
  std::string piece;
  std::size_t times;
};

inline void expectOccurrences(L l, const std::vector<OccurrenceCase>& cases) {
  for (const OccurrenceCase& c : cases) {
    EXPECT_EQ(occurrences(c.render(l), c.piece), c.times) << c.key << ": " << c.piece;
  }
}

struct PairCase {
  const char* keys;
  Render first;
  Render second;
};

inline void expectSameTexts(L l, const std::vector<PairCase>& cases) {
  for (const PairCase& c : cases)
    EXPECT_EQ(c.first(l), c.second(l)) << c.keys;
}

inline void expectDifferentTexts(L l, const std::vector<PairCase>& cases) {
  for (const PairCase& c : cases)
    EXPECT_NE(c.first(l), c.second(l)) << c.keys;
}

// A message that fills counts into its text.
struct CountCase {
  const char* key;
  CountRender render;
  std::size_t countsShown = 1;  // how many of its counts the render fills with the same count
};

// For a language without plural forms: every count reads like 7 with its
// digits swapped, so no case may carry another 7.
inline void expectOneTextForEveryCount(L l, const std::vector<CountCase>& cases) {
  for (const CountCase& c : cases) {
    const std::string pattern = c.render(l, 7);
    ASSERT_EQ(occurrences(pattern, "7"), c.countsShown) << c.key << ": " << pattern;
    for (int n : {0, 1, 2, 3, 5, 11, 21, 22, 100, 600, -1}) {
      EXPECT_EQ(c.render(l, n), replaceAll(pattern, "7", std::to_string(n)))
          << c.key << " with " << n;
    }
  }
}

}  // namespace morvane
