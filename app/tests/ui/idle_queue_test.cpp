#include "ui/idle_queue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <string>

#include "support/fake_clock.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"

namespace morvane {
namespace {

using testing_support::FakeClock;
using Kind = IdleQueue::Kind;

// A window with its overlay layer and queue, whose kinds of work write down each piece they do.
struct QueuedWindow {
  QueuedWindow() : host(&root, clock), queue(IdleQueue::of(&root, clock)) {
    auto* layout = new QVBoxLayout(&root);
    field = new QLineEdit;
    layout->addWidget(field);
    root.resize(400, 300);
    root.show();
    testing_support::waitUntil([&] { return root.isVisible(); }, 500);
    // The window's own picture memory stands aside, as made ready, before the test's kinds go.
    queue.define(Kind::overWindow, &root, [] { return false; });
    pass(IdleQueue::kRestMs + IdleQueue::kStepMs);
  }

  // A kind whose work takes `pieces` steps, each written down with the kind's name.
  void work(Kind kind, char name, int pieces) {
    auto left = std::make_shared<int>(pieces);
    queue.define(kind, &root, [this, name, left] {
      done += name;
      return --*left > 0;
    });
    queue.wake(kind);
  }
  // Lets time pass in frames, the events of each frame handled.
  void pass(int ms) {
    for (int passed = 0; passed < ms; passed += 4) {
      clock.advance(4);
      QCoreApplication::processEvents();
    }
  }
  void input() { QTest::keyClick(field, Qt::Key_A); }

  FakeClock clock;
  QWidget root;
  OverlayHost host;
  IdleQueue& queue;
  QLineEdit* field = nullptr;
  std::string done;
};

TEST(IdleQueue, KindsGoInTheirOrderAPieceAFrameAndOnlyOnceThePlayerRests) {
  QueuedWindow w;
  w.pass(IdleQueue::kRestMs);
  w.input();
  w.work(Kind::city, 'c', 2);
  w.work(Kind::forms, 'f', 2);
  w.work(Kind::keepUp, 'k', 2);
  // Keeping up goes a frame after the change, without waiting for the rest; the others wait.
  w.pass(IdleQueue::kStepMs);
  EXPECT_EQ(w.done, "k");
  // But not in the frame of an input: that frame is the player's.
  w.pass(8);
  w.input();
  w.pass(12);
  EXPECT_EQ(w.done, "k") << "kept up under the input's own frame";
  w.pass(IdleQueue::kStepMs);
  EXPECT_EQ(w.done, "kk");
  w.pass(IdleQueue::kRestMs - 3 * IdleQueue::kStepMs);
  EXPECT_EQ(w.done, "kk") << "work at rest went under a player still at it";
  // An input meanwhile puts the rest off again.
  w.input();
  w.pass(IdleQueue::kRestMs - IdleQueue::kStepMs);
  EXPECT_EQ(w.done, "kk");
  w.pass(IdleQueue::kStepMs + 4);
  EXPECT_EQ(w.done, "kkf");
  w.pass(10 * IdleQueue::kStepMs);
  EXPECT_EQ(w.done, "kkffcc") << "a piece a step, the kinds in their order";
  EXPECT_FALSE(w.queue.pending(Kind::forms));
  EXPECT_FALSE(w.queue.pending(Kind::city));

  // A kind woken while a later one still has work goes first.
  w.done.clear();
  w.work(Kind::city, 'c', 3);
  w.pass(IdleQueue::kStepMs);
  EXPECT_EQ(w.done, "c");
  w.work(Kind::help, 'h', 1);
  w.pass(10 * IdleQueue::kStepMs);
  EXPECT_EQ(w.done, "chcc");
}

TEST(IdleQueue, NothingGoesWhileADialogIsOpenOrTheWindowIsHidden) {
  struct Case {
    const char* name;
    std::function<void(QueuedWindow&)> cover;
    std::function<void(QueuedWindow&)> uncover;
  };
  QPointer<Overlay> dialog;
  const Case cases[] = {
      {"a dialog",
       [&](QueuedWindow& w) { dialog = w.host.openDialog(new QLabel(QStringLiteral("-"))); },
       [&](QueuedWindow&) { dialog->close(); }},
      {"the window hidden", [](QueuedWindow& w) { w.root.hide(); },
       [](QueuedWindow& w) { w.root.show(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QueuedWindow w;
    c.cover(w);
    QCoreApplication::processEvents();
    w.work(Kind::keepUp, 'k', 1);
    w.work(Kind::forms, 'f', 1);
    w.pass(3 * IdleQueue::kRestMs);
    EXPECT_EQ(w.done, "");
    c.uncover(w);
    QCoreApplication::processEvents();
    w.pass(3 * IdleQueue::kRestMs);
    EXPECT_EQ(w.done, "kf") << "uncovered, the queue goes on by itself";
  }
}

TEST(IdleQueue, WhatIsDiscardedGoesAPieceAStepAtRestAndAWorkWhoseOwnerWentIsDropped) {
  QueuedWindow w;
  QPointer<QLabel> first = new QLabel(&w.root);
  QPointer<QLabel> second = new QLabel(&w.root);
  first->show();
  w.queue.discard(first);
  w.queue.discard(second);
  EXPECT_TRUE(first && second);
  EXPECT_FALSE(first->isVisible());
  w.pass(IdleQueue::kStepMs);
  EXPECT_NE(first.isNull(), second.isNull()) << "one at a time";
  w.pass(2 * IdleQueue::kStepMs);
  EXPECT_TRUE(!first && !second);

  auto* owner = new QObject;
  int steps = 0;
  w.queue.define(Kind::panels, owner, [&steps] {
    ++steps;
    return true;
  });
  w.queue.wake(Kind::panels);
  w.pass(IdleQueue::kRestMs + 2 * IdleQueue::kStepMs);
  EXPECT_GT(steps, 0);
  delete owner;
  const int before = steps;
  w.pass(4 * IdleQueue::kStepMs);
  EXPECT_EQ(steps, before);
  EXPECT_FALSE(w.queue.pending(Kind::panels));
}

// Before a new look, each kind lets go of what it made and everything discarded is deleted at
// once, not a piece a step; one shown again meanwhile stays, as does a kind whose owner went.
TEST(IdleQueue, ANewLookDropsWhatWasMadeAtOnce) {
  QueuedWindow w;
  QPointer<QLabel> made = new QLabel(&w.root);
  QPointer<QLabel> waiting = new QLabel(&w.root);
  QPointer<QLabel> takenBack = new QLabel(&w.root);
  QPointer<QLabel> ofGoneOwner = new QLabel(&w.root);
  w.queue.discard(waiting);
  w.queue.discard(takenBack);
  takenBack->show();
  w.queue.define(
      Kind::forms, &w.root, [] { return false; }, [&] { w.queue.discard(made); });
  {
    QObject owner;
    w.queue.define(
        Kind::panels, &owner, [] { return false; }, [&] { delete ofGoneOwner; });
  }
  w.queue.dropMade();
  EXPECT_FALSE(made) << "the kind's own";
  EXPECT_FALSE(waiting) << "waiting to be discarded";
  EXPECT_TRUE(takenBack);
  EXPECT_TRUE(ofGoneOwner);
  w.pass(IdleQueue::kRestMs + 4 * IdleQueue::kStepMs);
  EXPECT_TRUE(takenBack) << "shown again, it is no longer discarded";
}

}  // namespace
}  // namespace morvane
