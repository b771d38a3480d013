/*
 * Checks that a hub layout is read from JSON field by field, that broken input is refused with an
 * exact kind of error, and that the grid geometry and the layout in the source tree hold up. The
 * reader tests start from one small fixture, which the refusal table edits one value at a time and
 * sends back through the reader as text. The geometry tests build bare grids in code and compare
 * corners with offsets worked out by hand. The last group loads the real layout once, shares it
 * read-only between its tests and maps world points back to grid positions to judge overlaps,
 * roads and edges.
 */
#include "art/hub_layout.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "platform/asset_bundle.h"
#include "errors.h"
#include "json_util.h"

namespace morvane {
namespace {

// A file that cannot be opened gives an empty string rather than an error, so callers have to
// check for that. Binary mode keeps the bytes as they are on disk.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The check does not stop the test: with the fixture missing, the empty text goes on to the
// reader, and this message explains the failures that follow.
std::string smallLayoutText() {
  const std::string text = readFile(MORVANE_APP_FIXTURES "/hub/small_layout.json");
  EXPECT_FALSE(text.empty()) << "the fixture small_layout.json is missing";
  return text;
}

// Stands for the exception that fromJson threw, with loaded for none, so that a table row can name
// the outcome it expects.
enum class Refusal { loaded, format, type, range };

const char* refusalName(Refusal r) {
  switch (r) {
    case Refusal::loaded:
      return "loaded";
    case Refusal::format:
      return "FormatError";
    case Refusal::type:
      return "TypeError";
    case Refusal::range:
      return "RangeError";
  }
  // Reached only by a value outside the enum, as the switch returns for each of its members.
  return "?";
}

// By default it describes a successful read: loaded, with an empty message.
struct Outcome {
  Refusal refusal = Refusal::loaded;
  std::string message;
};

// Any other exception escapes and fails the test that reads.
Outcome read(std::string_view text) {
  try {
    // The layout itself is dropped, because the callers only ask whether the text was accepted
    // and, if not, why.
    HubLayout::fromJson(text);
    return {};
  } catch (const FormatError& e) {
    return {Refusal::format, e.message()};
  } catch (const TypeError& e) {
    return {Refusal::type, e.message()};
  } catch (const RangeError& e) {
    return {Refusal::range, e.message()};
  }
}

// Compares each coordinate to within a few units in the last place, so a failure names the axis as
// well as the point.
void expectPoint(QPointF actual, QPointF expected, const std::string& what) {
  EXPECT_DOUBLE_EQ(actual.x(), expected.x()) << what;
  EXPECT_DOUBLE_EQ(actual.y(), expected.y()) << what;
}

// The expected rows are a copy of small_layout.json in file order. Several of its entries are odd
// on purpose, and the notes beside the rows say what each one proves. A change to the fixture has
// to be made here too, and in the refusal table, which addresses entries by index.
TEST(HubLayout_FromJson, ReadsEveryFieldOfTheSmallLayout) {
  const HubLayout layout = HubLayout::fromJson(smallLayoutText());

  EXPECT_DOUBLE_EQ(layout.groundWidth, 2600.5);
  EXPECT_DOUBLE_EQ(layout.groundHeight, 1400);
  EXPECT_DOUBLE_EQ(layout.tileWidth, 256);
  EXPECT_DOUBLE_EQ(layout.tileHeight, 128);
  expectPoint(layout.origin, {1000, 50}, "origin written as integers");
  EXPECT_EQ(layout.cols, 10);
  EXPECT_EQ(layout.rows, 8);

  struct LotRow {
    const char* id;
    bool isMain;
    std::optional<std::string> building;
    int size;
    QPointF anchor;
  };
  const LotRow lots[] = {
      {"bank", true, "bank", 2, {1000, 434}},
      {"plot_a", false, std::nullopt, 2, {744, 562}},  // no kind
      {"market", true, "market", 3, {1384, 690}},
      {"news", true, "news", 2, {1512.5, 434.25}},
      {"plot_b", false, "bank", 2, {488, 690}},  // "Main": case counts
      {"home", true, "home", 2, {1000, 818}},
      {"office", true, "office", 2, {1768, 562}},
      {"realty", true, "realty", 2, {616, 882}},        // a third coordinate is ignored
      {"plot_c", false, std::nullopt, 1, {1256, 946}},  // kind 7, building null
  };
  // Has to stop the test on a mismatch, since the loop below indexes layout.lots by the length of
  // the table.
  ASSERT_EQ(layout.lots.size(), std::size(lots));
  for (std::size_t i = 0; i < std::size(lots); ++i) {
    const HubLot& lot = layout.lots[i];
    SCOPED_TRACE(lots[i].id);
    EXPECT_EQ(lot.id, lots[i].id);
    EXPECT_EQ(lot.isMain, lots[i].isMain);
    EXPECT_EQ(lot.building, lots[i].building);
    EXPECT_EQ(lot.size, lots[i].size);
    expectPoint(lot.anchor, lots[i].anchor, "anchor");
  }

  struct PropRow {
    const char* sprite;
    int tier;
    int size;
    QPointF anchor;
    bool floating;
  };
  const PropRow props[] = {
      {"prop_tree_1", 0, 1, {872, 242}, false},  // no size
      {"prop_fountain", 3, 2, {1128, 626}, false},
      {"prop_balloon", 4, 1, {1200, -150}, true},  // size null, only "float"
      {"prop_balloon", 2, 1, {300, 200}, true},    // "anchor" wins, "float" still floats
      {"prop_lamp", 1, 1, {640.5, 400}, true},     // "float": null is still the key
  };
  ASSERT_EQ(layout.props.size(), std::size(props));
  for (std::size_t i = 0; i < std::size(props); ++i) {
    const HubProp& prop = layout.props[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(prop.sprite, props[i].sprite);
    EXPECT_EQ(prop.tier, props[i].tier);
    EXPECT_EQ(prop.size, props[i].size);
    expectPoint(prop.anchor, props[i].anchor, "anchor");
    EXPECT_EQ(prop.floating, props[i].floating);
  }

  const std::vector<HubCell> roads = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {9, 7}};
  EXPECT_EQ(layout.roads, roads);
  EXPECT_TRUE(layout.isRoad({9, 7}));
  // The same numbers with column and row swapped, which catches a lookup that mixes the two up.
  EXPECT_FALSE(layout.isRoad({7, 9}));

  // The second "north_south" replaces the points and keeps the first one's place.
  ASSERT_EQ(layout.paths.size(), 3u);
  EXPECT_EQ(layout.paths[0].id, "north_south");
  EXPECT_EQ(layout.paths[1].id, "west_east");
  EXPECT_EQ(layout.paths[2].id, "creek");
  ASSERT_EQ(layout.paths[0].points.size(), 2u);
  expectPoint(layout.paths[0].points[0], {1448, 274}, "replaced first point");
  expectPoint(layout.paths[0].points[1], {808, 594}, "replaced last point");
  ASSERT_EQ(layout.paths[1].points.size(), 3u);
  expectPoint(layout.paths[1].points[1], {1000, 506}, "middle point");
  ASSERT_NE(layout.path("creek"), nullptr);
  // path returns a pointer to the element inside layout.paths, not to a copy, so it is good only
  // while the layout lives and that vector stays unchanged. An id without a match gives null, and
  // case counts.
  EXPECT_EQ(layout.path("creek"), &layout.paths[2]);
  EXPECT_EQ(layout.path("Creek"), nullptr);
}

// Only the kind makes a lot a main one. "plot_b" names the bank as its building and still belongs
// to the spare lots. The two lists have six and three entries, the nine lots of the fixture.
TEST(HubLayout_FromJson, MainAndSpareLotsTogetherGiveEveryLotOnceInFileOrder) {
  const HubLayout layout = HubLayout::fromJson(smallLayoutText());
  std::vector<std::string> main;
  for (const HubLot& lot : layout.mainLots())
    main.push_back(lot.id);
  std::vector<std::string> spare;
  for (const HubLot& lot : layout.spareLots())
    spare.push_back(lot.id);
  EXPECT_EQ(main, (std::vector<std::string>{"bank", "market", "news", "home", "office", "realty"}));
  EXPECT_EQ(spare, (std::vector<std::string>{"plot_a", "plot_b", "plot_c"}));

  for (const HubLot& lot : layout.mainLots()) {
    // Must stop the test when there is no building, because the next line dereferences the
    // optional.
    ASSERT_TRUE(lot.hubBuilding().has_value()) << lot.id;
    EXPECT_EQ(hubBuildingName(*lot.hubBuilding()), lot.id);
  }
}

// One edit of the small layout per row: the JSON pointer of the value, its new text (null
// pointer: the key is removed), the error it must give and a part of its message, which
// names the key and the entry.
TEST(HubLayout_FromJson, RefusesEachBrokenRuleWithAMessageNamingTheEntry) {
  // The value is JSON text, so a string needs its own quotes inside the C++ literal. The message
  // need only occur somewhere in the error's text.
  struct Case {
    const char* pointer;
    const char* value;
    Refusal refusal;
    const char* message;
  };
  // The limits follow from the fixture. With 10 columns and 8 rows, a road cell may go up to
  // column 9 and row 7, so 10 and 8 are the first values refused. Giving lot 7 the kind "Main"
  // turns it into a spare lot, which leaves "realty" without a main one. The largest unsigned
  // 64-bit number must be refused as out of range and not wrap round to a negative or small one.
  const Case cases[] = {
      // The grid.
      {"/map/cols", "12.0", Refusal::type, "\"map\": \"cols\" must be an integer, found a real"},
      {"/map/cols", nullptr, Refusal::type, "\"map\": \"cols\" is missing"},
      {"/map/rows", "0", Refusal::range, "\"map\": \"rows\" must be from 1 to 1000, found 0"},
      {"/map/rows", "1001", Refusal::range, "\"rows\" must be from 1 to 1000, found 1001"},
      {"/map/cols", "18446744073709551615", Refusal::range, "\"cols\" must be from 1 to 1000"},
      {"/map/cols", "-3", Refusal::range, "\"cols\" must be from 1 to 1000, found -3"},
      {"/map", "[10, 8]", Refusal::type, "\"map\" must be an object, found an array"},
      {"/ground", nullptr, Refusal::type, "\"ground\" is missing"},
      {"/ground/width", "0", Refusal::range, "\"ground\": \"width\" must be positive, found 0"},
      {"/ground/height", "-5.5", Refusal::range, "\"ground\": \"height\" must be positive"},
      {"/tile/width", "\"256\"", Refusal::type, "\"tile\": \"width\" must be a number, found a"},
      {"/tile/height", "null", Refusal::type, "\"tile\": \"height\" is null"},
      {"/tile/width", "1e8", Refusal::range, "\"tile\": \"width\" must lie between"},
      {"/origin", "[5]", Refusal::range, "\"origin\" must hold two numbers, x and y, found 1"},
      {"/origin", "{\"x\": 1, \"y\": 2}", Refusal::type, "\"origin\" must be a point [x, y]"},
      {"/origin/1", "\"50\"", Refusal::type, "\"origin\"[1] must be a number, found a string"},
      {"/origin/0", "-2e7", Refusal::range, "\"origin\"[0] must lie between"},
      // Lots.
      {"/lots", "{}", Refusal::type, "\"lots\" must be an array of lots, found an object"},
      {"/lots/1", "3", Refusal::type, "lots[1] must be an object, found an integer"},
      {"/lots/1/id", "7", Refusal::type, "lots[1]: \"id\" must be a string, found an integer"},
      {"/lots/2/size", "3.0", Refusal::type,
       "lots[2] (id \"market\"): \"size\" must be an integer, found a real number"},
      {"/lots/2/size", "0", Refusal::range, "lots[2] (id \"market\"): \"size\" must be from 1"},
      {"/lots/2/size", "1001", Refusal::range, "\"size\" must be from 1 to 1000, found 1001"},
      {"/lots/2/anchor", nullptr, Refusal::type, "lots[2] (id \"market\"): \"anchor\" is missing"},
      {"/lots/2/anchor/0", "true", Refusal::type, "\"anchor\"[0] must be a number"},
      {"/lots/3/building", "5", Refusal::type,
       "lots[3] (id \"news\"): \"building\" must be a string"},
      {"/lots/1/building", "[]", Refusal::type, "lots[1] (id \"plot_a\"): \"building\" must be"},
      {"/lots/3/building", "\"castle\"", Refusal::format,
       "lots[3] (id \"news\"): \"building\" must be one of bank, market, news, home, office, "
       "realty, found \"castle\""},
      {"/lots/3/building", "\"News\"", Refusal::format, "found \"News\""},
      // A name is quoted as JSON writes it, escapes and all.
      {"/lots/3/building", R"("n\"e\\w\u0001s")", Refusal::format, R"(found "n\"e\\w\u0001s")"},
      {"/lots/3/building", R"("caf\u00e9")", Refusal::format, "found \"caf\xc3\xa9\""},
      {"/lots/3/building", nullptr, Refusal::format,
       "lots[3] (id \"news\"): a main lot needs \"building\""},
      {"/lots/3/building", "null", Refusal::format, "a main lot needs \"building\""},
      {"/lots/3/building", "\"bank\"", Refusal::format,
       "lots[3] (id \"news\"): a second main lot for \"bank\", the first is lots[0]"},
      {"/lots/7/kind", "\"Main\"", Refusal::format, "\"lots\": no main lot for \"realty\""},
      {"/lots/0/kind", nullptr, Refusal::format, "no main lot for \"bank\""},
      {"/lots/8/id", "\"plot_a\"", Refusal::format,
       "lots[8] (id \"plot_a\"): the id is already used by lots[1]"},
      // Props.
      {"/props", nullptr, Refusal::type, "\"props\" is missing"},
      {"/props/0", "[]", Refusal::type, "props[0] must be an object, found an array"},
      {"/props/0/id", "null", Refusal::type, "props[0]: \"id\" is null"},
      {"/props/0/sprite", nullptr, Refusal::type, "props[0] (id \"tree\"): \"sprite\" is missing"},
      {"/props/0/tier", "5", Refusal::range,
       "props[0] (id \"tree\"): \"tier\" must be from 0 to 4"},
      {"/props/0/tier", "-1", Refusal::range, "\"tier\" must be from 0 to 4, found -1"},
      {"/props/0/tier", "1.0", Refusal::type, "\"tier\" must be an integer, found a real number"},
      {"/props/1/size", "0", Refusal::range, "props[1] (id \"fountain\"): \"size\" must be from 1"},
      {"/props/1/size", "\"2\"", Refusal::type, "\"size\" must be an integer, found a string"},
      {"/props/0/anchor", nullptr, Refusal::type,
       "props[0] (id \"tree\"): \"anchor\" or \"float\" must be a point [x, y], found neither"},
      {"/props/4/anchor", nullptr, Refusal::type, "props[4] (id \"lamp\"): \"anchor\" or"},
      {"/props/2/float", "\"up\"", Refusal::type,
       "props[2] (id \"balloon\"): \"float\" must be a point [x, y], found a string"},
      {"/props/3/anchor", "[1]", Refusal::range, "props[3] (id \"kite\"): \"anchor\" must hold"},
      // Roads.
      {"/roads", "\"none\"", Refusal::type, "\"roads\" must be an array of cells, found a string"},
      {"/roads/1", "{\"col\": 1, \"row\": 3}", Refusal::type, "roads[1] must be a cell [col, row]"},
      {"/roads/1", "[1]", Refusal::range, "roads[1] must hold two integers, col and row, found 1"},
      {"/roads/1/0", "1.5", Refusal::type, "roads[1][0] must be an integer, found a real number"},
      {"/roads/1/0", "10", Refusal::range, "roads[1][0] must be from 0 to 9, found 10"},
      {"/roads/1/1", "8", Refusal::range, "roads[1][1] must be from 0 to 7, found 8"},
      {"/roads/1/1", "-1", Refusal::range, "roads[1][1] must be from 0 to 7, found -1"},
      // Paths.
      {"/paths", nullptr, Refusal::type, "\"paths\" is missing"},
      {"/paths/2", "\"creek\"", Refusal::type, "paths[2] must be an object, found a string"},
      {"/paths/2/id", "2", Refusal::type, "paths[2]: \"id\" must be a string"},
      {"/paths/2/points", nullptr, Refusal::type, "paths[2] (id \"creek\"): \"points\" is missing"},
      {"/paths/2/points", "[[1, 2]]", Refusal::range,
       "paths[2] (id \"creek\"): \"points\" must hold at least two points, found 1"},
      {"/paths/2/points", "[]", Refusal::range, "at least two points, found 0"},
      {"/paths/2/points", "[[5, 5], [9, 9], [5, 5]]", Refusal::range,
       "paths[2] (id \"creek\"): the first and last points must differ"},
      {"/paths/1/points/1", "[1, null]", Refusal::type,
       "paths[1] (id \"west_east\"): \"points\"[1][1] is null"},
      {"/paths/1/points/2", "7", Refusal::type, "\"points\"[2] must be a point [x, y]"},
      // A later object with a repeated id must be valid too.
      {"/paths/3/points", "[[1, 1]]", Refusal::range, "paths[3] (id \"north_south\"): \"points\""},
      {"/paths/1/id", "\"westeast\"", Refusal::format, "\"paths\": no path \"west_east\""},
  };
  const Json base = parseJson(smallLayoutText());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pointer) + " = " + (c.value ? c.value : "(removed)"));
    // Each row edits its own copy of the fixture, so one broken value cannot hide or cause the
    // error of the next row.
    Json edited = base;
    const Json::json_pointer pointer(c.pointer);
    if (c.value) {
      // The value is parsed rather than stored as a string, which keeps its JSON type: 12.0 stays
      // a real number and is refused where an integer is due.
      edited[pointer] = parseJson(c.value);
    } else {
      // A key is removed through its parent object. This works for object members only: erasing by
      // name throws on an array, so a row without a value must not point at an array element.
      edited[pointer.parent_pointer()].erase(pointer.back());
    }
    // The edited tree is written out and read again, so the whole reader runs, parsing included,
    // just as it does for a file.
    const Outcome outcome = read(edited.dump());
    EXPECT_EQ(outcome.refusal, c.refusal)
        << "gave " << refusalName(outcome.refusal) << ": " << outcome.message;
    EXPECT_NE(outcome.message.find(c.message), std::string::npos) << outcome.message;
  }
}

