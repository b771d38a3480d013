#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvane {
class AppContext;
class MorvaneApp;
struct GameState;
}  // namespace morvane

namespace morvane::testing_support {

// How the window looks: region, language, interface scale, size and theme.
struct FitLook {
  std::string region = "generic";
  std::string language = "en";
  double scale = 1.0;
  QSize window{1280, 800};
  bool dark = false;
};
QString nameOf(const FitLook& look);

// The places a player reads text in.
enum class FitPlace {
  title,
  campaign,
  freePlay,
  customGame,
  settings,
  achievements,
  guide,
  briefing,
  panels,    // every panel and tab of a late sandbox game
  forms,     // every form and sheet its buttons open
  report,    // the month report of a month with an event
  decision,  // a decision's dialog
  result,    // the level result, won and lost
  tutorial,  // the first level's bubbles
};
QString nameOf(FitPlace place);
const std::vector<FitPlace>& allFitPlaces();

// The whole window of the game over a context, taken through its places in a look; every misfit
// text (misfitTexts) comes back as "place: what".
class FitTour {
 public:
  explicit FitTour(AppContext& context);
  ~FitTour();
  FitTour(const FitTour&) = delete;
  FitTour& operator=(const FitTour&) = delete;

  void setLook(const FitLook& look);
  QStringList visit(FitPlace place);
  MorvaneApp& root() { return *root_; }
  // Called with the place's name and the window as each place is judged, for pictures.
  std::function<void(const QString&)> onJudged;

 private:
  QStringList judge(const QString& where);
  QStringList gameTour(bool forms);
  // inner: within a sheet a button opened, whose own sheets are not opened again.
  QStringList formsUnder(const QString& where, bool inner = false);
  bool toGame();
  void toRoute(const QString& route);

  AppContext& context_;
  std::unique_ptr<MorvaneApp> root_;
  std::shared_ptr<const GameState> game_;  // the late game, as played
  bool haveGame_ = false;
};

}  // namespace morvane::testing_support
