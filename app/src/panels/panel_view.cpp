/*
 * Puts a panel on screen as a header row above a body that is picked by the panel's enum value.
 * The preprocessor decides which panel classes can be built, and panelBody() falls back to a plain
 * centred title for the others. PanelView reads theme and texts once in its constructor and
 * watches neither, so whoever shows it has to make a new one to restyle the header.
 */
#include "panels/panel_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app_localizations.h"
#include "state/app_context.h"
#include "texts/qs.h"
#include "ui/theme.h"
#include "widgets/icons.h"
#include "widgets/lesson_card.h"

#if __has_include("panels/bank_panel.h") && __has_include("panels/bank_panel.cpp")
#include "panels/bank_panel.h"
// Both the header and the source must exist: with the header alone this file would compile, but
// the panel's constructor would be missing at link time. The same test guards each panel below.
#define MORVANE_HAS_BANK_PANEL 1
#endif
#if __has_include("panels/market_panel.h") && __has_include("panels/market_panel.cpp")
#include "panels/market_panel.h"
#define MORVANE_HAS_MARKET_PANEL 1
#endif
#if __has_include("panels/news_panel.h") && __has_include("panels/news_panel.cpp")
#include "panels/news_panel.h"
#define MORVANE_HAS_NEWS_PANEL 1
#endif
#if __has_include("panels/realty_panel.h") && __has_include("panels/realty_panel.cpp")
#include "panels/realty_panel.h"
#define MORVANE_HAS_REALTY_PANEL 1
#endif
#if __has_include("panels/report_panel.h") && __has_include("panels/report_panel.cpp")
#include "panels/report_panel.h"
#define MORVANE_HAS_REPORT_PANEL 1
#endif
#if __has_include("panels/work_panel.h") && __has_include("panels/work_panel.cpp")
#include "panels/work_panel.h"
#define MORVANE_HAS_WORK_PANEL 1
#endif

namespace morvane {

namespace {

// Stands in for a body that is not part of the build yet.
QWidget* neutralBody(AppContext& context, Panel panel) {
  const Theme& theme = *context.theme().get();
  auto* label = new QLabel(panelTitle(panel, context.texts()));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setFont(theme.font(TextStyle::bodyMedium));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, theme.onSurfaceVariant);
  label->setPalette(palette);
  return label;
}

}  // namespace

QWidget* panelBody(AppContext& context, Panel panel) {
  // A case either returns its panel or breaks to the neutral body after the switch, so the result
  // is never null. The widgets have no parent yet; the layout of the caller takes them over.
  switch (panel) {
    case Panel::bank:
#ifdef MORVANE_HAS_BANK_PANEL
      return new BankPanel(context);
#else
      break;
#endif
    case Panel::market:
#ifdef MORVANE_HAS_MARKET_PANEL
      return new MarketPanel(context);
#else
      break;
#endif
    case Panel::news:
#ifdef MORVANE_HAS_NEWS_PANEL
      return new NewsPanel(context);
#else
      break;
#endif
    case Panel::realty:
#ifdef MORVANE_HAS_REALTY_PANEL
      return new RealtyPanel(context);
#else
      break;
#endif
    // The home and work bodies sit behind a LessonGate in either build, so the gate wraps the
    // neutral body too.
    case Panel::home:
#ifdef MORVANE_HAS_REPORT_PANEL
      return new LessonGate(context, {"insurance"}, new ReportPanel(context, false));
#else
      return new LessonGate(context, {"insurance"}, neutralBody(context, panel));
#endif
    case Panel::work:
#ifdef MORVANE_HAS_WORK_PANEL
      return new LessonGate(context, {"education"}, new WorkPanel(context));
#else
      return new LessonGate(context, {"education"}, neutralBody(context, panel));
#endif
  }
  return neutralBody(context, panel);
}

PanelView::PanelView(AppContext& context, Panel panel, std::function<void()> onClose,
                     QWidget* parent)
    : QWidget(parent), panel_(panel) {
  const Theme& theme = *context.theme().get();
  const AppLocalizations& texts = context.texts();
  setObjectName(QStringLiteral("panelView"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget;
  header->setObjectName(QStringLiteral("panel.header"));
  auto* row = new QHBoxLayout(header);
  // The inset is larger at the start, where the icon leads the title.
  row->setContentsMargins(theme.px(20), theme.px(4), theme.px(8), theme.px(4));
  row->setSpacing(0);
  auto* icon = new QLabel;
  const int side = theme.px(24);
  // Drawn at the device pixel ratio so that the icon stays sharp on dense screens.
  icon->setPixmap(
      paintedIcon(panelIcon(panel), theme.primary).pixmap(QSize(side, side), devicePixelRatioF()));
  row->addWidget(icon);
  row->addSpacing(theme.px(10));
  title_ = new QLabel(panelTitle(panel, texts));
  title_->setObjectName(QStringLiteral("panel.title"));
  title_->setFont(theme.font(TextStyle::titleLarge, 800));
  title_->setMinimumHeight(theme.px(40));
  row->addWidget(title_, 1);
  // An empty std::function tests false, and calling one would throw, so a view without a handler
  // gets no button at all.
  if (onClose) {
    close_ = new QToolButton;
    close_->setObjectName(QStringLiteral("panel.close"));
    close_->setIcon(paintedIcon(IconKind::close, theme.onSurfaceVariant));
    close_->setIconSize(QSize(side, side));
    close_->setToolTip(qs(texts.close()));
    close_->setAccessibleName(close_->toolTip());
    close_->setCursor(Qt::PointingHandCursor);
    // The handler is moved into the connection, so onClose must not be used after this point. With
    // the view as context, the connection ends when the view is destroyed.
    connect(close_, &QToolButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
    row->addWidget(close_);
  }
  column->addWidget(header);

  body_ = panelBody(context, panel);
  // A body that has named itself keeps its name, and the others get a common one to be found by.
  body_->setObjectName(body_->objectName().isEmpty() ? QStringLiteral("panel.body")
                                                     : body_->objectName());
  column->addWidget(body_, 1);
}

}  // namespace morvane
