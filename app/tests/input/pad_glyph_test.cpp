/*
 * Checks which mark a controller button gets in each pad family, how a glyph is sized and painted,
 * and when the controller hints and the focus ring appear. The table tests ask glyphFace and
 * glyphSize directly, and the painting test samples single pixels of an image. The widget tests
 * hand State objects to a widget, change them with set and read the widget on the next line, so a
 * widget has to follow a change at once, without a turn of the event loop.
 */
#include "input/pad_glyph.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "input/focus_ring.h"
#include "input/input_test_support.h"
#include "widgets/controller_hints.h"

namespace morvane {
namespace {

using testing_support::showActive;

TEST(PadGlyph, FaceButtonsShowTheMarksOfEachFamilyByPosition) {
  struct Case {
    // The button values follow the Xbox letters. PadButton::a is marked A on Xbox, a cross on
    // PlayStation and B on Nintendo.
    PadButton button;
    PadFamily family;
    const char* text;  // empty for symbols
    std::optional<FaceSymbol> symbol;
    std::optional<QRgb> colour;  // none: the ink
  };
  const auto xbox = PadFamily::xbox;
  const auto ps = PadFamily::playstation;
  const auto nin = PadFamily::nintendo;
  const Case cases[] = {
      {PadButton::a, xbox, "A", std::nullopt, 0xFF3F9A2F},
      {PadButton::b, xbox, "B", std::nullopt, 0xFFCC3B33},
      {PadButton::x, xbox, "X", std::nullopt, 0xFF2F74C8},
      {PadButton::y, xbox, "Y", std::nullopt, 0xFFB8860B},
      {PadButton::a, ps, "", FaceSymbol::cross, 0xFF5B83D6},
      {PadButton::b, ps, "", FaceSymbol::circle, 0xFFD9534F},
      {PadButton::x, ps, "", FaceSymbol::square, 0xFFC86BB5},
      {PadButton::y, ps, "", FaceSymbol::triangle, 0xFF2E9E7E},
      // Nintendo swaps the letters of the pairs, in the ink colour.
      {PadButton::a, nin, "B", std::nullopt, std::nullopt},
      {PadButton::b, nin, "A", std::nullopt, std::nullopt},
      {PadButton::x, nin, "Y", std::nullopt, std::nullopt},
      {PadButton::y, nin, "X", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.button) << " " << nameOf(c.family));
    const GlyphFace face = glyphFace(c.button, c.family);
    EXPECT_EQ(face.shape, GlyphFace::Shape::face);
    EXPECT_EQ(face.text, QString::fromLatin1(c.text));
    EXPECT_EQ(face.symbol, c.symbol);
    // fromRgba keeps the alpha byte, which QColor's constructor from a QRgb ignores. A row without
    // a colour expects the face to carry none either, rather than some default colour.
    EXPECT_EQ(face.colour, c.colour ? std::optional(QColor::fromRgba(*c.colour)) : std::nullopt);
  }
}

TEST(PadGlyph, OtherButtonsShowTheirFamilysLabelsOrIcons) {
  struct Case {
    PadButton button;
    const char* xbox;
    const char* playstation;
    const char* nintendo;  // "" where an icon stands
  };
  const Case cases[] = {
      {PadButton::leftBumper, "LB", "L1", "L"},
      {PadButton::rightBumper, "RB", "R1", "R"},
      {PadButton::leftTrigger, "LT", "L2", "ZL"},
      {PadButton::rightTrigger, "RT", "R2", "ZR"},
      {PadButton::leftStick, "L", "L3", "L"},
      {PadButton::rightStick, "R", "R3", "R"},
      {PadButton::start, "", "", "+"},
      {PadButton::back, "", "", "\u2212"},
      {PadButton::touchpad, "", "", "\u2212"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.button));
    EXPECT_EQ(glyphFace(c.button, PadFamily::xbox).text, QString::fromUtf8(c.xbox));
    EXPECT_EQ(glyphFace(c.button, PadFamily::playstation).text, QString::fromUtf8(c.playstation));
    // The minus of back and touchpad is U+2212, several bytes in UTF-8, so fromLatin1 as in the
    // test above would split it into several characters.
    EXPECT_EQ(glyphFace(c.button, PadFamily::nintendo).text, QString::fromUtf8(c.nintendo));
  }
  // The rows above only show that these buttons have no text, which a button with no mark at all
  // would pass too, so the icons are checked by name.
  EXPECT_EQ(glyphFace(PadButton::start, PadFamily::xbox).icon, GlyphIcon::menu);
  EXPECT_EQ(glyphFace(PadButton::start, PadFamily::playstation).icon, GlyphIcon::menu);
  EXPECT_EQ(glyphFace(PadButton::back, PadFamily::xbox).icon, GlyphIcon::overlappingSquares);
  EXPECT_EQ(glyphFace(PadButton::back, PadFamily::playstation).icon, GlyphIcon::share);
  EXPECT_EQ(glyphFace(PadButton::home, PadFamily::nintendo).icon, GlyphIcon::emptyCircle);
  // One cross for every D-pad direction.
  for (PadButton b :
       {PadButton::dpadUp, PadButton::dpadDown, PadButton::dpadLeft, PadButton::dpadRight})
    EXPECT_EQ(glyphFace(b, PadFamily::xbox), glyphFace(PadButton::dpadUp, PadFamily::nintendo));
  // Pills are never narrower than their minimum; start and back have a smaller one.
  EXPECT_DOUBLE_EQ(glyphSize(PadButton::start, PadFamily::xbox, 20).width(), 24);
  // At size 20 the single letter L is widened to the bumper's minimum of 30, while start above
  // gets 24. A face button is no pill and stays 20 by 20.
  EXPECT_DOUBLE_EQ(glyphSize(PadButton::leftBumper, PadFamily::nintendo, 20).width(), 30);
  EXPECT_EQ(glyphSize(PadButton::a, PadFamily::xbox, 20), QSizeF(20, 20));
}