// These texts fail before any entry can be named. A number too large for a double, such as 1e400,
// counts as a parse error and not as a range error. An empty object lacks several keys, and
// "ground" is the one reported.
TEST(HubLayout_FromJson, RefusesTextThatIsNotAnObject) {
  struct Case {
    const char* text;
    Refusal refusal;
    const char* message;
  };
  const Case cases[] = {
      {"", Refusal::format, "not JSON: "},
      {"{\"ground\": ", Refusal::format, "not JSON: "},
      {"{\"map\": {\"cols\": 1e400}}", Refusal::format, "not JSON: "},
      {"[]", Refusal::type, "the file must be an object, found an array"},
      {"null", Refusal::type, "the file is null"},
      {"{}", Refusal::type, "\"ground\" is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Outcome outcome = read(c.text);
    EXPECT_EQ(outcome.refusal, c.refusal) << refusalName(outcome.refusal);
    // Searching backwards from position 0 matches only at the very start, so this is a test for a
    // prefix. The parser's own words after "not JSON: " are left open.
    EXPECT_EQ(outcome.message.rfind(c.message, 0), 0u) << outcome.message;
  }
}

// Fills in only what the geometry needs and bypasses the reader with its checks. Lots, props,
// roads and paths keep their defaults.
HubLayout grid(QPointF origin, double tileWidth, double tileHeight, int cols, int rows) {
  HubLayout layout;
  layout.origin = origin;
  layout.tileWidth = tileWidth;
  layout.tileHeight = tileHeight;
  layout.cols = cols;
  layout.rows = rows;
  return layout;
}

// One step in i goes half a tile right and half a tile down, and one step in j goes half a tile
// left and half a tile down. For (2, 1) with tiles of 256 × 128 that is (2 - 1) * 128 = 128 across
// and (2 + 1) * 64 = 192 down. Fractions and negative positions follow the same rule.
TEST(HubLayout_Geometry, TileTopStepsAlongIAndJ) {
  const QPointF o(1000, 50);
  struct Case {
    double tileWidth, tileHeight, i, j;
    QPointF expected;
  };
  const Case cases[] = {
      {256, 128, 0, 0, o},
      {256, 128, 1, 1, o + QPointF(0, 128)},
      {256, 128, 2, 1, o + QPointF(128, 192)},
      {256, 128, 1, 0, o + QPointF(128, 64)},
      {256, 128, 0, 1, o + QPointF(-128, 64)},
      {256, 128, 0.5, 0.5, o + QPointF(0, 64)},  // a cell's centre
      {256, 128, -1, 3, o + QPointF(-512, 128)},
      {100, 60, 2, 1, o + QPointF(50, 90)},
      {100, 60, 3, 0, o + QPointF(150, 90)},
  };
  for (const Case& c : cases) {
    const HubLayout layout = grid(o, c.tileWidth, c.tileHeight, 10, 8);
    const std::string what = "tileTop(" + std::to_string(c.i) + ", " + std::to_string(c.j) +
                             ") with tile " + std::to_string(c.tileWidth) + " x " +
                             std::to_string(c.tileHeight);
    expectPoint(layout.tileTop(c.i, c.j), c.expected, what);
    // The sideways halves of the two steps cancel out, which leaves exactly one tile height
    // straight down.
    expectPoint(layout.stepI() + layout.stepJ(), {0, c.tileHeight}, what + ": stepI + stepJ");
  }
}

// A footprint is given by its bottom corner and extends upwards: size 2 puts the top 2 * 128 = 256
// above the anchor. The island starts from its top corner, the origin, instead. For 10 × 8 cells
// its right corner is tileTop(10, 0), or (1280, 640) from the origin, and its left one is
// tileTop(0, 8), or (-1024, 512).
TEST(HubLayout_Geometry, FootprintAndIslandCornersRunTopRightBottomLeft) {
  const QPointF o(1000, 50);
  const HubLayout layout = grid(o, 256, 128, 10, 8);
  const QPointF a(300, 700);
  struct Case {
    const char* what;
    std::array<QPointF, 4> actual;
    std::array<QPointF, 4> expected;
  };
  const Case cases[] = {
      {"footprint(A, 2)",
       layout.footprint(a, 2),
       {a + QPointF(0, -256), a + QPointF(256, -128), a, a + QPointF(-256, -128)}},
      {"footprint(A, 1)",
       layout.footprint(a, 1),
       {a + QPointF(0, -128), a + QPointF(128, -64), a, a + QPointF(-128, -64)}},
      {"footprint(A, 3)",
       layout.footprint(a, 3),
       {a + QPointF(0, -384), a + QPointF(384, -192), a, a + QPointF(-384, -192)}},
      {"island of 10 x 8",
       layout.island(),
       {o, o + QPointF(1280, 640), o + QPointF(256, 1152), o + QPointF(-1024, 512)}},
      {"island of 3 x 5 with tile 100 x 60",
       grid(o, 100, 60, 3, 5).island(),
       {o, o + QPointF(150, 90), o + QPointF(-100, 240), o + QPointF(-250, 150)}},
  };
  const char* const corners[] = {"top", "right", "bottom", "left"};
  for (const Case& c : cases)
    for (int k = 0; k < 4; ++k)
      expectPoint(c.actual[k], c.expected[k], std::string(c.what) + " " + corners[k]);

  // A lot's footprint covers exactly its cells: the top corner is tileTop of its first cell.
  const HubLot lot{"x", false, std::nullopt, 2, layout.tileTop(5, 4)};
  expectPoint(layout.footprint(lot.anchor, lot.size)[0], layout.tileTop(3, 2), "lot top");
}

// The names are listed in the order of kHubBuildings, and the pairing by index depends on that.
// Lookup wants an exact match: a capital, a trailing space or a line break is enough to give none.
TEST(HubLayout_Buildings, NamesRoundTripAndUnknownNamesGiveNone) {
  const char* const names[] = {"bank", "market", "news", "home", "office", "realty"};
  ASSERT_EQ(std::size(names), kHubBuildings.size());
  for (std::size_t i = 0; i < kHubBuildings.size(); ++i) {
    EXPECT_EQ(hubBuildingName(kHubBuildings[i]), names[i]);
    EXPECT_EQ(hubBuildingFromName(names[i]), kHubBuildings[i]);
  }
  for (const char* unknown : {"Bank", "", "construction", "bank ", "realty\n"})
    EXPECT_EQ(hubBuildingFromName(unknown), std::nullopt) << unknown;
}

// The steps share one temporary folder and build on each other: first nothing at the path, then a
// folder, then a broken file, and last a good one.
TEST(HubLayout_Load, ReadsTheAssetOrThrowsWithTheBundlesMessage) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const AssetBundle bundle(root.path());
  const QString file = bundle.filePath(QString::fromLatin1(HubLayout::kAssetPath));

  // Missing.
  try {
    HubLayout::load(bundle);
    // Without this line a load that threw nothing would pass unnoticed.
    ADD_FAILURE() << "a missing layout loaded";
  } catch (const StateError& e) {
    EXPECT_EQ(e.message(), "assets/hub/layout.json: not found");
  }

  // Unreadable: a folder where the file should be.
  ASSERT_TRUE(QDir().mkpath(file));
  try {
    HubLayout::load(bundle);
    ADD_FAILURE() << "a folder loaded as the layout";
  } catch (const StateError& e) {
    // Only the path at the start is fixed here, while the missing file above has its whole message
    // checked.
    EXPECT_EQ(e.message().rfind("assets/hub/layout.json: ", 0), 0u) << e.message();
  }
  // Removes just the last folder. The parents that mkpath created stay behind, and the writes
  // below need them, because QFile does not create folders.
  ASSERT_TRUE(QDir().rmdir(file));

  // Present but broken: the reader's error comes through.
  auto write = [&](const std::string& text) {
    // The file is local to the lambda, so it is flushed and closed on return, before load reads
    // it. Truncating lets the second write replace the broken text completely.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.data(), static_cast<qint64>(text.size()));
  };
  write("{\"ground\": 1}");
  EXPECT_THROW(HubLayout::load(bundle), TypeError);

  write(smallLayoutText());
  const HubLayout layout = HubLayout::load(bundle);
  EXPECT_EQ(layout.lots.size(), 9u);
  EXPECT_EQ(layout.cols, 10);
}

