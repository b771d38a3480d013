/*
 * Checks that game-state records keep their fixed form when read from JSON and written back, and
 * that broken input is refused. A table maps a record name to a function that reads that type and
 * writes it out again. The fixture file and the in-code list of bad inputs both pick their
 * function by this name, so a new record type needs an entry in the table before cases for it can
 * run. Values are compared as canonical text, which hides key order, so one test looks at the
 * written keys directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "errors.h"
#include "expect_error.h"
#include "json_util.h"
#include "state/game_state.h"

namespace morvane {
namespace {

using Normalise = std::function<Json(const Json&)>;

// Hides the record type behind one signature, so a single map can hold readers for unrelated
// structs. T needs a static fromJson and a toJson that works on a temporary.
template <typename T>
Normalise through() {
  return [](const Json& in) { return T::fromJson(in).toJson(); };
}

const std::map<std::string, Normalise>& readers() {
  // Built on the first call and kept until the program ends, so iterators and references into it
  // stay valid. The names must match the fixture's record names exactly, including case.
  static const std::map<std::string, Normalise> table{
      {"StockLot", through<StockLot>()},
      {"FundLot", through<FundLot>()},
      {"Sip", through<Sip>()},
      {"FixedDeposit", through<FixedDeposit>()},
      {"RecurringDeposit", through<RecurringDeposit>()},
      {"Loan", through<Loan>()},
      {"CreditCard", through<CreditCard>()},
      {"BondHolding", through<BondHolding>()},
      {"TradeOrder", through<TradeOrder>()},
      {"BoardSeat", through<BoardSeat>()},
      {"Property", through<Property>()},
      {"OwnedBusiness", through<OwnedBusiness>()},
      {"ReportLine", through<ReportLine>()},
      {"MonthReport", through<MonthReport>()},
      {"NewsItem", through<NewsItem>()},
      {"DecisionOption", through<DecisionOption>()},
      {"PendingDecision", through<PendingDecision>()},
      {"StockState", through<StockState>()},
      {"FundState", through<FundState>()},
      {"PendingShock", through<PendingShock>()},
      {"Listing", through<Listing>()},
      {"PlayerStats", through<PlayerStats>()},
      {"Expense", through<Expense>()},
      {"SalaryChange", through<SalaryChange>()},
      {"CashFlow", through<CashFlow>()},
      {"CourseEnrollment", through<CourseEnrollment>()},
      {"InsurancePolicy", through<InsurancePolicy>()},
  };
  return table;
}

Json loadFixture() {
  // MORVANE_CORE_FIXTURES has to be defined at compile time as the fixture folder. If the file
  // can't be opened, parseJson gets an empty text.
  std::ifstream in(std::filesystem::path(MORVANE_CORE_FIXTURES) / "state" / "records.json");
  std::stringstream text;
  text << in.rdbuf();
  return parseJson(text.str());
}

TEST(StateRecords, ReadThenWriteGivesTheFixedJsonForm) {
  const Json fixture = loadFixture();
  for (const auto& [record, cases] : fixture.items()) {
    // Names with a leading underscore are not looked up as records, so the fixture can hold other
    // entries beside the cases.
    if (record.front() == '_') continue;
    const auto reader = readers().find(record);
    // This has to be an ASSERT, because the loop below dereferences the iterator. An unknown name
    // therefore ends the whole test.
    ASSERT_NE(reader, readers().end()) << "no reader for " << record;
    for (const Json& c : cases) {
      // A case without "out" is already in its fixed form and must come back as it went in.
      const Json& want = c.contains("out") ? c["out"] : c["in"];
      const Json written = reader->second(c["in"]);
      EXPECT_EQ(canonicalJson(written), canonicalJson(want)) << record << " " << c["in"].dump();
      // The written form reads back to itself.
      EXPECT_EQ(canonicalJson(reader->second(written)), canonicalJson(written)) << record;
    }
  }
}

TEST(StateRecords, WriterInsertsKeysInDeclarationOrder) {
  const Json loan = Loan{2,          "consumer", LocalizedText("Car"),
                         "personal", Money(1),   Money(1),
                         Rate(1),    Money(1),   1,
                         1,          Money(0)}
                        .toJson();
  std::string keys;
  // Walks the written object itself, since canonical text would sort the names. The loop puts a
  // comma after the last key too, which is why the expected text ends in one.
  for (const auto& [key, value] : loan.items())
    keys += key + ",";
  EXPECT_EQ(keys,
            "id,kind,label,productId,principal,outstanding,rate,emi,monthsLeft,startMonth,"
            "interestPaid,");
}

// A required key that is missing fails the read with the reader's message naming it; a
// required object that is missing is a type error.
TEST(StateRecords, MissingRequiredKeysFailTheRead) {
  struct Case {
    const char* record;
    const char* json;
    const char* formatError;  // nullptr: a TypeError
  };
  // A null counts as missing for a required number: the PendingShock case expects the same message
  // as an absent key. The cases with nullptr also cover wrong types inside containers, such as a
  // string in a price history or in the bids.
  const Case cases[] = {
      {"MonthReport", R"({"month":1,"cashStart":1,"cashEnd":1})", "Missing int \"netWorth\""},
      {"NewsItem", R"({"kind":"tip","sentiment":0})", "Missing string \"templateId\""},
      {"PendingDecision", R"({"id":"d1","eventId":"e"})", "Missing int \"amount\""},
      {"DecisionOption", R"({"label":"x"})", "Missing string \"id\""},
      {"StockState", R"({"price":1})", "Missing number \"eps\""},
      {"PendingShock", R"({"target":"a","logReturn":null})", "Missing number \"logReturn\""},
      {"Listing", R"({"id":1,"typeId":"s","price":1,"rent":1})", "Missing int \"listedMonth\""},
      {"PlayerStats", R"({"interestEarned":1})", "Missing int \"interestPaid\""},
      {"Expense", R"({"id":"x","amount":1})", "Missing string \"category\""},
      {"SalaryChange", R"({"monthsLeft":1})", "Missing number \"pct\""},
      {"CashFlow", R"({"category":"fee"})", "Missing int \"amount\""},
      {"Loan", R"({"id":1,"kind":"k","label":7})", nullptr},
      {"MonthReport", R"({"month":1,"lines":{},"cashStart":1,"cashEnd":1,"netWorth":1})", nullptr},
      {"MonthReport", R"({"month":1,"cashStart":1,"cashEnd":1,"netWorth":1,"notes":[1]})", nullptr},
      {"StockState", R"({"price":1,"eps":1,"history":["1"]})", nullptr},
      {"FundState", R"({"nav":1,"history":[true]})", nullptr},
      {"Listing", R"({"id":1,"typeId":"s","price":1,"rent":1,"listedMonth":1,"bids":{"p1":"x"}})",
       nullptr},
      {"PendingDecision", R"({"id":"d1","eventId":"e","amount":1,"options":[1]})", nullptr},
  };
  for (const Case& c : cases) {
    const Normalise& read = readers().at(c.record);
    // Parsed outside the checked call, so that only the record's reader can raise the expected
    // error.
    const Json in = Json::parse(c.json);
    if (c.formatError) {
      EXPECT_EQ(testing_support::errorOf<FormatError>([&] { read(in); }), c.formatError)
          << c.record << " " << c.json;
    } else {
      EXPECT_TRUE(testing_support::raises<TypeError>([&] { read(in); }))
          << c.record << " " << c.json;
    }
  }
}

}  // namespace
}  // namespace morvane
