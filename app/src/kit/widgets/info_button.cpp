/*
 * Looks a glossary entry up in the catalog once, at construction, and either turns it into an icon
 * button whose click shows the resolved texts, or collapses the button to nothing.
 */
#include "widgets/info_button.h"

#include <algorithm>

#include "content/catalog.h"
#include "context/app_context.h"
#include "ui/theme.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"

namespace morvane {

InfoButton::InfoButton(AppContext& context, const std::string& glossaryId, QWidget* parent)
    : QToolButton(parent) {
  setObjectName(QStringLiteral("info:") + QString::fromStdString(glossaryId));
  const auto& glossary = context.catalog().glossary;
  const auto entry = std::find_if(glossary.begin(), glossary.end(),
                                  [&](const GlossaryEntry& e) { return e.id == glossaryId; });
  hasEntry_ = entry != glossary.end();
  // Returning here leaves the button without icon, tooltip or click handler. The fixed size of 0
  // by 0 holds even if a caller shows it again.
  if (!hasEntry_) {
    setFixedSize(0, 0);
    setVisible(false);
    return;
  }
  const Theme& theme = *context.theme().get();
  const QString term = QString::fromStdString(context.resolve(entry->term));
  const QString text = QString::fromStdString(context.resolve(entry->text));
  setIcon(paintedIcon(IconKind::info, theme.onSurfaceVariant));
  setIconSize(QSize(theme.px(18), theme.px(18)));
  setToolTip(term);
  setAccessibleName(term);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // The handler keeps a pointer to the context, which must outlive the button.
  AppContext* ctx = &context;
  connect(this, &QToolButton::clicked, this,
          [this, ctx, term, text] { showAlert(*ctx, this, term, text); });
}

}  // namespace morvane
