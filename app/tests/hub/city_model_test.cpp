// What the game screen hands the city: the tier, badges, locked buildings, owned lots and the
// highlighted building, built from the state.
#include <gtest/gtest.h>

#include <algorithm>

#include "../hub/hub_game_support.h"
#include "finance/valuation.h"
#include "hub/city_model.h"

namespace morvane {
namespace {

using testing_support::HubWorld;

// The tier goes by net worth divided by monthly obligations. The cases put the steps at 3, 12 and
// 36 months: 299 / 100 is still tier 1, 300 / 100 is tier 2, and 3600 / 100 reaches tier 4.
TEST(CityModel, ProsperityTierFollowsMonthsOfObligationsCovered) {
  struct Case {
    std::int64_t netWorth;
    std::int64_t obligations;
    int tier;
  };
  // Net worth is judged first: zero or less gives tier 0 even with nothing owed. A positive net
  // worth with obligations of zero or below gives tier 4, which also avoids a division by zero.
  const Case cases[] = {
      {0, 100, 0},   {-500, 0, 0},   {-500, 100, 0}, {100, 0, 4},    {100, -5, 4},   {299, 100, 1},
      {300, 100, 2}, {1199, 100, 2}, {1200, 100, 3}, {3599, 100, 3}, {3600, 100, 4}, {1, 1000, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(prosperityTier(Money(c.netWorth), Money(c.obligations)), c.tier)
        << c.netWorth << " / " << c.obligations;
}

TEST(CityModel, PanelsAndBuildingsMapBothWays) {
  // The round trip would fail for one of two panels that shared a building.
  for (Panel panel : kPanels)
    EXPECT_EQ(panelOfBuilding(buildingOfPanel(panel)), panel);
  EXPECT_EQ(buildingOfPanel(Panel::work), HubBuilding::office);
  EXPECT_EQ(panelOfBuilding(HubBuilding::office), Panel::work);
}

class CityModelTest : public ::testing::Test {
 protected:
  // Must stay declared before state: members are initialised in order of declaration, and state is
  // made by this world's engine.
  HubWorld world;
  GameState state = world.context->engine().newGame("sandbox", 7);

  // Builds a new model from the present state on each call, so a test can change the state and
  // simply ask again.
  HubModel view(CityModelInputs inputs = {}) {
    return cityModel(state, world.context->texts(), inputs);
  }
  static CityModelInputs highlighting(Panel panel) {
    CityModelInputs inputs;
    inputs.highlighted = panel;
    return inputs;
  }
  // Takes the list by value and stores it sorted, so a case may name its features in any order.
  void unlock(std::vector<std::string> features) {
    std::sort(features.begin(), features.end());
    state.unlocks = std::move(features);
  }
};

TEST_F(CityModelTest, LabelsAreTheBuildingWordsOfTheLanguage) {
  const HubModel v = view();
  ASSERT_EQ(v.labels.size(), 6u);
  EXPECT_EQ(v.labels.at(HubBuilding::bank), "Bank");
  EXPECT_EQ(v.labels.at(HubBuilding::office), "Work");
  EXPECT_EQ(v.labels.at(HubBuilding::realty), "Realty");
}

// Cash must be below zero to count as short; exactly zero is fine. Either cause marks the bank,
// and both together still give one entry, as with cash -1 and overdue 1.
TEST_F(CityModelTest, BankNeedsAttentionOnceForShortCashOrOverdueBills) {
  struct Case {
    std::int64_t cash;
    std::int64_t overdue;
    bool newsUnread;
    std::set<HubBuilding> attention;
  };
  const Case cases[] = {
      {100, 0, false, {}},
      {100, 0, true, {HubBuilding::news}},
      {-1, 0, false, {HubBuilding::bank}},
      {0, 1, false, {HubBuilding::bank}},
      {-1, 1, true, {HubBuilding::bank, HubBuilding::news}},
      {0, 0, false, {}},
  };
  for (const Case& c : cases) {
    state.player().cash = Money(c.cash);
    state.player().overdue = Money(c.overdue);
    CityModelInputs inputs;
    inputs.newsUnread = c.newsUnread;
    EXPECT_EQ(view(inputs).attention, c.attention) << c.cash << " " << c.overdue;
  }
}

// Bonds or stocks open the market, a business or real estate opens realty. funds.sip on its own
// opens neither, so having some unlock is not enough.
TEST_F(CityModelTest, MarketAndRealtyStayLockedUntilOneOfTheirFeaturesOpens) {
  struct Case {
    std::vector<std::string> unlocks;
    std::set<HubBuilding> locked;
  };
  const std::vector<Case> cases = {
      {{}, {HubBuilding::market, HubBuilding::realty}},
      {{"bonds"}, {HubBuilding::realty}},
      {{"funds.sip"}, {HubBuilding::market, HubBuilding::realty}},
      {{"business"}, {HubBuilding::market}},
      {{"realEstate", "stocks"}, {}},
  };
  for (const Case& c : cases) {
    unlock(c.unlocks);
    EXPECT_EQ(view().locked, c.locked) << ::testing::PrintToString(c.unlocks);
  }
}

TEST_F(CityModelTest, OwnedLotsArePropertiesByIdThenBusinessesById) {
  Property seven;
  seven.id = 7;
  seven.typeId = "one_bed";
  seven.tenanted = true;
  Property three;
  three.id = 3;
  three.typeId = "studio";
  OwnedBusiness nine;
  nine.id = 9;
  nine.typeId = "laundromat";
  OwnedBusiness two;
  two.id = 2;
  two.typeId = "food_cart";
  // Both lists hold the higher id first, so the expected order can come only from sorting by id
  // within each kind.
  state.player().properties = {seven, three};
  state.player().businesses = {nine, two};
  // The flag is true for the studio alone, the property not marked as tenanted; the businesses
  // carry false.
  const std::vector<HubLotModel> expected = {{"property", "studio", true},
                                             {"property", "one_bed", false},
                                             {"business", "food_cart", false},
                                             {"business", "laundromat", false}};
  EXPECT_EQ(view().lots, expected);
}

TEST_F(CityModelTest, SelectedBuildingIsTheHighlightedPanels) {
  EXPECT_EQ(view().selected, std::nullopt);
  EXPECT_EQ(view(highlighting(Panel::work)).selected, HubBuilding::office);
  EXPECT_EQ(view(highlighting(Panel::home)).selected, HubBuilding::home);
  EXPECT_EQ(view(highlighting(Panel::realty)).selected, HubBuilding::realty);
}

TEST_F(CityModelTest, TierComesFromTheValuationAndDrawingSettingsPassThrough) {
  const PlayerState& player = state.player();
  CityModelInputs inputs;
  inputs.reduceMotion = true;
  inputs.night = true;
  inputs.textScale = 3.5;
  inputs.textDirection = Qt::RightToLeft;
  const HubModel v = view(inputs);
  // The expected tier uses the same functions on the same state, so this checks that the model
  // passes the right amounts on, not where the steps lie.
  EXPECT_EQ(v.tier, prosperityTier(Valuation::netWorth(state, player),
                                   Valuation::monthlyObligations(player)));
  EXPECT_TRUE(v.reduceMotion);
  EXPECT_TRUE(v.night);
  // The text scale is held between 1 and 2: 3.5 comes down to 2.0, and 0.5 further below goes up
  // to 1.0.
  EXPECT_EQ(v.textScale, 2.0);
  EXPECT_EQ(v.textDirection, Qt::RightToLeft);
  inputs.textScale = 0.5;
  EXPECT_EQ(view(inputs).textScale, 1.0);
}

TEST_F(CityModelTest, ContextInputsFollowThemeAndMotion) {
  world.setNight(true);
  // Turning animations off is enough to reduce motion; the player's own setting is not touched
  // here.
  world.context->animationsOff().set(true);
  const CityModelInputs inputs = cityModelInputs(*world.context, true, Panel::bank);
  EXPECT_TRUE(inputs.night);
  EXPECT_TRUE(inputs.reduceMotion);
  EXPECT_TRUE(inputs.newsUnread);
  EXPECT_EQ(inputs.highlighted, Panel::bank);
  // An assertion that stops the test, because the next line reads through the optional.
  ASSERT_TRUE(inputs.fontFamily.has_value());
  EXPECT_FALSE(inputs.fontFamily->empty());
}

}  // namespace
}  // namespace morvane
