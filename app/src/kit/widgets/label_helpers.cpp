/*
 * Small helpers that colour, fill and align labels. tint records the wanted colour in a property
 * of the label and writes it to the palette through applyInk; one shared InkKeeper reads that
 * property back on style and palette changes. alignToSide hangs a SideKeeper on the label, which
 * does the same for changes of direction. Both keepers only listen: their filters return false, so
 * the label still handles the event.
 */
#include "widgets/label_helpers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPointer>

#include "ui/theme.h"

namespace morvane {

namespace {

constexpr char kInk[] = "morvaneInk";

// Every role a label may draw its text in: inside a button (a stock row) it is ButtonText.
constexpr QPalette::ColorRole kInkRoles[] = {QPalette::WindowText, QPalette::Text,
                                             QPalette::ButtonText};

// Compares before writing because setPalette raises another PaletteChange, which brings InkKeeper
// back here; the second pass finds the colour in place and ends the loop. A colour that is merely
// inherited fails isBrushSet and is written all the same.
void applyInk(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  bool same = true;
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (const auto role : kInkRoles)
      same = same && palette.isBrushSet(group, role) && palette.color(group, role) == colour;
  if (same) return;
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (const auto role : kInkRoles)
      palette.setColor(group, role, colour);
  widget->setPalette(palette);
}

// The app's style sheet puts its palette on a widget whenever it polishes it (first show, another
// theme); the label's own colour follows right after.
class InkKeeper final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
      if (auto* widget = qobject_cast<QWidget*>(watched)) {
        const QVariant ink = widget->property(kInk);
        if (ink.isValid()) applyInk(widget, ink.value<QColor>());
      }
    }
    return false;
  }
};

// The application owns the keeper, so the QPointer turns null once the application is gone, and
// the next call makes a new keeper.
QObject* inkKeeper() {
  static QPointer<InkKeeper> keeper;
  if (!keeper) keeper = new InkKeeper(QCoreApplication::instance());
  return keeper;
}

}  // namespace

void colourLabel(QLabel* label, const QColor& colour) {
  label->setStyleSheet(
      QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
}

void tint(QLabel* label, const QColor& colour) {
  const QVariant ink = label->property(kInk);
  if (!ink.isValid()) label->installEventFilter(inkKeeper());
  // The property must hold the new colour before applyInk runs: the palette change it causes makes
  // the keeper read the property, and an old value there would be put straight back.
  if (!ink.isValid() || ink.value<QColor>() != colour)
    label->setProperty(kInk, QVariant::fromValue(colour));
  applyInk(label, colour);
}

void setTextIfChanged(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

QColor withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
}

// The label comes without a parent, so the caller has to place it or delete it.
QLabel* iconLabel(const QIcon& icon, int side) {
  auto* label = new QLabel;
  label->setFixedSize(side, side);
  label->setPixmap(icon.pixmap(QSize(side, side), label->devicePixelRatioF()));
  return label;
}

namespace {

// Applies a label's side again whenever its layout direction changes.
class SideKeeper final : public QObject {
 public:
  // Being a child of the label, the keeper goes when the label goes.
  SideKeeper(QLabel* label, Qt::AlignmentFlag side, Qt::Alignment vertical)
      : QObject(label), label_(label), side_(side), vertical_(vertical) {
    label->installEventFilter(this);
    apply();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::LayoutDirectionChange) apply();
    return false;
  }

 private:
  void apply() {
    const bool rtl = label_->layoutDirection() == Qt::RightToLeft;
    const bool start = side_ != Qt::AlignTrailing;
    // Start in a right-to-left layout gives true != true, so right; end there gives false != true,
    // so left. AlignAbsolute stops Qt from mirroring the result a second time.
    const Qt::Alignment horizontal = start != rtl ? Qt::AlignLeft : Qt::AlignRight;
    label_->setAlignment(horizontal | Qt::AlignAbsolute | vertical_);
  }

  QLabel* label_;
  Qt::AlignmentFlag side_;
  Qt::Alignment vertical_;
};

}  // namespace

QString keepKanaWordsWhole(const QString& text) {
  // Katakana and its long-vowel mark, without the middle dot that parts the words.
  const auto kana = [](QChar c) {
    return c.unicode() >= 0x30A1 && c.unicode() <= 0x30FF && c.unicode() != 0x30FB;
  };
  QString joined;
  joined.reserve(text.size() + text.size() / 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Four katakana in a row take three joiners, seven characters in all. The result therefore
    // differs from the source text when the two are compared.
    if (i > 0 && kana(text[i - 1]) && kana(text[i])) joined += QChar(0x2060);  // word joiner
    joined += text[i];
  }
  return joined;
}

void alignToSide(QLabel* label, Qt::AlignmentFlag side, Qt::Alignment vertical) {
  for (QObject* child : label->children())
    if (auto* keeper = dynamic_cast<SideKeeper*>(child)) delete keeper;
  new SideKeeper(label, side, vertical);
}

}  // namespace morvane
