#pragma once

#include "core/settings.h"

class QWidget;

namespace orbenal::app {

// The option controls are the widgets under a root named after their options: a line
// edit for an edit box, a check box, a radio button. These functions are the only
// place that maps one to the other, so no field is named twice.

// Makes each radio group of the option table one exclusive group.
void groupRadioButtons(QWidget& root);
// Shows the settings in the controls.
void showSettings(QWidget& root, const FilterSettings& settings);
// The options as the controls hold them now: a run's snapshot.
FilterSettings readSettings(const QWidget& root);

}  // namespace orbenal::app
