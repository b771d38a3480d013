#pragma once

#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <cstddef>
#include <vector>

namespace morvane {

// Shows the first `count` rows of a group, making those it lacks at its end with `make`, and
// hides the others, which wait there for a month with more rows. `write(i)` writes row i's
// texts: a row is written before it shows, so it is measured with what it will show.
template <typename Row, typename Make, typename Widget, typename Write>
void fitRows(std::vector<Row>& rows, std::size_t count, QVBoxLayout* layout, Make make,
             Widget widget, Write write) {
  bool same = rows.size() >= count;
  for (std::size_t i = 0; same && i < rows.size(); ++i)
    same = widget(rows[i])->isHidden() == (i >= count);
  if (same) {
    for (std::size_t i = 0; i < count; ++i)
      write(i);
    return;
  }
  // A row shown in a group on screen lays the group out at once, its wrapped texts and all;
  // with the group's layout off, the rows come and go and the group is laid out once, later.
  layout->setEnabled(false);
  while (rows.size() < count) {
    rows.push_back(make());
    layout->addWidget(widget(rows.back()));
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i < count) write(i);
    widget(rows[i])->setVisible(i < count);
  }
  layout->setEnabled(true);
  layout->invalidate();
}

// Shows or hides a part that waits in its place for the game to need it; hidden, it has no key,
// so a search by key finds only the parts shown.
inline void showKeyed(QWidget* part, const QString& key, bool shown) {
  part->setObjectName(shown ? key : QString());
  part->setVisible(shown);
}

}  // namespace morvane