// --- The city we ship ---------------------------------------------------------------------

// The grid position (i, j) of a world point: tileTop inverted.
QPointF gridOf(const HubLayout& layout, QPointF p) {
  // a is i - j and b is i + j, so half their sum gives i and half their difference gives j. With
  // the origin at (1000, 50) and tiles of 256 × 128, the point (1128, 242) gives a = 1 and b = 3,
  // which is (2, 1).
  const double a = (p.x() - layout.origin.x()) / (layout.tileWidth / 2);
  const double b = (p.y() - layout.origin.y()) / (layout.tileHeight / 2);
  return {(a + b) / 2, (b - a) / 2};
}

// Slack in grid units, not pixels, for the rounding that the divisions in gridOf bring in.
constexpr double kEps = 1e-9;

// The edges belong to the island: a corner at exactly i = cols or j = rows is accepted, as it has
// to be for lots that reach the border.
bool onIsland(const HubLayout& layout, QPointF p) {
  const QPointF g = gridOf(layout, p);
  return g.x() >= -kEps && g.x() <= layout.cols + kEps && g.y() >= -kEps &&
         g.y() <= layout.rows + kEps;
}

// A square of the grid, [i0, i0 + n] x [j0, j0 + n] in grid units.
struct GridSquare {
  // i0 and j0 are the corner with the smallest grid position, the top one on screen, and n is the
  // length of a side in cells.
  double i0, j0, n;
};

