#pragma once

#include <QToolButton>
#include <QWidget>
#include <string>

namespace morvane {

class AppContext;

// An info icon for a glossary term (key "info:" followed by the glossary id): its tooltip is
// the term, and pressing it shows the term and its explanation in a dialog with Close. Takes
// no space at all when the catalog has no entry with the id.
class InfoButton : public QToolButton {
  Q_OBJECT

 public:
  InfoButton(AppContext& context, const std::string& glossaryId, QWidget* parent = nullptr);

  bool hasEntry() const { return hasEntry_; }

 private:
  bool hasEntry_ = false;
};

}  // namespace morvane