TEST(PadGlyph, DrawsItsFaceColourOnTheThemesFill) {
  QImage image(40, 40, QImage::Format_ARGB32);
  // A new QImage holds uninitialised memory. Without this fill the check for zero alpha outside
  // the circle would read whatever was there.
  image.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it is destroyed, and painting ended, before the
    // pixels are read.
    QPainter p(&image);
    paintPadGlyph(p, QRectF(0, 0, 40, 40), PadButton::a, PadFamily::playstation, Brightness::dark);
  }
  // The button fills the 40 by 40 square, with its centre near (20, 20) and a radius of 20. The
  // point (20, 3) is about 17 from the centre, on the body but above the cross. The point (1, 1)
  // is about 26 away, beyond the edge. The samples keep clear of outlines, where blended edge
  // pixels would not match a colour exactly.
  EXPECT_EQ(image.pixelColor(20, 3), glyphColours(Brightness::dark).fill) << "the button body";
  EXPECT_EQ(image.pixelColor(20, 20), QColor::fromRgba(0xFF5B83D6)) << "the cross's middle";
  EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "outside the circle";
}

TEST(PadGlyph, WidgetFollowsTheFamilyWithoutBeingRebuilt) {
  // Both states are declared before the glyph that is given them, so they are destroyed after it.
  State<PadFamily> family(PadFamily::xbox);
  State<std::shared_ptr<const Theme>> theme;
  PadGlyph glyph(PadButton::leftBumper, 26, family, theme);
  EXPECT_EQ(glyph.face().text, QStringLiteral("LB"));
  family.set(PadFamily::playstation);
  EXPECT_EQ(glyph.face().text, QStringLiteral("L1"));
  family.set(PadFamily::nintendo);
  EXPECT_EQ(glyph.face().text, QStringLiteral("L"));
}

TEST(ControllerHints, ShowOnlyWhileAPadIsInUseOrOnATelevision) {
  State<InputMode> mode(InputMode::pointer);
  State<PadFamily> family(PadFamily::xbox);
  State<std::shared_ptr<const Theme>> theme;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* hints = new ControllerHints(
      {{{PadButton::a}, QStringLiteral("Select")}, {{PadButton::y}, QStringLiteral("End")}}, mode,
      false, family, theme);
  layout->addWidget(hints);
  // isVisible is true only while the parents are shown too, so without this the pad steps would
  // fail whatever the hints do.
  window.show();
  struct Step {
    InputMode mode;
    bool shown;
  };
  // The first step sets the mode already held, so it checks how the hints start out. Pad comes up
  // twice, to show that they return after having been hidden.
  for (const Step s : {Step{InputMode::pointer, false}, Step{InputMode::pad, true},
                       Step{InputMode::pointer, false}, Step{InputMode::keys, false},
                       Step{InputMode::pad, true}}) {
    mode.set(s.mode);
    EXPECT_EQ(hints->isVisible(), s.shown) << nameOf(s.mode);
  }
  // Hints are numbered from 0 in their object names, so hint1 is the second one, End.
  auto* label = hints->findChild<QLabel*>(QStringLiteral("controllerHints.hint1.label"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("End"));

  // This one lives on the stack although it has a parent. Being declared after the window, it is
  // destroyed first and leaves the parent's list of children, so the window does not delete it
  // again.
  ControllerHints tv({{{PadButton::a}, QStringLiteral("Select")}}, mode, true, family, theme,
                     &window);
  mode.set(InputMode::pointer);
  EXPECT_FALSE(tv.isHidden()) << "a television always shows them";
}

TEST(FocusRing, ShowsOnlyForKeyboardOrPadFocusInsideTheChild) {
  State<InputMode> mode(InputMode::pointer);
  State<std::shared_ptr<const Theme>> theme;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* card = new QWidget;
  auto* inside = new QPushButton(QStringLiteral("inside"), card);
  auto* ring = new FocusRing(card, 12, mode, theme);
  auto* outside = new QPushButton(QStringLiteral("outside"));
  // The layout takes the ring, not the card, since the ring was built around the card.
  layout->addWidget(ring);
  layout->addWidget(outside);
  // A widget gets the keyboard focus only in an active window, so if this fails the focus steps
  // below would say nothing about the ring.
  ASSERT_TRUE(showActive(window));

  // The focus stays here through the next mode changes, so the ring has to react to the mode
  // alone. Afterwards the mode stays at pad and only the focus moves away.
  inside->setFocus();
  EXPECT_FALSE(ring->ringShown()) << "a pointer user sees no ring";
  mode.set(InputMode::keys);
  EXPECT_TRUE(ring->ringShown());
  mode.set(InputMode::pad);
  EXPECT_TRUE(ring->ringShown());
  outside->setFocus();
  EXPECT_FALSE(ring->ringShown());

  EXPECT_EQ(focusRingColor(buildTheme(Brightness::dark, true)), QColor::fromRgba(0xFFE9C46A));
  EXPECT_EQ(focusRingColor(buildTheme(Brightness::light, true)), QColor::fromRgba(0xFF264653));
}

}  // namespace
}  // namespace morvane