// The anchor is the corner with the largest grid position, so the square starts n before it on
// both axes. An anchor at (5, 4) with n = 2 gives the square from (3, 2) to (5, 4).
GridSquare squareOf(const HubLayout& layout, QPointF anchor, int n) {
  const QPointF g = gridOf(layout, anchor);
  return {g.x() - n, g.y() - n, static_cast<double>(n)};
}

// Two squares overlap when their ranges share more than the slack on both axes. Neighbours that
// only touch along an edge or at a corner do not.
bool overlap(const GridSquare& a, const GridSquare& b) {
  return a.i0 < b.i0 + b.n - kEps && b.i0 < a.i0 + a.n - kEps && a.j0 < b.j0 + b.n - kEps &&
         b.j0 < a.j0 + a.n - kEps;
}

// The layout is loaded once for the whole group and handed out as a const reference, so no test
// can change what the next one sees. The reference from layout() is valid only between set-up and
// tear-down.
class ShippedLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    layout_ = new HubLayout(HubLayout::load(AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR))));
  }
  static void TearDownTestSuite() {
    delete layout_;
    layout_ = nullptr;
  }
  static const HubLayout& layout() { return *layout_; }

 private:
  static inline HubLayout* layout_ = nullptr;
};

TEST_F(ShippedLayout, HasEveryBuildingTheMoverPathsAndRoomForWhatThePlayerOwns) {
  const HubLayout& l = layout();
  std::set<HubBuilding> buildings;
  for (const HubLot& lot : l.mainLots()) {
    EXPECT_TRUE(lot.size == 2 || lot.size == 3) << lot.id;
    // The optional can be dereferenced because the reader refuses a main lot without a known
    // building.
    buildings.insert(*lot.hubBuilding());
  }
  EXPECT_EQ(buildings.size(), kHubBuildings.size());
  EXPECT_GE(l.spareLots().size(), 8u);
  EXPECT_NE(l.path(HubLayout::kNorthSouth), nullptr);
  EXPECT_NE(l.path(HubLayout::kWestEast), nullptr);

  // The ground picture covers the island with its cliffs.
  for (const QPointF& corner : l.island()) {
    EXPECT_GE(corner.x(), 0);
    EXPECT_LE(corner.x(), l.groundWidth);
    EXPECT_GE(corner.y(), 0);
    // World y grows downwards, so the extra 72 is space kept below each corner for the cliffs.
    EXPECT_LE(corner.y() + 72, l.groundHeight);
  }
}

