#include "input/spatial_focus.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "input/input_test_support.h"

namespace morvane {
namespace {

using testing_support::showActive;

TEST(SpatialFocus, PicksTheNearestCandidateInTheDirectionPreferringThoseInLine) {
  const QRectF from(100, 100, 50, 20);
  struct Case {
    const char* name;
    std::vector<QRectF> candidates;
    FocusDirection direction;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"nothing beyond", {QRectF(0, 100, 50, 20)}, FocusDirection::right, std::nullopt},
      {"straight right",
       {QRectF(0, 100, 50, 20), QRectF(200, 100, 50, 20)},
       FocusDirection::right,
       1},
      {"left mirrors right",
       {QRectF(0, 100, 50, 20), QRectF(200, 100, 50, 20)},
       FocusDirection::left,
       0},
      // A far button in line beats a near one off to the side.
      {"in line first",
       {QRectF(160, 200, 50, 20), QRectF(400, 105, 50, 20)},
       FocusDirection::right,
       1},
      // Up and down, one in line gives way to one beside it that lies wholly nearer: a settings
      // row's control just below, against a long slider further down.
      {"a wholly nearer one beside beats one in line further down",
       {QRectF(0, 300, 140, 10), QRectF(170, 130, 60, 20)},
       FocusDirection::down,
       1},
      {"in line down wins while the one beside is not wholly nearer",
       {QRectF(100, 150, 50, 20), QRectF(170, 135, 60, 40)},
       FocusDirection::down,
       0},
      {"nearest of two in line",
       {QRectF(100, 300, 50, 20), QRectF(100, 150, 50, 20)},
       FocusDirection::down,
       1},
      {"up", {QRectF(100, 150, 50, 20), QRectF(110, 40, 30, 20)}, FocusDirection::up, 1},
      // Overlapping along the direction, but reaching past: still beyond.
      {"overlapping wide row below", {QRectF(90, 110, 200, 30)}, FocusDirection::down, 0},
      {"containing rect is not beyond",
       {QRectF(50, 50, 300, 300)},
       FocusDirection::down,
       std::nullopt},
      {"off-line: smaller offset wins",
       {QRectF(300, 300, 50, 20), QRectF(200, 160, 50, 20)},
       FocusDirection::right,
       1},
      // Off the line, only what lies wholly past from's edge: a button beside it that starts a
      // little higher is no step up; sideways, only what lies more that way than up or down.
      {"beside and a little higher is not up",
       {QRectF(-300, 85, 60, 30)},
       FocusDirection::up,
       std::nullopt},
      {"far up to the side is not left",
       {QRectF(50, 0, 30, 30)},
       FocusDirection::left,
       std::nullopt},
      {"a slant is left", {QRectF(20, 60, 30, 30)}, FocusDirection::left, 0},
      {"tie goes to the earlier",
       {QRectF(200, 100, 50, 20), QRectF(200, 100, 50, 20)},
       FocusDirection::right,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pickInDirection(from, c.candidates, c.direction), c.expected);
  }
}

TEST(SpatialFocus, MovesWithinTheScopeAndSkipsWhatCannotTakeTheFocus) {
  QWidget window;
  auto* grid = new QGridLayout(&window);
  QPushButton* cells[2][3];
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      cells[r][c] = new QPushButton(QStringLiteral("%1%2").arg(r).arg(c));
      grid->addWidget(cells[r][c], r, c);
    }
  cells[0][1]->setEnabled(false);
  cells[1][1]->setFocusPolicy(Qt::NoFocus);  // like the city view
  cells[1][2]->hide();
  window.resize(300, 100);
  ASSERT_TRUE(showActive(window));

  EXPECT_EQ(nextFocusInDirection(cells[0][0], FocusDirection::right), cells[0][2]);
  EXPECT_EQ(nextFocusInDirection(cells[0][0], FocusDirection::down), cells[1][0]);
  EXPECT_EQ(nextFocusInDirection(cells[1][0], FocusDirection::right), cells[0][2])
      << "the row below has nothing focusable to the right";
  EXPECT_EQ(nextFocusInDirection(cells[0][2], FocusDirection::right), nullptr);

  // A layer marked as a scope keeps moves inside it.
  auto* layer = new QWidget(&window);
  layer->setProperty(kFocusScopeProperty, true);
  layer->setGeometry(0, 0, 300, 100);
  auto* a = new QPushButton(QStringLiteral("a"), layer);
  auto* b = new QPushButton(QStringLiteral("b"), layer);
  a->setGeometry(10, 10, 60, 20);
  b->setGeometry(10, 60, 60, 20);
  layer->show();
  EXPECT_EQ(focusScopeOf(a), layer);
  EXPECT_EQ(nextFocusInDirection(a, FocusDirection::right), nullptr);
  EXPECT_EQ(nextFocusInDirection(a, FocusDirection::down), b);
  EXPECT_NE(nextFocusInDirection(cells[0][0], FocusDirection::right), a)
      << "nor do the page's moves enter the layer";
  a->setFocus();
  EXPECT_TRUE(moveFocusInDirection(a, FocusDirection::down));
  EXPECT_EQ(QApplication::focusWidget(), b);
  EXPECT_FALSE(moveFocusInDirection(b, FocusDirection::down));
}

TEST(SpatialFocus, TextFieldsAndTheirKinKeepTheirKeys) {
  QLineEdit field;
  QLineEdit readOnly;
  readOnly.setReadOnly(true);
  QPushButton button;
  EXPECT_TRUE(isEditableText(&field));
  EXPECT_FALSE(isEditableText(&readOnly));
  EXPECT_FALSE(isEditableText(&button));
  EXPECT_TRUE(keepsArrowKeys(&field));
  EXPECT_FALSE(keepsArrowKeys(&button));
}

}  // namespace
}  // namespace morvane
