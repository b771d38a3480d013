/*
 * Walks the player through a fixed list of tutorial steps and keeps a registry of on-screen
 * controls by id. The notifier's position is an index into that list, empty while no tutorial
 * runs: maybeStart sets it to 0, next or a matching command moves it on, and finish or cancel
 * empties it. Here finish alone records the tutorial as done, so a cancelled one can start again.
 */
#include "tutorial/tutorial_state.h"

#include <cmath>

#include "app_localizations.h"
#include "state/progress_notifier.h"

namespace morvane {

namespace {

TutorialStep buttonStep(std::string id, std::optional<std::string> target = std::nullopt) {
  return TutorialStep{std::move(id), std::move(target), std::nullopt, std::nullopt, std::nullopt};
}

}  // namespace

Money roundSuggestion(Money amount, const MoneyFormat& money) {
  const double shown = money.toDisplay(amount);
  if (!std::isfinite(shown) || shown < 10) return amount;
  // Up to half the shown figure's leading power of ten: 368 to 400, 316 to 350, 33,200 to
  // 35,000. Never down: saving less than the lesson's amount can cost the level a star.
  const double step = std::pow(10.0, std::floor(std::log10(shown))) / 2;
  // For 368 the step is 100 / 2 = 50, and 7.36 steps round up to 8, giving 400. The small
  // subtraction keeps an already round figure in place when the division lands a hair above a
  // whole number.
  return money.fromDisplay(std::ceil(shown / step - 1e-9) * step);
}

const std::array<TutorialStep, 9>& tutorialSteps() {
  static const std::array<TutorialStep, 9> steps{
      buttonStep("welcome"),
      buttonStep("cash", "hud.cash"),
      buttonStep("goals", "hud.goals"),
      TutorialStep{"bank", "bar.bank", "bank.deposits", std::nullopt, std::nullopt},
      TutorialStep{"deposits", "bank.deposits", "bank.openRd", std::nullopt, std::nullopt},
      TutorialStep{"openRd", "bank.openRd", std::nullopt, std::nullopt, CommandKind::openRd},
      TutorialStep{"endMonth", "endMonth", std::nullopt, std::nullopt, CommandKind::endTurn},
      TutorialStep{"report", "report.done", std::nullopt, "report.done", std::nullopt},
      buttonStep("finish"),
  };
  return steps;
}

std::string tutorialText(const AppLocalizations& texts, std::string_view stepId,
                         const MoneyFormat& money, const Terms& terms) {
  if (stepId == "welcome") return texts.tutorialWelcome();
  if (stepId == "cash") return texts.tutorialCash();
  if (stepId == "goals") return texts.tutorialGoals();
  if (stepId == "bank") return texts.tutorialBank();
  if (stepId == "deposits") return texts.tutorialDeposits();
  // Filled as content texts are, so the name keeps its capital only where it opens a sentence.
  if (stepId == "openRd")
    return terms.fill(texts.tutorialOpenRd(
        "{rd}",
        money.format(roundSuggestion(kTutorialRdInstallment, money), /*showDecimals=*/false)));
  if (stepId == "endMonth") return texts.tutorialEndMonth();
  if (stepId == "report") return texts.tutorialReport();
  // "finish" and any id not matched above end here.
  return texts.tutorialFinish();
}

// ---- TutorialNotifier

TutorialNotifier::TutorialNotifier(ProgressNotifier& progress, std::shared_ptr<Clock> clock)
    : progress_(progress), clock_(std::move(clock)) {}

TutorialNotifier::~TutorialNotifier() = default;

const TutorialStep* TutorialNotifier::step() const {
  const std::optional<int> current = index();
  // The list is static, so the pointer stays valid after the tutorial moves on.
  return current ? &tutorialSteps()[static_cast<std::size_t>(*current)] : nullptr;
}

void TutorialNotifier::maybeStart(std::string_view levelId, std::int64_t month) {
  if (levelId != kTutorialLevel || month != 1 || progress_.value().tutorialDone) return;
  // A screen that opens while the last one's cancel is still on its way starts afresh.
  if (index() && !cancelPending_) return;
  // Clearing the flag turns a cancel still queued into a no-op, so it cannot end the run started
  // here.
  cancelPending_ = false;
  set(0);
}

void TutorialNotifier::next() {
  const std::optional<int> current = index();
  if (!current) return;
  // With nine steps, index 8 is the last, and going on from it finishes the tutorial.
  if (*current + 1 >= static_cast<int>(tutorialSteps().size())) {
    finish();
    return;
  }
  set(*current + 1);
}

void TutorialNotifier::finish() {
  cancelPending_ = false;
  set(std::nullopt);
  progress_.setTutorialDone(true);
}

void TutorialNotifier::cancel() {
  if (!index()) return;
  cancelPending_ = true;
  // The timer is kept, not dropped, when it fires: it may not be destroyed from its own call.
  pendingCancel_ = clock_->singleShot(0, this, [this] {
    // A restart or a finish since the request has cleared the flag, and the state is then left
    // alone.
    if (!cancelPending_) return;
    cancelPending_ = false;
    set(std::nullopt);
  });
}

void TutorialNotifier::onCommand(const Command& command) {
  if (const TutorialStep* current = step(); current && current->advancesOn(command)) next();
}

void TutorialNotifier::set(std::optional<int> index) {
  if (index != state_.get()) state_.set(index);
}

// ---- targets

TutorialTargets::Token TutorialTargets::add(const std::string& id, QWidget* control) {
  // Each registration gets its own token, so two controls can share an id and be removed in either
  // order without taking the other's entry.
  const Token token = nextToken_++;
  std::vector<Entry>& entries = entries_[id];
  // Controls gone without their owner telling (never expected) leave no trace behind.
  std::erase_if(entries, [](const Entry& e) { return !e.control; });
  entries.push_back(Entry{token, control});
  return token;
}

void TutorialTargets::remove(const std::string& id, Token token) {
  const auto it = entries_.find(id);
  if (it == entries_.end()) return;
  std::erase_if(it->second, [token](const Entry& e) { return e.token == token; });
  if (it->second.empty()) entries_.erase(it);
}

// Searches from the latest registration back and returns the first visible control. If none is
// visible, the latest one that still exists is returned, so callers must check visibility
// themselves.
QWidget* TutorialTargets::controlOf(const std::string& id) const {
  const auto it = entries_.find(id);
  if (it == entries_.end()) return nullptr;
  QWidget* newest = nullptr;
  for (auto e = it->second.rbegin(); e != it->second.rend(); ++e) {
    if (!e->control) continue;
    if (e->control->isVisible()) return e->control.data();
    if (!newest) newest = e->control.data();
  }
  return newest;
}

std::optional<QRect> TutorialTargets::rectOf(const std::string& id) const {
  const QWidget* control = controlOf(id);
  if (!control || !control->isVisible() || control->size().isEmpty()) return std::nullopt;
  // The rectangle is in global screen coordinates, not relative to the control's window.
  return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
}

// Being a child of the control, this object dies with it and so ends the registration. The token
// is obtained with id_, which must therefore be declared before token_ in the class.
TutorialTarget::TutorialTarget(std::shared_ptr<TutorialTargets> registry, std::string id,
                               QWidget* control)
    : QObject(control),
      registry_(registry),
      id_(std::move(id)),
      token_(registry->add(id_, control)) {}

TutorialTarget::~TutorialTarget() {
  // The registry is held weakly and may already be gone, in which case there is nothing to remove.
  if (const auto registry = registry_.lock()) registry->remove(id_, token_);
}

}  // namespace morvane
