// The app's tests need a QApplication for widgets, fonts and the event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QPalette>

namespace {

// Puts back what a test may leave set on the whole application (a theme applied, a language's
// direction), so that each test meets the application as a test run alone does, whatever ran
// before it in its process.
class AppWideState : public ::testing::EmptyTestEventListener {
 public:
  explicit AppWideState(QApplication& app)
      : app_(app),
        palette_(QApplication::palette()),
        font_(QApplication::font()),
        styleSheet_(app.styleSheet()),
        direction_(QApplication::layoutDirection()),
        locale_(QLocale()) {}

  void OnTestEnd(const ::testing::TestInfo&) override {
    if (app_.styleSheet() != styleSheet_) app_.setStyleSheet(styleSheet_);
    if (QApplication::palette() != palette_) QApplication::setPalette(palette_);
    if (QApplication::font() != font_) QApplication::setFont(font_);
    if (QApplication::layoutDirection() != direction_) QApplication::setLayoutDirection(direction_);
    if (QLocale() != locale_) QLocale::setDefault(locale_);
  }

 private:
  QApplication& app_;
  QPalette palette_;
  QFont font_;
  QString styleSheet_;
  Qt::LayoutDirection direction_;
  QLocale locale_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new AppWideState(app));
  return RUN_ALL_TESTS();
}
