#pragma once

#include <QColor>
#include <QIcon>
#include <cstdint>

namespace morvane {

struct Theme;

// How the player feels, by wellbeing: good from 65, ok from 40, low below.
enum class WellbeingBand { good, ok, low };
WellbeingBand wellbeingBand(std::int64_t wellbeing);

// The colour of a wellbeing value: the positive status colour from 65, caution from 40,
// negative below. The HUD and the home panel's wellbeing card share it.
QColor wellbeingColor(const Theme& theme, std::int64_t wellbeing);

// A face for the band (very satisfied, neutral, dissatisfied) in one colour.
QIcon wellbeingFaceIcon(WellbeingBand band, const QColor& colour);

// The colour of a credit score: positive from 750, caution from 650, negative below.
QColor creditScoreColor(const Theme& theme, std::int64_t score);

}  // namespace morvane