TEST_F(ShippedLayout, LotsLieOnTheIslandBesideARoadWithoutOverlapping) {
  const HubLayout& l = layout();
  for (std::size_t a = 0; a < l.lots.size(); ++a) {
    const HubLot& lot = l.lots[a];
    SCOPED_TRACE(lot.id);
    for (const QPointF& corner : l.footprint(lot.anchor, lot.size))
      EXPECT_TRUE(onIsland(l, corner));
    const GridSquare square = squareOf(l, lot.anchor, lot.size);
    // Starting after a checks each pair of lots once and keeps a lot from being compared with
    // itself.
    for (std::size_t b = a + 1; b < l.lots.size(); ++b)
      EXPECT_FALSE(overlap(square, squareOf(l, l.lots[b].anchor, l.lots[b].size)))
          << "overlaps " << l.lots[b].id;
    for (const HubCell& road : l.roads)
      EXPECT_FALSE(overlap(square, {double(road.col), double(road.row), 1}))
          << "overlaps the road cell " << road.col << ", " << road.row;

    // Beside a road: a road cell shares an edge with the footprint.
    bool besideRoad = false;
    for (const HubCell& road : l.roads) {
      const GridSquare r{double(road.col), double(road.row), 1};
      // The road cell and the lot must share some length on one axis and touch on the other. For a
      // lot from (3, 2) to (5, 4), the road cell (4, 4) shares columns 4 to 5 and touches at row
      // 4, so it counts. The cell (5, 4) meets the lot at a corner only and does not.
      const bool alongI = r.i0 < square.i0 + square.n && square.i0 < r.i0 + 1;
      const bool alongJ = r.j0 < square.j0 + square.n && square.j0 < r.j0 + 1;
      const bool touchesJ =
          std::abs(r.j0 + 1 - square.j0) < kEps || std::abs(square.j0 + square.n - r.j0) < kEps;
      const bool touchesI =
          std::abs(r.i0 + 1 - square.i0) < kEps || std::abs(square.i0 + square.n - r.i0) < kEps;
      besideRoad = besideRoad || (alongI && touchesJ) || (alongJ && touchesI);
    }
    EXPECT_TRUE(besideRoad);
  }
}

