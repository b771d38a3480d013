#include "widgets/controls_help.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app_localizations.h"
#include "context/app_context.h"
#include "input/intents.h"
#include "input/pad_glyph.h"
#include "input/spatial_focus.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "widgets/layouts.h"

namespace morvane {

namespace {

constexpr int kMaxTableWidth = 520;
constexpr int kCardPadding = 24;
constexpr int kWindowMargin = 24;
constexpr double kGlyphSize = 26;

// The help as a layer over the whole window: a scrim that takes every click, with the dialog's
// card in the middle. Focus moves stay inside it. Closing hides it: the window keeps it, built and
// laid out, for the next time it opens.
class ControlsHelpLayer : public ScrimLayer {
 public:
  ControlsHelpLayer(QWidget* host, AppContext& app, State<PadFamily>& family)
      : ScrimLayer(host, QColor(0, 0, 0, 138)), host_(host), app_(app), family_(family) {
    setObjectName(QStringLiteral("controlsHelp"));
    setProperty(kFocusScopeProperty, true);
    setAttribute(Qt::WA_NoMousePropagation);
    hide();
    host_->installEventFilter(this);
    // Opened over a dialog that must be answered (a decision), the help keeps the keys: else the
    // dialog would take the focus back, and the key that closes the help would answer it.
    if (OverlayHost* overlays = OverlayHost::of(host_)) overlays->keepAbove(this);
    IntentHandlers::of(this).on<DismissIntent>([this](const DismissIntent&) { close(); });
    watches_.push_back(app_.l10n().watch([this](const auto&) { rebuild(); }));
    watches_.push_back(app_.theme().watch([this](const auto&) { rebuild(); }));
    rebuild();
  }

  ~ControlsHelpLayer() override {
    if (host_) host_->removeEventFilter(this);
    if (isVisible()) promise_.finish();
  }

  QFuture<void> future() { return promise_.future(); }

  void open() {
    previousFocus_ = QApplication::focusWidget();
    closing_ = false;
    promise_ = QPromise<void>();
    promise_.start();
    while (prepare()) {
    }
    showOverWindow();
    raise();
    focusDone();
  }

  // Polishes the help, then lays its card out for the window's size, one step a call, while it
  // is hidden, so that opening it only shows it. Returns whether it did a step.
  bool prepare() {
    if (geometry() != host_->rect()) setGeometry(host_->rect());
    if (!polished_) {
      ensurePolished();
      polished_ = true;
      return true;
    }
    if (placedFor_ == size()) return false;
    placeCard();
    return true;
  }

  void focusDone() {
    if (done_) done_->setFocus(Qt::OtherFocusReason);
  }

  void close() {
    if (closing_ || !isVisible()) return;
    closing_ = true;
    // Let go of the focus first, so that hiding does not hand it to a control of Qt's choosing,
    // and give it back once the help is gone: a control beneath that takes it while the help
    // still covers it would not be painted anew as the help's picture goes (one in a decision
    // beneath kept the help's pixels).
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
      focus->clearFocus();
    hideOverWindow();
    if (previousFocus_ && previousFocus_->isVisible())
      previousFocus_->setFocus(Qt::OtherFocusReason);
    promise_.finish();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == host_ && event->type() == QEvent::Resize) setGeometry(host_->rect());
    return QWidget::eventFilter(watched, event);
  }

  void resizeEvent(QResizeEvent* event) override {
    ScrimLayer::resizeEvent(event);
    if (placedFor_ != size()) placeCard();
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (card_ && !card_->geometry().contains(event->position().toPoint())) close();
    event->accept();
  }

