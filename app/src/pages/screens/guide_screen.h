#pragma once

#include <QWidget>
#include <set>
#include <string>
#include <string_view>

#include "screens/menu_screen.h"
#include "state/progress.h"

namespace morvane {

struct Catalog;
struct GlossaryEntry;
struct LevelDef;

// The features the player has met: every lesson acknowledged, and everything a level with at
// least one star unlocks.
std::set<std::string> discoveredFeatures(const Catalog& catalog, const Progress& progress);

// The first campaign level, by chapter and level order, that unlocks the feature; free play
// never counts. Null when there is none.
const LevelDef* levelIntroducing(const Catalog& catalog, std::string_view feature);

// The money guide: every glossary term, open to read once its feature is discovered (or
// always, for terms of no feature), and a switch that opens them all.
class GuideScreen : public MenuScreen {
  Q_OBJECT

 public:
  explicit GuideScreen(AppContext& context, QWidget* parent = nullptr);
  ~GuideScreen() override;

  bool showAll() const { return showAll_; }

 protected:
  void rebuild() override;

 private:
  std::string termOf(const GlossaryEntry& entry) const;
  QWidget* openRow(const GlossaryEntry& entry);
  QWidget* lockedRow(const GlossaryEntry& entry);

  bool showAll_ = false;
};

}  // namespace morvane
