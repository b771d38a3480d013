/*
 * Checks how single company, fund, ETF and sector records are read from JSON, without a whole
 * catalog around them. company() and fund() build a valid record, and the tests remove or change
 * one key and compare the resulting error. Further tests cover the values used when a key is left
 * out, the prices that are refused, and the conversion between enum values and their names.
 */
#include "content/companies.h"

#include <string>

#include <gtest/gtest.h>

#include "errors.h"
#include "expect_error.h"

namespace morvane {
namespace {

using testing_support::errorOf;

// Leaves out name, description and dividend on purpose, so that the defaults can be tested. The
// number of shares is written as 1.5e6 to show that a whole number in real notation is accepted.
Json company() {
  return parseJson(R"({"id": "arbor", "ticker": "ARB", "sector": "tech", "startPrice": 245.5,
    "beta": 1.2, "volMonthlyPct": 6, "epsGrowthPct": 12, "fairPe": 28,
    "sharesOutstanding": 1.5e6})");
}

Json fund() {
  return parseJson(
      R"({"id": "f", "kind": "debt", "risk": 2, "startNav": 10.0, "expenseRatioPct": 0.5})");
}

TEST(Companies_FromJson, ReadsUnitsAndDefaults) {
  const CompanyDef c = CompanyDef::fromJson(company());
  // Money counts hundredths: 245.5 in the file becomes 24550.
  EXPECT_EQ(c.startPrice, Money(24550));
  EXPECT_EQ(c.sharesOutstanding, 1500000);
  EXPECT_DOUBLE_EQ(c.dividendYieldPct, 0.0);
  EXPECT_TRUE(c.name.isEmpty());
  EXPECT_TRUE(c.description.isEmpty());

  const FundDef f = FundDef::fromJson(fund());
  EXPECT_EQ(f.kind, FundKind::debt);
  EXPECT_DOUBLE_EQ(f.startNav, 10.0);
  // The fund gives no minimum, so this is the default: 100 hundredths, one unit of money.
  EXPECT_EQ(f.minInvestment, Money(100));
  EXPECT_EQ(f.exitLoadMonths, 0);
  EXPECT_DOUBLE_EQ(f.equityShare, 0.0);
}

TEST(Companies_FromJson, RefusesMissingAndMistypedKeys) {
  Json noSector = company();
  noSector.erase("sector");
  EXPECT_EQ(errorOf<FormatError>([&] { CompanyDef::fromJson(noSector); }),
            "Missing string \"sector\"");
  Json noShares = company();
  // A key set to null counts as missing, with the same message as a key that is not there.
  noShares["sharesOutstanding"] = nullptr;
  EXPECT_EQ(errorOf<FormatError>([&] { CompanyDef::fromJson(noShares); }),
            "Missing int \"sharesOutstanding\"");
  Json textPrice = company();
  textPrice["startPrice"] = "245.5";
  // A price given as text is not converted, even though it reads as a number. The key is present,
  // so this is a TypeError and not a FormatError.
  EXPECT_THROW(CompanyDef::fromJson(textPrice), TypeError);

  Json noKind = fund();
  noKind.erase("kind");
  EXPECT_EQ(errorOf<FormatError>([&] { FundDef::fromJson(noKind); }), "Missing string \"kind\"");
  Json wrongCase = fund();
  // Names of kinds are matched with their case, so "Debt" is not "debt".
  wrongCase["kind"] = "Debt";
  EXPECT_EQ(errorOf<ArgumentError>([&] { FundDef::fromJson(wrongCase); }),
            "No enum value with that name");

  EXPECT_EQ(errorOf<FormatError>([] { SectorDef::fromJson(parseJson(R"({"id": "tech"})")); }),
            "Missing number \"volMonthlyPct\"");
}

// Prices, valuations and stakes divide by these values, so play would fail on them.
TEST(Companies_FromJson, RefusesValuesThatCannotBePriced) {
  struct Case {
    const char* key;
    Json value;
  };
  const Case companyCases[] = {{"startPrice", 0},
                               {"startPrice", -3.5},
                               {"fairPe", 0},
                               {"fairPe", -1},
                               {"sharesOutstanding", 0}};
  // Zero and negative values are refused alike. The message names companies.json although no file
  // is read here: the name comes from the reading function itself.
  for (const Case& c : companyCases) {
    Json bad = company();
    bad[c.key] = c.value;
    EXPECT_EQ(errorOf<FormatError>([&] { CompanyDef::fromJson(bad); }),
              "companies.json: record \"" + bad["id"].get<std::string>() + "\", key \"" + c.key +
                  "\": must be positive")
        << c.key << " " << c.value;
  }
  Json zeroNav = fund();
  zeroNav["startNav"] = 0;
  EXPECT_EQ(errorOf<FormatError>([&] { FundDef::fromJson(zeroNav); }),
            "funds.json: record \"" + zeroNav["id"].get<std::string>() +
                "\", key \"startNav\": must be positive");
  // ETFs are part of markets.json, so the message names that file and not one of their own.
  const Json freeEtf = parseJson(
      R"({"id": "gx", "ticker": "GX", "tracks": "gold", "startPrice": 0, "expenseRatioPct": 0.1})");
  EXPECT_EQ(errorOf<FormatError>([&] { EtfDef::fromJson(freeEtf); }),
            R"(markets.json: record "gx", key "startPrice": must be positive)");
}

// Reading an ETF is lenient about the word: anything but the exact "gold" means the market index,
// "GOLD" included. Only leaving the key out is an error, as the last check shows.
TEST(Companies_EtfTracks, OnlyTheExactWordGoldTracksGold) {
  const struct {
    const char* tracks;
    EtfTracks expected;
  } cases[] = {{"gold", EtfTracks::gold},
               {"GOLD", EtfTracks::marketIndex},
               {"index", EtfTracks::marketIndex},
               {"", EtfTracks::marketIndex}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tracks);
    Json json =
        parseJson(R"({"id": "e", "ticker": "E", "startPrice": 150.25, "expenseRatioPct": 0.4})");
    json["tracks"] = c.tracks;
    const EtfDef etf = EtfDef::fromJson(json);
    EXPECT_EQ(etf.tracks, c.expected);
    EXPECT_EQ(etf.startPrice, Money(15025));
  }
  EXPECT_EQ(errorOf<FormatError>([] {
              EtfDef::fromJson(parseJson(
                  R"({"id": "e", "ticker": "E", "startPrice": 1, "expenseRatioPct": 0})"));
            }),
            "Missing string \"tracks\"");
}

