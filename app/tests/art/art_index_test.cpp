/*
 * Checks how the art index reads its JSON, in three layers: queries on an index parsed from a
 * fixture, the exceptions fromJson throws for text of the wrong kind, and load, which answers the
 * same faults with an empty index. The shipped index is then held against the pictures on disk.
 * The last two tests cover the mood drawn from a game state, which does not use the index.
 */
#include "art/art_index.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/asset_bundle.h"
#include "art/mood.h"
#include "errors.h"
#include "state/game_state.h"

namespace morvane {
namespace {

const QString kFixtureRoot = QStringLiteral(MORVANE_APP_FIXTURES "/art");

// The fixture index, one entry per reading rule.
const ArtIndex& fixtureIndex() {
  // Parsed on first use and then shared by the tests that ask for it, which is fine as they only
  // read it. The lambda returns a value, so it has to use EXPECT: ASSERT works only in functions
  // that return nothing.
  static const ArtIndex index = [] {
    const AssetText text =
        AssetBundle(kFixtureRoot).readText(QString::fromLatin1(ArtIndex::kAssetPath));
    EXPECT_TRUE(text.ok()) << text.message.toStdString();
    return ArtIndex::fromJson(text.text);
  }();
  return index;
}

// What each query must answer for one key. format is what the file states, or nothing; path is
// complete in either case, with ".png" where no usable format is given.
struct EntryCase {
  const char* key;
  bool has;
  QSizeF size;
  std::optional<QString> format;
  const char* path;
  QRectF bounds;
};

// Bad values cost only the part they belong to: a faulty format leaves size and bounds intact, and
// faulty bounds leave the size. Bounds that partly overlap the picture are cut to it:
// "props/overhang" starts at 90 in a picture 100 wide, so 10 remain. Sizes may be fractions, as
// 12.5 × 7.25 shows.
TEST(ArtIndex, ReadsEachEntryLenientlyAndClipsBoundsToThePicture) {
  const EntryCase cases[] = {
      // An entry that is not an object still lists its key, with nothing known about it.
      {"props/number", true, {0, 0}, std::nullopt, "assets/art/props/number.png", {0, 0, 0, 0}},
      {"props/plain",
       true,
       {100, 100},
       std::nullopt,
       "assets/art/props/plain.png",
       {0, 0, 100, 100}},
      {"props/bounded",
       true,
       {100, 100},
       std::nullopt,
       "assets/art/props/bounded.png",
       {10, 20, 30, 40}},
      {"props/overhang",
       true,
       {100, 100},
       std::nullopt,
       "assets/art/props/overhang.png",
       {90, 90, 10, 10}},
      {"props/negative_origin",
       true,
       {100, 100},
       std::nullopt,
       "assets/art/props/negative_origin.png",
       {0, 0, 20, 20}},
      // Empty, disjoint, inverted, short, textual or absurd bounds mean the whole picture.
      {"props/flat", true, {100, 100}, std::nullopt, "assets/art/props/flat.png", {0, 0, 100, 100}},
      {"props/outside",
       true,
       {100, 100},
       std::nullopt,
       "assets/art/props/outside.png",
       {0, 0, 100, 100}},
      {"props/inverted",
       true,
       {100, 100},
       std::nullopt,
       "assets/art/props/inverted.png",
       {0, 0, 100, 100}},
      {"props/short_bounds",
       true,
       {100, 100},
       std::nullopt,
       "assets/art/props/short_bounds.png",
       {0, 0, 100, 100}},
      {"props/text_bounds",
       true,
       {100, 100},
       std::nullopt,
       "assets/art/props/text_bounds.png",
       {0, 0, 100, 100}},
      {"props/huge_bounds",
       true,
       {100, 100},
       std::nullopt,
       "assets/art/props/huge_bounds.png",
       {0, 0, 100, 100}},
      {"props/real_size",
       true,
       {12.5, 7.25},
       QStringLiteral("webp"),
       "assets/art/props/real_size.webp",
       {0, 0, 12.5, 7.25}},
      // A size needs two usable numbers; anything less is 0 × 0.
      {"props/text_width",
       true,
       {0, 0},
       std::nullopt,
       "assets/art/props/text_width.png",
       {0, 0, 0, 0}},
      {"props/width_only",
       true,
       {0, 0},
       std::nullopt,
       "assets/art/props/width_only.png",
       {0, 0, 0, 0}},
      {"props/negative_size",
       true,
       {0, 0},
       std::nullopt,
       "assets/art/props/negative_size.png",
       {0, 0, 0, 0}},
      {"props/huge_size",
       true,
       {0, 0},
       std::nullopt,
       "assets/art/props/huge_size.png",
       {0, 0, 0, 0}},
      {"props/huge_integer",
       true,
       {0, 0},
       std::nullopt,
       "assets/art/props/huge_integer.png",
       {0, 0, 0, 0}},
      {"props/format_number",
       true,
       {1, 1},
       std::nullopt,
       "assets/art/props/format_number.png",
       {0, 0, 1, 1}},
      {"props/format_empty",
       true,
       {1, 1},
       std::nullopt,
       "assets/art/props/format_empty.png",
       {0, 0, 1, 1}},
      {"characters/maya_neutral",
       true,
       {256, 256},
       QStringLiteral("jpg"),
       "assets/art/characters/maya_neutral.jpg",
       {0, 0, 256, 256}},
      // A key the file does not list.
      {"props/absent", false, {0, 0}, std::nullopt, "assets/art/props/absent.png", {0, 0, 0, 0}},
  };
  const ArtIndex& index = fixtureIndex();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const QString key = QString::fromLatin1(c.key);
    EXPECT_EQ(index.has(key), c.has);
    EXPECT_EQ(index.size(key), c.size);
    EXPECT_EQ(index.format(key), c.format);
    // A path comes back even for a key that is not listed, so a caller that needs to know has to
    // ask has().
    EXPECT_EQ(index.path(key), QString::fromLatin1(c.path));
    EXPECT_EQ(index.boundsFor(key), c.bounds);
  }
}

struct PixelCase {
  const char* key;
  QPointF pixel;
  bool inside;
};

// Left and top edges count as inside, right and bottom ones as outside. "props/bounded" starts at
// 10, 20 and measures 30 × 40, so it ends at 40, 60: the pixel 39.99, 59.99 is in and 40, 30 is
// out. Where an entry has a list of bands, the pixel must also lie in one of them; a value that is
// not a list is ignored and the bounds alone decide.
TEST(ArtIndex, ContainsPixelInsideBoundsAndAnyHitBand) {
  // Every ordered comparison with NaN is false, so a test written as "reject if below or above"
  // would let it through; the row expects it outside.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const PixelCase cases[] = {
      {"props/number", {0, 0}, false},
      {"props/plain", {0, 0}, true},
      {"props/plain", {99.99, 99.99}, true},
      {"props/plain", {100, 50}, false},  // the right edge is outside
      {"props/plain", {50, 100}, false},  // so is the bottom one
      {"props/plain", {-0.01, 50}, false},
      {"props/plain", {nan, 50}, false},
      {"props/bounded", {10, 20}, true},  // the left and top edges are inside
      {"props/bounded", {39.99, 59.99}, true},
      {"props/bounded", {40, 30}, false},
      {"props/bounded", {9.99, 30}, false},
      {"props/no_bands", {50, 50}, false},  // an empty list of bands touches nowhere
      {"props/bands", {0, 0}, true},
      {"props/bands", {9.99, 9.99}, true},
      {"props/bands", {10, 5}, false},
      {"props/bands", {45, 45}, true},
      {"props/bands", {60, 60}, false},  // in a band but outside the bounds
      {"props/bands", {25, 25}, false},  // only in bands that are not four numbers
      {"props/bands_not_list", {50, 50}, true},
      {"props/absent", {0, 0}, false},
  };
  const ArtIndex& index = fixtureIndex();
  for (const auto& c : cases) {
    // Keys repeat in the table, so the trace adds the coordinates to single out the row.
    SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.pixel.x()) + ", " +
                 std::to_string(c.pixel.y()));
    EXPECT_EQ(index.containsPixel(QString::fromLatin1(c.key), c.pixel), c.inside);
  }
}