  // Reached when nothing inside took Escape (no app-wide filter installed).
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      close();
      return;
    }
    QWidget::keyPressEvent(event);
  }

  // Tab cycles through the dialog's own controls only.
  bool focusNextPrevChild(bool next) override {
    if (closing_) return QWidget::focusNextPrevChild(next);
    std::vector<QWidget*> chain;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
      if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
          w->isVisibleTo(this))
        chain.push_back(w);
    if (chain.empty()) return true;
    const auto current = std::find(chain.begin(), chain.end(), QApplication::focusWidget());
    std::ptrdiff_t index = current == chain.end() ? -1 : current - chain.begin();
    const auto size = static_cast<std::ptrdiff_t>(chain.size());
    index = next ? (index + 1) % size : (index <= 0 ? size - 1 : index - 1);
    chain[static_cast<std::size_t>(index)]->setFocus(next ? Qt::TabFocusReason
                                                          : Qt::BacktabFocusReason);
    return true;
  }

 private:
  void rebuild() {
    const bool hadFocus = done_ && done_->hasFocus();
    delete card_;
    polished_ = false;
    placedFor_ = QSize();
    const auto theme = themeOrDefault(app_.theme().get());
    const AppLocalizations& texts = app_.texts();

    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("controlsHelp.card"));
    card_->setProperty("role", "dialog");
    card_->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(card_);
    const int pad = theme->px(kCardPadding);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(theme->px(16));

    title_ = new QLabel(qs(texts.controlsTitle()));
    title_->setObjectName(QStringLiteral("controlsHelp.title"));
    // The game menu's title face, so the menu and the help it opens read as one family.
    title_->setFont(theme->font(TextStyle::titleLarge, 800));
    title_->setWordWrap(true);
    column->addWidget(title_);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("controlsHelp.scroll"));
    // The table is sized here, for the width it gets, so its wrapped rows are never clipped.
    scroll_->setWidgetResizable(false);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_ = buildTable(*theme, texts);
    scroll_->setWidget(table_);
    column->addWidget(scroll_, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    done_ = new QPushButton(qs(texts.done()));
    done_->setObjectName(QStringLiteral("controlsHelp.done"));
    done_->setProperty("variant", "filled");
    done_->setFont(theme->font(TextStyle::labelLarge));
    connect(done_, &QPushButton::clicked, this, [this] { close(); });
    actions->addWidget(done_);
    column->addLayout(actions);

    card_->show();
    // A hidden help is laid out when it is prepared or opened.
    if (isVisible()) placeCard();
    if (hadFocus) focusDone();
  }

  QWidget* buildTable(const Theme& theme, const AppLocalizations& texts) {
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("controlsHelp.table"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(theme.px(16));
    grid->setVerticalSpacing(theme.px(10));
    grid->setColumnStretch(0, 1);

    QPalette muted = palette();
    muted.setColor(QPalette::WindowText, theme.onSurfaceVariant);
    const auto header = [&](const std::string& text, const char* key, int col) {
      auto* label = new QLabel(qs(text));
      label->setObjectName(QLatin1String(key));
      label->setFont(theme.font(TextStyle::labelMedium, 700));
      label->setPalette(muted);
      grid->addWidget(label, 0, col);
    };
    header(texts.controlsKeyboard(), "controlsHelp.keyboard", 1);
    header(texts.controlsController(), "controlsHelp.controller", 2);

    int row = 1;
    for (const ControlsHelpRow& entry : controlsHelpRows()) {
      const QString key = QStringLiteral("controlsHelp.row%1").arg(row);
      auto* label = new QLabel(qs((texts.*entry.label)()));
      label->setObjectName(key + QStringLiteral(".label"));
      label->setFont(theme.font(TextStyle::bodyMedium));
      label->setWordWrap(true);
      grid->addWidget(label, row, 0, Qt::AlignVCenter);

      auto* keys = new QWidget;
      keys->setObjectName(key + QStringLiteral(".keys"));
      auto* keyWrap = new FlowLayout(keys, theme.px(4));
      if (entry.keys.empty()) {
        auto* none = new QLabel(QStringLiteral("\u2013"));
        none->setFont(theme.font(TextStyle::bodyMedium));
        keyWrap->addWidget(none);
      }
      for (const QString& cap : entry.keys)
        keyWrap->addWidget(new KeyCap(cap, app_.theme()));
      grid->addWidget(keys, row, 1, Qt::AlignVCenter);

      auto* glyphs = new QWidget;
      glyphs->setObjectName(key + QStringLiteral(".pad"));
      auto* glyphWrap = new FlowLayout(glyphs, theme.px(4));
      for (PadButton button : entry.buttons)
        glyphWrap->addWidget(new PadGlyph(button, kGlyphSize, family_, app_.theme()));
      grid->addWidget(glyphs, row, 2, Qt::AlignVCenter);
      ++row;
    }
    return table;
  }

  void placeCard() {
    if (!card_) return;
    const auto theme = themeOrDefault(app_.theme().get());
    const int margin = theme->px(kWindowMargin);
    const QRect available = rect().adjusted(margin, margin, -margin, -margin);
    const int pad = theme->px(kCardPadding);
    const int inner = std::min(theme->px(kMaxTableWidth), std::max(0, available.width() - 2 * pad));
    const int spacing = card_->layout()->spacing();
    const int rest =
        2 * pad + title_->heightForWidth(inner) + done_->sizeHint().height() + 2 * spacing;
    int tableWidth = inner;
    int tableHeight = table_->heightForWidth(tableWidth);
    if (rest + tableHeight > available.height()) {
      // It scrolls: the scroll bar takes its share of the width.
      QScrollBar* bar = scroll_->verticalScrollBar();
      bar->ensurePolished();
      tableWidth = std::max(0, inner - bar->sizeHint().width());
      tableHeight = table_->heightForWidth(tableWidth);
    }
    table_->resize(std::max(tableWidth, table_->minimumSizeHint().width()), tableHeight);
    const int width = std::min(inner + 2 * pad, available.width());
    const int height = std::min(rest + tableHeight, available.height());
    card_->setGeometry(QRect(available.left() + (available.width() - width) / 2,
                             available.top() + (available.height() - height) / 2, width, height));
    // Laid out now, not when it shows.
    if (QLayout* layout = card_->layout()) layout->activate();
    placedFor_ = size();
  }

  QPointer<QWidget> host_;
  AppContext& app_;
  State<PadFamily>& family_;
  QPointer<QWidget> previousFocus_;
  QPromise<void> promise_;
  bool closing_ = false;
  bool polished_ = false;
  QSize placedFor_;
  QFrame* card_ = nullptr;
  QLabel* title_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* table_ = nullptr;
  QPushButton* done_ = nullptr;
  std::vector<Subscription> watches_;
};

