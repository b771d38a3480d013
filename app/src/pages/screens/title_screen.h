#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "base/observable.h"
#include "persistence/slot_meta.h"

class QBoxLayout;

namespace morvane {

class AppContext;
class ArtIndex;
struct SlotList;
struct TitleEntry;
class MenuEntry;

// How the title arranges itself in a window of a logical size.
struct TitleLayout {
  bool compact = false;  // short and wide: logo and menu side by side
  bool wide = false;     // at least as wide as high
  QString keyArtKey;     // the key art that fits the window's shape
  bool useKeyArt = false;
  int logoSize = 140;
  // Where the panel sits across the page: 0 centred, -0.8 toward the start side.
  double panelAlignment = 0;

  bool operator==(const TitleLayout&) const = default;
};

TitleLayout titleLayoutFor(QSizeF logicalSize, const ArtIndex& art);

// The newest slot still being played, once the whole list is read; none while it loads.
std::optional<SlotMeta> continueSlot(const SlotList& slots);

// The first page: the game's mark, title and tagline, and its menu, over the key art when
// there is some and the window suits it.
class TitleScreen : public QWidget {
  Q_OBJECT

 public:
  explicit TitleScreen(AppContext& context, QWidget* parent = nullptr);

  const TitleLayout& currentLayout() const { return layout_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  QWidget* buildLogoBlock();
  std::vector<TitleEntry> menuEntries() const;
  // Adds the menu to `into` and fills it there; gives its entries in order.
  QList<MenuEntry*> buildMenu(QBoxLayout* into, const std::vector<TitleEntry>& entries);
  QWidget* buildDisclaimer();
  void focusPrimary();
  void tellNotices();
  QSizeF logicalSize() const;

  AppContext& context_;
  TitleLayout layout_;
  QWidget* content_ = nullptr;
  QWidget* primary_ = nullptr;
  // A change waits a turn to be built, unless a notice is to cover the title first.
  bool rebuildDue_ = false;
  std::vector<Subscription> watches_;
};

}  // namespace morvane