TEST(ArtIndex, KeepsKeysInFileOrderAndFindsTheFirstListed) {
  // The keys are out of alphabetical order on purpose: QJsonObject sorts its keys, so an index
  // that took its order from one would give a, b, c here. The values {}, 1 and null show that a
  // key is listed whatever stands behind it.
  const ArtIndex index =
      ArtIndex::fromJson(R"({"assets": {"logos/b": {}, "logos/a": 1, "logos/c": null}})");
  EXPECT_EQ(index.keys(), QStringList({QStringLiteral("logos/b"), QStringLiteral("logos/a"),
                                       QStringLiteral("logos/c")}));

  struct FirstCase {
    QStringList keys;
    std::optional<QString> first;
  };
  // The order of the question decides, not that of the file: asked for x, a, b the answer is a,
  // although b is listed first in the file. No match and an empty question both give nothing.
  const FirstCase cases[] = {
      {{"logos/x", "logos/a", "logos/b"}, QStringLiteral("logos/a")},
      {{"logos/c"}, QStringLiteral("logos/c")},
      {{"logos/x", "logos/y"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.join(u',').toStdString());
    EXPECT_EQ(index.firstOf(c.keys), c.first);
  }
}

// Text that does not parse, the empty string included, is a FormatError. Text that parses but has
// a list, a string or null at the top is a TypeError.
TEST(ArtIndex, FromJsonRefusesTextThatIsNotAnObject) {
  EXPECT_THROW(ArtIndex::fromJson("{\"assets\": {"), FormatError);
  EXPECT_THROW(ArtIndex::fromJson(""), FormatError);
  EXPECT_THROW(ArtIndex::fromJson("[{\"assets\": {}}]"), TypeError);
  EXPECT_THROW(ArtIndex::fromJson("\"assets\""), TypeError);
  EXPECT_THROW(ArtIndex::fromJson("null"), TypeError);
}

// Writes the index text into a bundle of its own; none means no index file at all.
class ArtIndexLoad : public ::testing::Test {
 protected:
  // The result is whatever load makes of the folder. Checks are EXPECT, as a function that returns
  // a value cannot use ASSERT.
  ArtIndex loadText(const std::optional<std::string>& text) {
    EXPECT_TRUE(dir_.isValid());
    const QString file = dir_.filePath(QString::fromLatin1(ArtIndex::kAssetPath));
    // One folder serves all rows of a test, so the file of the row before must go; otherwise a row
    // without text would read it. A failed removal just means there was none.
    QFile::remove(file);
    if (text) {
      // The asset path lies in subfolders that a fresh temporary folder does not have.
      EXPECT_TRUE(QDir().mkpath(QFileInfo(file).path()));
      QFile out(file);
      EXPECT_TRUE(out.open(QIODevice::WriteOnly));
      // Passing the length writes the bytes as they are, which the row with invalid UTF-8 relies
      // on.
      out.write(text->data(), static_cast<qint64>(text->size()));
    }
    return ArtIndex::load(AssetBundle(dir_.path()));
  }

  QTemporaryDir dir_;
};

// load does not pass on what fromJson throws: a list at the top raises TypeError there and gives
// no keys here. An "assets" value that is not an object gives none either.
TEST_F(ArtIndexLoad, AnyBrokenFileGivesTheEmptyIndex) {
  struct LoadCase {
    const char* name;
    std::optional<std::string> text;
    QStringList keys;
  };
  // The last row is sound and must yield its key; without it, a load that returned an empty index
  // for everything would pass.
  const LoadCase cases[] = {
      {"no file", std::nullopt, {}},
      {"empty file", "", {}},
      {"not JSON", "{\"assets\": {\"a\": 1", {}},
      {"invalid UTF-8", "{\"assets\": {\"\xff\": 1}}", {}},
      {"top level list", "[]", {}},
      {"top level number", "3", {}},
      {"assets is a list", R"({"assets": [{"a": 1}]})", {}},
      {"assets is text", R"({"assets": "a"})", {}},
      {"assets is null", R"({"assets": null})", {}},
      {"no assets", R"({"other": {"a": 1}})", {}},
      {"one entry", R"({"assets": {"events/flood": {"w": 2, "h": 1}}})", {"events/flood"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ArtIndex index = loadText(c.text);
    EXPECT_EQ(index.keys(), c.keys);
    EXPECT_EQ(index.isEmpty(), c.keys.isEmpty());
  }
}

// Goes from key to file, so each listed format must fit the picture's real ending. A picture on
// disk that the index does not list is not reported.
TEST(ArtIndex, ShippedIndexReadsAndListsOnlyPicturesThatExist) {
  const AssetBundle bundle(QStringLiteral(MORVANE_SOURCE_DIR));
  const AssetText text = bundle.readText(QString::fromLatin1(ArtIndex::kAssetPath));
  // Parsing text that could not be read would only hide the cause, so the test stops with the
  // reader's own message.
  ASSERT_TRUE(text.ok()) << text.message.toStdString();
  const ArtIndex index = ArtIndex::fromJson(text.text);
  for (const QString& key : index.keys()) {
    SCOPED_TRACE(key.toStdString());
    EXPECT_TRUE(QFileInfo::exists(bundle.filePath(index.path(key))));
  }
}

struct MoodCase {
  const char* name;
  GameStatus status;
  std::int64_t cash;
  std::int64_t wellbeing;
  Mood mood;
};

// The first rule that applies decides. Won gives celebrating even at -500 cash and wellbeing 10;
// lost gives stressed even at 1000 and 90. While playing, cash below 0 gives stressed whatever the
// wellbeing, so -1 with 90 is stressed and 0 is not. Then wellbeing counts: 65 and up is happy, 40
// to 64 neutral, 39 and down stressed.
TEST(ArtMood, FollowsTheOutcomeThenCashThenWellbeing) {
  const MoodCase cases[] = {
      {"won while broke", GameStatus::won, -500, 10, Mood::celebrating},
      {"lost while happy", GameStatus::lost, 1000, 90, Mood::stressed},
      {"happy at 65", GameStatus::playing, 0, 65, Mood::happy},
      {"neutral at 64", GameStatus::playing, 0, 64, Mood::neutral},
      {"neutral at 40", GameStatus::playing, 0, 40, Mood::neutral},
      {"stressed at 39", GameStatus::playing, 0, 39, Mood::stressed},
      {"overdrawn by a cent", GameStatus::playing, -1, 90, Mood::stressed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameState state;
    state.status = c.status;
    PlayerState player;
    player.cash = Money(c.cash);
    player.wellbeing = c.wellbeing;
    state.players.push_back(player);
    // A second player never sets the mood.
    PlayerState rival;
    // These values alone would mean stressed, so the happy and neutral rows fail if the rival is
    // taken into account.
    rival.cash = Money(-100);
    rival.wellbeing = 0;
    state.players.push_back(rival);
    // Names are compared so that a failure prints moods as words.
    EXPECT_EQ(nameOf(moodFor(state)), nameOf(c.mood));
  }
}

// The mood comes from the first player, so an empty list needs an answer of its own and no access
// to an element that is not there.
TEST(ArtMood, StateWithoutPlayersIsNeutral) {
  GameState state;
  EXPECT_EQ(moodFor(state), Mood::neutral);
}

}  // namespace
}  // namespace morvane