TEST(Companies_Enums, NamesRoundTripAndUnknownNamesFail) {
  // Goes over the lists of values, so a value added to a list is tested here too and needs a name
  // that leads back to it.
  for (const FundKind k : kFundKinds)
    EXPECT_EQ(fundKindFromName(nameOf(k)), k);
  for (const EtfTracks t : kEtfTracksValues)
    EXPECT_EQ(etfTracksFromName(nameOf(t)), t);
  for (const BoardRole r : kBoardRoles)
    EXPECT_EQ(boardRoleFromName(nameOf(r)), r);
  EXPECT_EQ(nameOf(FundKind::equityIndex), "equityIndex");
  EXPECT_EQ(nameOf(BoardRole::owner), "owner");
  EXPECT_EQ(nameOf(EtfTracks::marketIndex), "marketIndex");
  // Neither case nor blanks are adjusted: "Chair" and "chair " both fail.
  for (const char* unknown : {"Chair", "", "chair "}) {
    EXPECT_EQ(errorOf<ArgumentError>([&] { boardRoleFromName(unknown); }),
              "No enum value with that name");
  }
  // Stricter than EtfDef::fromJson, which takes "index" as the market index. Here only the enum's
  // own name, "marketIndex", will do.
  EXPECT_EQ(errorOf<ArgumentError>([] { etfTracksFromName("index"); }),
            "No enum value with that name");
}

}  // namespace
}  // namespace morvane
