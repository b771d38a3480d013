/*
 * Fills a wrapping layout with one small widget per hint, its button glyphs first and its label
 * after them. A new theme or a new hint list discards those widgets and builds them again from
 * hints_, while a change of input mode only switches visibility.
 */
#include "widgets/controller_hints.h"

#include <QHBoxLayout>
#include <QLabel>

#include "input/pad_glyph.h"
#include "widgets/layouts.h"

namespace morvane {

ControllerHints::ControllerHints(std::vector<ControllerHint> hints, State<InputMode>& mode,
                                 bool isTv, State<PadFamily>& family,
                                 State<std::shared_ptr<const Theme>>& theme, QWidget* parent)
    : QWidget(parent), hints_(std::move(hints)), isTv_(isTv), family_(family), theme_(theme) {
  setObjectName(QStringLiteral("controllerHints"));
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new FlowLayout(this);
  layout->setCentred(true);
  watches_.push_back(mode.watch([this](InputMode next) { follow(next); }));
  watches_.push_back(theme.watch([this](const auto&) { rebuild(); }));
  rebuild();
  follow(mode.get());
}

void ControllerHints::setHints(std::vector<ControllerHint> hints) {
  hints_ = std::move(hints);
  rebuild();
}

void ControllerHints::follow(InputMode mode) {
  setVisible(isTv_ || mode == InputMode::pad);
}

void ControllerHints::rebuild() {
  // The cast holds because the constructor installs a FlowLayout on this widget before the first
  // rebuild.
  auto* layout = static_cast<FlowLayout*>(this->layout());
  // Deleting a layout item does not delete the widget it manages, so both have to go.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const auto theme = themeOrDefault(theme_.get());
  layout->setSpacings(theme->px(16), theme->px(8));
  // Names follow position and restart on each rebuild: the first row is controllerHints.hint0, its
  // label controllerHints.hint0.label.
  int index = 0;
  for (const ControllerHint& hint : hints_) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("controllerHints.hint%1").arg(index++));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(theme->px(3));
    for (PadButton button : hint.buttons)
      line->addWidget(new PadGlyph(button, 22, family_, theme_));
    // Comes on top of the row's spacing, setting the label further off than the glyphs are from
    // each other.
    line->addSpacing(theme->px(3));
    auto* label = new QLabel(hint.label);
    label->setObjectName(row->objectName() + QStringLiteral(".label"));
    label->setFont(theme->font(TextStyle::labelMedium, 700));
    line->addWidget(label);
    layout->addWidget(row);
  }
}

}  // namespace morvane
