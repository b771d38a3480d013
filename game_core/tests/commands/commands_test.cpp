/*
 * Checks the forms a player's command takes: the typed value, its JSON and its one-line text. A
 * fixture with one line per kind is compared with a list built here, and commands are read back
 * from both forms. Further tests fix the key order, the defaults, the kind of error for each sort
 * of bad input and the visit by type. The last one covers how a violation, a code with parameters,
 * is printed and compared.
 */
#include "commands/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "errors.h"
#include "expect_error.h"

namespace morvane {
namespace {

using testing_support::errorOf;
using testing_support::raises;

// A file that can't be opened gives an empty list and no error here; the count check in the test
// that uses it then fails.
std::vector<std::string> fixtureLines() {
  std::ifstream in(std::filesystem::path(MORVANE_CORE_FIXTURES) / "commands" / "all_kinds.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// One command of each kind, in declaration order, matching the fixture line by line.
std::vector<Command> oneOfEachKind() {
  const std::string p = "p1";
  // The position in this list must equal the kind's number, so a new kind goes in at the same
  // place here and in the fixture. Some values are chosen for their edges: an amount of -1, an
  // expense of 0, and a stock id made up of digits, which must stay a string.
  return {
      Command(p, EndTurn{}),
      Command(p, BuyStock{"arbor", 12}),
      Command(p, SellStock{"Cobalt", 5}),
      Command(p, BuyFund{"index50", Money(250000)}),
      Command(p, RedeemFund{"parkcash", 123456}),
      Command(p, StartSip{"index50", Money(25000)}),
      Command(p, StopSip{10}),
      Command(p, OpenFd{Money(500000), 12}),
      Command(p, BreakFd{1}),
      Command(p, OpenRd{Money(10000), 24}),
      Command(p, CloseRd{11}),
      Command(p, TakeLoan{"personal", Money(100000), 36}),
      Command(p, PrepayLoan{12, Money(50000), PrepayMode::reduceTenure}),
      Command(p, PayOverdue{Money(2500)}),
      Command(p, CoverShortfall{ShortfallMethod::defaultPayment}),
      Command(p, ResolveDecision{"d21", "accept"}),
      Command(p, OpenCard{}),
      Command(p, CloseCard{}),
      Command(p, SetCardAutopay{CardAutopayMode::minimum}),
      Command(p, PayCard{Money(50000)}),
      Command(p, CashAdvance{Money(-1)}),
      Command(p, BuyInsurance{"health_basic"}),
      Command(p, CancelInsurance{"income_protect"}),
      Command(p, SetExpense{"fun", Money(0)}),
      Command(p, EnrollCourse{"mba", true, 36}),
      Command(p, BuyProperty{41, 20, 240}),
      Command(p, SellProperty{14}),
      Command(p, PlaceBid{43, Money(8100000)}),
      Command(p, BuyBusiness{"food_cart"}),
      Command(p, SellBusiness{17}),
      Command(p, BuyBond{"gov5", Money(1000000)}),
      Command(p, SellBond{18}),
      Command(p, PlaceOrder{"arbor", OrderSide::sell, OrderKind::stop, 10, Money(9500)}),
      Command(p, CancelOrder{19}),
      Command(p, JoinBoard{"arbor", BoardRole::chair}),
      Command(p, LeaveBoard{"9223372036854775807", BoardRole::owner}),
  };
}

TEST(Command, EveryKindHasItsTextFormAndRoundTrips) {
  const std::vector<std::string> lines = fixtureLines();
  const std::vector<Command> commands = oneOfEachKind();
  // Both counts must stop the test when wrong, since the loop indexes the two lists up to
  // kCommandKindCount.
  ASSERT_EQ(lines.size(), kCommandKindCount);
  ASSERT_EQ(commands.size(), kCommandKindCount);
  for (std::size_t i = 0; i < kCommandKindCount; ++i) {
    const Command& c = commands[i];
    EXPECT_EQ(static_cast<std::size_t>(c.kind()), i);
    EXPECT_EQ(c.toString(), lines[i]);
    EXPECT_EQ(c.toJson()["type"], std::string(c.type()));

    // Reads the fixture's own text first and the output of toJson after it, so a mistake made the
    // same way in writing and reading still shows against the fixture.
    const Command fromText = Command::fromJson(Json::parse(lines[i]));
    EXPECT_EQ(fromText, c) << lines[i];
    const Command fromJson = Command::fromJson(c.toJson());
    EXPECT_EQ(fromJson, c) << lines[i];
    EXPECT_EQ(fromJson.toString(), lines[i]);
  }
}

TEST(Command, ToJsonPutsTypeAndPlayerBeforeTheFieldsInOrder) {
  const Command c("p1", PlaceOrder{"arbor", OrderSide::buy, OrderKind::limit, 3, Money(100)});
  std::string keys;
  const Json json = c.toJson();
  // The keys are joined in the order the object yields them. Comparing two JSON objects might not
  // notice a changed order, but this string does.
  for (const auto& [key, value] : json.items())
    keys += key + ",";
  EXPECT_EQ(keys, "type,playerId,stockId,side,kind,shares,price,");
  EXPECT_EQ(Command("p1", PayCard{Money(50000)}).toJson(),
            Json::parse(R"({"type":"payCard","playerId":"p1","amount":50000})"));
  // fields() holds just what belongs to the kind; type and player are not part of it, so a card
  // opening has none.
  EXPECT_TRUE(Command("p1", OpenCard{}).fields().empty());
  // The text has playerId ahead of type, the other way round from toJson, so the text is not
  // simply toJson written out in its own order.
  EXPECT_EQ(Command("p1", EndTurn{}).toString(), R"({"playerId":"p1","type":"endTurn"})");
}

TEST(Command, FromJsonFillsDefaultsAndIgnoresExtraKeys) {
  // A command without a player belongs to "p1". The extra key is dropped on reading, so it doesn't
  // come back when the command is written again.
  const Command noPlayer = Command::fromJson(Json::parse(R"({"type":"endTurn","extra":1})"));
  EXPECT_EQ(noPlayer.playerId(), "p1");
  EXPECT_TRUE(noPlayer.is<EndTurn>());
  EXPECT_FALSE(noPlayer.toJson().contains("extra"));

  const Command other = Command::fromJson(Json::parse(R"({"type":"endTurn","playerId":"p2"})"));
  EXPECT_EQ(other.playerId(), "p2");

  const Command course =
      Command::fromJson(Json::parse(R"({"type":"enrollCourse","courseId":"x"})"));
  ASSERT_NE(course.getIf<EnrollCourse>(), nullptr);
  // Two fields were left out: financed becomes false and the last number 24.
  EXPECT_EQ(course.as<EnrollCourse>(), (EnrollCourse{"x", false, 24}));

  const Command realShares =
      Command::fromJson(Json::parse(R"({"type":"buyStock","stockId":"x","shares":2.7})"));
  // A real number is cut down to an integer, not rounded: 2.7 gives 2, where rounding would give
  // 3.
  EXPECT_EQ(realShares.as<BuyStock>().shares, 2);
}

TEST(Command, FromJsonErrors) {
  const auto read = [](const char* text) { return Command::fromJson(Json::parse(text)); };
  struct Case {
    const char* json;
    const char* formatError;
  };
  // A key that is absent and a key that is null give the same message, as the last case shows. The
  // type is matched with its case, so "EndTurn" is unknown, and an empty type leaves the message
  // ending in a space.
  const Case formatCases[] = {
      {R"({"playerId":"p1"})", "Missing string \"type\""},
      {R"({"type":"EndTurn"})", "Unknown command type EndTurn"},
      {R"({"type":""})", "Unknown command type "},
      {R"({"type":"buyStock","stockId":"x"})", "Missing int \"shares\""},
      {R"({"type":"buyStock","shares":1})", "Missing string \"stockId\""},
      {R"({"type":"placeOrder","stockId":"x","side":"buy","shares":1,"price":1})",
       "Missing string \"kind\""},
      {R"({"type":"payCard","amount":null})", "Missing int \"amount\""},
  };
  for (const Case& c : formatCases) {
    EXPECT_EQ(errorOf<FormatError>([&] { read(c.json); }), c.formatError) << c.json;
  }
  // Here the fields are present and are strings, but no enum value has that name. That is an
  // ArgumentError, and its message names neither the field nor the value.
  for (const char* json : {R"({"type":"prepayLoan","loanId":1,"amount":1,"mode":"all"})",
                           R"({"type":"coverShortfall","method":"Loan"})",
                           R"({"type":"joinBoard","stockId":"x","role":"king"})",
                           R"({"type":"placeOrder","stockId":"x","side":"hold","kind":"limit",
                               "shares":1,"price":1})"}) {
    EXPECT_EQ(errorOf<ArgumentError>([&] { read(json); }), "No enum value with that name") << json;
  }
  // A value of the wrong JSON type is a TypeError and is not converted: "2" is no number of shares
  // and 1 is no flag, although a real number of shares is accepted.
  for (const char* json : {R"({"type":7})", R"({"type":"endTurn","playerId":1})",
                           R"({"type":"buyStock","stockId":"x","shares":"2"})",
                           R"({"type":"enrollCourse","courseId":"x","financed":1})"}) {
    EXPECT_TRUE(raises<TypeError>([&] { read(json); })) << json;
  }
}

TEST(Command, DispatchesByKind) {
  int seen = 0;
  for (const Command& c : oneOfEachKind()) {
    // The lambda is compiled for each alternative of the variant, so a kind without kKind or kTag
    // would already fail to build. At run time the type's constants must agree with what the
    // command says of itself.
    std::visit(
        [&](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          EXPECT_EQ(K::kKind, c.kind());
          EXPECT_EQ(K::kTag, c.type());
          ++seen;
        },
        c.variant());
  }
  // Guards the loop above, which would pass without checking a thing if the list were empty.
  EXPECT_EQ(seen, static_cast<int>(kCommandKindCount));
}

TEST(Violation, PrintsItsCodeAndParameters) {
  // With no parameters the code stands alone, without a space or empty braces.
  EXPECT_EQ(Violation("gameOver").toString(), "gameOver");
  EXPECT_TRUE(Violation("gameOver").params().empty());
  EXPECT_EQ(Violation("belowMinimum", {{"minimum", 50000}}).toString(),
            "belowMinimum {minimum: 50000}");
  // Parameters print in the order given, not sorted: feature stays ahead of count. Strings appear
  // without quotes.
  EXPECT_EQ(Violation("locked", {{"feature", "funds.sip"}, {"count", -2}}).toString(),
            "locked {feature: funds.sip, count: -2}");
  EXPECT_EQ(Violation("x", {{"ratio", 0.5}, {"ok", true}}).toString(), "x {ratio: 0.5, ok: true}");
  // Equality covers the parameters as well as the code.
  EXPECT_EQ(Violation("a", {{"n", 1}}), Violation("a", {{"n", 1}}));
  EXPECT_NE(Violation("a", {{"n", 1}}), Violation("a", {{"n", 2}}));
}

}  // namespace
}  // namespace morvane
