// The camera's geometry and its limits: framing, clamping, zooming about a point, and the
// fits that must never divide by zero.
#include <gtest/gtest.h>

#include <cmath>

#include "hub/hub_camera.h"
#include "support/qt_printing.h"

namespace morvane {
namespace {

void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-6) {
  EXPECT_NEAR(actual.x(), expected.x(), tolerance) << actual << " vs " << expected;
  EXPECT_NEAR(actual.y(), expected.y(), tolerance) << actual << " vs " << expected;
}

TEST(HubCamera, WorldAndViewPointsMapBothWays) {
  const QSizeF view(800, 600);
  const QPointF centre(1000, 500);
  expectNear(HubCamera::worldToScreen({1100, 450}, centre, view, 2), {600, 200});
  expectNear(HubCamera::screenToWorld({600, 200}, centre, view, 2), {1100, 450});
  // The world point under q stays under q across the zoom change.
  const QPointF q(100, 500);
  const QPointF before = HubCamera::screenToWorld(q, centre, view, 0.5);
  const QPointF moved = HubCamera::zoomAbout(q, centre, view, 0.5, 1.7);
  expectNear(HubCamera::screenToWorld(q, moved, view, 1.7), before);
}

TEST(HubCamera, FitTakesTheTighterAxisAndIgnoresEmptyOnes) {
  struct Case {
    QSizeF size;
    QRectF rect;
    double fit;
  };
  const Case cases[] = {
      {{1000, 500}, {0, 0, 2000, 500}, 0.5},
      {{1000, 500}, {0, 0, 100, 1000}, 0.5},
      {{1000, 500}, {5, 5, 0, 250}, 2.0},  // no width: the height alone
      {{1000, 500}, {5, 5, 400, 0}, 2.5},  // no height: the width alone
      {{1000, 500}, {}, 0.0},              // nothing to fit
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(HubCamera::fit(c.size, c.rect), c.fit) << c.rect;
}

TEST(HubCamera, ClampKeepsWideBoundsFillingTheViewAndNarrowOnesWhole) {
  const QRectF bounds(0, 0, 1000, 4000);
  const QSizeF view(1280, 720);
  struct Case {
    QPointF centre;
    QPointF clamped;
  };
  // x: 1280 visible of 1000 wide, so the centre may float from 360 to 640; y: 720 visible of
  // 4000 high, so it stays from 360 to 3640.
  const Case cases[] = {
      {{500, 2000}, {500, 2000}},
      {{-900, -50}, {360, 360}},
      {{5000, 9000}, {640, 3640}},
      {{600, 3600}, {600, 3600}},
  };
  for (const Case& c : cases)
    expectNear(HubCamera::clamp(c.centre, view, bounds, 1.0), c.clamped);
}

TEST(HubCamera, SpriteBoundsStandOnTheBottomCentre) {
  const QRectF b = HubCamera::spriteBounds({200, 100}, {50, 20, 100, 60}, 400);
  EXPECT_EQ(b, QRectF(QPointF(-100, -160), QPointF(100, -40)));
  EXPECT_TRUE(HubCamera::spriteBounds({0, 0}, {0, 0, 10, 10}, 400).isEmpty());
}

TEST(HubCameraState, FirstFitFramesTheFocusALittleAboveTheMiddle) {
  const QRectF bounds(0, 0, 3200, 1800);
  const QRectF focus(1000, 600, 1600, 900);
  HubCameraState camera;
  EXPECT_DOUBLE_EQ(camera.minZoom(), 0.05);
  EXPECT_DOUBLE_EQ(camera.maxZoom(), 2.0);
  camera.setView({1280, 720});
  camera.refit(bounds, focus, false);

  const double minZoom = 0.95 * std::min(1280 / 3200.0, 720 / 1800.0);
  const double focusZoom = std::min(1248 / 1600.0, 632 / 900.0);
  EXPECT_DOUBLE_EQ(camera.minZoom(), minZoom);
  EXPECT_DOUBLE_EQ(camera.zoom(), focusZoom);
  EXPECT_DOUBLE_EQ(camera.maxZoom(), std::max(2.5 * focusZoom, 4 * minZoom));
  const double vw = 1280 / focusZoom;
  const double vh = 720 / focusZoom;
  // As near the bounds' middle as the focus allows, and 12 % of the spare height lower down.
  EXPECT_NEAR(camera.centre().x(), focus.right() - vw / 2, 1e-9);
  EXPECT_NEAR(camera.centre().y(), focus.center().y() + 0.12 * (vh - focus.height()), 1e-9);
  // The focus sits above the middle of the view.
  EXPECT_LT(camera.worldToScreen(focus.center()).y(), 360);
}

TEST(HubCameraState, ZoomRequestsAreClampedNeverRefused) {
  const QRectF bounds(0, 0, 3200, 1800);
  HubCameraState camera;
  camera.setView({1280, 720});
  camera.refit(bounds, {1000, 600, 1600, 900}, false);
  camera.zoomTo({640, 360}, 100, bounds);
  EXPECT_DOUBLE_EQ(camera.zoom(), camera.maxZoom());
  camera.zoomTo({640, 360}, 0.0001, bounds);
  EXPECT_DOUBLE_EQ(camera.zoom(), camera.minZoom());
  camera.zoomTo({640, 360}, std::nan(""), bounds);
  EXPECT_DOUBLE_EQ(camera.zoom(), camera.minZoom());
  EXPECT_TRUE(camera.userMoved());
}

TEST(HubCameraState, ZoomAboutAPointKeepsItsWorldPointUnlessClamped) {
  const QRectF bounds(-5000, -5000, 10000, 10000);
  HubCameraState camera;
  camera.setView({1000, 800});
  camera.refit(bounds, {0, 0, 1000, 800}, false);
  const QPointF q(200, 650);
  const QPointF under = camera.screenToWorld(q);
  camera.zoomTo(q, camera.zoom() * 1.6, bounds);
  expectNear(camera.screenToWorld(q), under, 1e-6);
}

TEST(HubCameraState, PanFollowsThePointerUntilAnEdgeTouchesTheView) {
  const QRectF bounds(0, 0, 1000, 4000);
  HubCameraState camera;
  camera.setView({1280, 720});
  camera.refit(bounds, {100, 100, 800, 3000}, false);
  const QPointF start = camera.centre();
  const double zoom = camera.zoom();
  camera.panBy({0, -100}, bounds);
  expectNear(camera.centre(), start + QPointF(0, 100 / zoom));
  // More is visible than the city is wide: it moves only until a side touches the view's edge.
  const double visible = 1280 / zoom;
  ASSERT_GT(visible, 1000);
  camera.panBy({-5000, 0}, bounds);
  EXPECT_DOUBLE_EQ(camera.centre().x(), visible / 2);
  EXPECT_DOUBLE_EQ(camera.worldToScreen({0, 0}).x(), 0);
  camera.panBy({10000, 0}, bounds);
  EXPECT_DOUBLE_EQ(camera.centre().x(), 1000 - visible / 2);
  EXPECT_DOUBLE_EQ(camera.worldToScreen({1000, 0}).x(), 1280);
}

TEST(HubCameraState, RefitKeepsThePlayersPositionButRecomputesTheLimits) {
  const QRectF bounds(0, 0, 3200, 1800);
  HubCameraState camera;
  camera.setView({1280, 720});
  camera.refit(bounds, {1000, 600, 800, 450}, false);
  camera.panBy({40, 30}, bounds);
  const QPointF centre = camera.centre();
  const double zoom = camera.zoom();
  camera.refit(bounds, {1000, 600, 1600, 900}, true);
  EXPECT_EQ(camera.centre(), centre);
  EXPECT_DOUBLE_EQ(camera.zoom(), std::clamp(zoom, camera.minZoom(), camera.maxZoom()));
  EXPECT_DOUBLE_EQ(camera.maxZoom(),
                   std::max(2.5 * std::min(1248 / 1600.0, 632 / 900.0), 4 * camera.minZoom()));
}

TEST(HubCameraState, TinyViewsAndEmptyShapesStayFinite) {
  const QRectF bounds(0, 0, 3200, 1800);
  {
    // 20 × 60: the inner size is 1 × 1, so the focus zoom is the bounds' limit.
    HubCameraState camera;
    camera.setView({20, 60});
    camera.refit(bounds, {1000, 600, 1600, 900}, false);
    EXPECT_DOUBLE_EQ(camera.zoom(), camera.minZoom());
  }
  {
    // Nothing to focus on: the bounds are framed instead of one point.
    HubCameraState camera;
    camera.setView({1280, 720});
    camera.refit(bounds, QRectF(), false);
    EXPECT_TRUE(std::isfinite(camera.zoom()));
    EXPECT_TRUE(std::isfinite(camera.maxZoom()));
    EXPECT_DOUBLE_EQ(camera.zoom(), camera.minZoom());
    expectNear(camera.centre(), {1600, 900 + 0.12 * (720 / camera.zoom() - 1800)});
  }
  {
    // Bounds without area leave the limits where they were.
    HubCameraState camera;
    camera.setView({1280, 720});
    camera.refit(QRectF(10, 10, 0, 0), QRectF(), false);
    EXPECT_DOUBLE_EQ(camera.minZoom(), 0.05);
    EXPECT_TRUE(std::isfinite(camera.zoom()));
    EXPECT_TRUE(std::isfinite(camera.centre().x()) && std::isfinite(camera.centre().y()));
  }
  {
    // A view without area leaves the camera untouched.
    HubCameraState camera;
    camera.setView({0, 300});
    camera.refit(bounds, {1000, 600, 1600, 900}, false);
    EXPECT_DOUBLE_EQ(camera.zoom(), 1.0);
    EXPECT_DOUBLE_EQ(camera.minZoom(), 0.05);
  }
}

}  // namespace
}  // namespace morvane