ControlsHelpLayer* layerOf(QWidget* host) {
  for (QObject* child : host->children())
    if (auto* layer = dynamic_cast<ControlsHelpLayer*>(child)) return layer;
  return nullptr;
}

}  // namespace

const std::vector<ControlsHelpRow>& controlsHelpRows() {
  using L = AppLocalizations;
  using B = PadButton;
  static const std::vector<ControlsHelpRow> rows{
      {&L::controlsMove,
       {QStringLiteral("\u2191 \u2193 \u2190 \u2192"), QStringLiteral("Tab")},
       {B::dpadUp, B::leftStick}},
      {&L::controlsSelect, {QStringLiteral("Enter"), QStringLiteral("Space")}, {B::a}},
      {&L::back, {QStringLiteral("Esc")}, {B::b}},
      {&L::endMonth, {QStringLiteral("N")}, {B::y}},
      {&L::goalsTitle, {QStringLiteral("G")}, {B::x}},
      {&L::controlsBuildings,
       {QStringLiteral("1\u20136"), QStringLiteral("[ ]")},
       {B::leftBumper, B::rightBumper}},
      {&L::controlsZoom, {QStringLiteral("+ \u2212")}, {B::leftTrigger, B::rightTrigger}},
      {&L::controlsPan, {}, {B::rightStick}},
      {&L::controlsMenu, {}, {B::start}},
      {&L::controlsHelp, {QStringLiteral("?")}, {B::back}},
  };
  return rows;
}

QFuture<void> showControlsHelp(QWidget* context, AppContext& app, State<PadFamily>& family) {
  QWidget* host = context ? context->window() : nullptr;
  if (!host) {
    QPromise<void> none;
    none.start();
    none.finish();
    return none.future();
  }
  ControlsHelpLayer* layer = layerOf(host);
  if (layer && layer->isVisible()) {
    layer->raise();
    layer->focusDone();
    return layer->future();
  }
  if (!layer) layer = new ControlsHelpLayer(host, app, family);
  layer->open();
  return layer->future();
}

bool prepareControlsHelp(QWidget* context, AppContext& app, State<PadFamily>& family) {
  QWidget* host = context ? context->window() : nullptr;
  if (!host) return false;
  ControlsHelpLayer* layer = layerOf(host);
  if (!layer) {
    new ControlsHelpLayer(host, app, family);
    return true;
  }
  return !layer->isVisible() && layer->prepare();
}

void installControlsHelpAction(QWidget* root, AppContext& app, State<PadFamily>& family) {
  IntentHandlers::of(root).on<ControlsHelpIntent>(
      [root, &app, &family](const ControlsHelpIntent&, QWidget* origin) {
        showControlsHelp(origin ? origin : root, app, family);
      });
}

}  // namespace morvane