TEST_F(ShippedLayout, PropsAreKindsThePainterDrawsAndStandOnGrass) {
  const HubLayout& l = layout();
  // A prop sprite outside this list fails the test, so a new kind has to be added here as well.
  const std::set<std::string> kinds = {
      "prop_tree_1",  "prop_tree_2",   "prop_tree_3", "prop_lamp",    "prop_bench",
      "prop_flowers", "prop_fountain", "prop_statue", "prop_busstop", "prop_balloon"};
  std::set<int> tiers;
  int floating = 0;
  for (std::size_t k = 0; k < l.props.size(); ++k) {
    const HubProp& prop = l.props[k];
    SCOPED_TRACE("props[" + std::to_string(k) + "] " + prop.sprite);
    EXPECT_TRUE(kinds.count(prop.sprite));
    // Recorded before floating props are skipped, so those count towards the set of tiers checked
    // at the end.
    tiers.insert(prop.tier);
    // A floating prop does not stand on the ground, so the checks for island, road and lot do not
    // apply to it.
    if (prop.floating) {
      ++floating;
      continue;
    }
    for (const QPointF& corner : l.footprint(prop.anchor, prop.size))
      EXPECT_TRUE(onIsland(l, corner));
    // The middle of what stands there lies on grass, not on a road or a lot.
    const QPointF middle = gridOf(l, prop.anchor) - QPointF(prop.size, prop.size) / 2;
    // Rounds down rather than towards zero, so a position just outside the grid gives cell -1 and
    // not cell 0. An anchor at (5, 4) with size 1 has its middle at (4.5, 3.5), in cell (4, 3).
    const HubCell cell{static_cast<int>(std::floor(middle.x())),
                       static_cast<int>(std::floor(middle.y()))};
    EXPECT_FALSE(l.isRoad(cell)) << cell.col << ", " << cell.row;
    for (const HubLot& lot : l.lots)
      EXPECT_FALSE(
          overlap(squareOf(l, lot.anchor, lot.size), {middle.x() - 0.01, middle.y() - 0.01, 0.02}))
          << "stands on " << lot.id;
  }
  EXPECT_EQ(tiers, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_GT(floating, 0);
}

// Sampling along each segment catches a path that cuts across grass between two points that are
// fine in themselves.
TEST_F(ShippedLayout, PathsRunAlongRoadsInsideTheIsland) {
  const HubLayout& l = layout();
  for (const HubPath& path : l.paths) {
    SCOPED_TRACE(path.id);
    for (const QPointF& p : path.points)
      EXPECT_TRUE(onIsland(l, p));
    // Every point strictly inside the grid lies on a road cell.
    for (std::size_t s = 0; s + 1 < path.points.size(); ++s)
      for (int step = 1; step < 64; ++step) {
        const QPointF p = path.points[s] + (path.points[s + 1] - path.points[s]) * (step / 64.0);
        const QPointF g = gridOf(l, p);
        const HubCell cell{static_cast<int>(std::floor(g.x())),
                           static_cast<int>(std::floor(g.y()))};
        EXPECT_TRUE(l.isRoad(cell)) << "off the road at " << g.x() << ", " << g.y();
      }
  }
  // The movers cross the whole island: from one edge to the opposite one.
  for (const char* id : {HubLayout::kNorthSouth, HubLayout::kWestEast}) {
    const HubPath& path = *l.path(id);
    const QPointF first = gridOf(l, path.points.front());
    const QPointF last = gridOf(l, path.points.back());
    // The direction counts too: a path has to start at 0 on one axis and end at the full number of
    // rows or columns. The same points in reverse would fail.
    const bool alongJ = std::abs(first.y()) < kEps && std::abs(last.y() - l.rows) < kEps;
    const bool alongI = std::abs(first.x()) < kEps && std::abs(last.x() - l.cols) < kEps;
    EXPECT_TRUE(alongI || alongJ) << id;
  }
}

}  // namespace
}  // namespace morvane
