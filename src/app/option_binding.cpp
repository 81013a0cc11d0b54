/*
 * Binds the option table kOptions to the widgets under a root, finding each control by the
 * option's name. groupRadioButtons makes one exclusive QButtonGroup per radio group name,
 * showSettings writes a FilterSettings into the controls through the table's member pointers, and
 * readSettings builds a fresh FilterSettings from them.
 */
#include "app/option_binding.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <map>
#include <string>

namespace orbenal::app {

namespace {

// Finds the control of the given type by object name; a missing one fails the assertion in debug
// builds.
template <typename Widget>
Widget& control(const QWidget& root, const Option& option) {
  auto* widget = root.findChild<Widget*>(QLatin1String(option.name));
  Q_ASSERT_X(widget, option.name, "an option without its control");
  return *widget;
}

}  // namespace

void groupRadioButtons(QWidget& root) {
  std::map<std::string, QButtonGroup*> groups;
  for (size_t i = 0; i < kOptionCount; ++i) {
    const Option& option = kOptions[i];
    if (option.kind != OptionKind::Radio) continue;
    // A reference into the map slot, so the first radio of each group creates its QButtonGroup,
    // owned by root, and later radios reuse it.
    QButtonGroup*& group = groups[option.group];
    if (!group) group = new QButtonGroup(&root);
    group->addButton(&control<QRadioButton>(root, option));
  }
}

void showSettings(QWidget& root, const FilterSettings& settings) {
  for (size_t i = 0; i < kOptionCount; ++i) {
    const Option& option = kOptions[i];
    switch (option.kind) {
      case OptionKind::Edit:
        control<QLineEdit>(root, option).setText(QString::fromLatin1(settings.*option.text));
        break;
      case OptionKind::Check:
        control<QCheckBox>(root, option).setChecked(settings.*option.flag);
        break;
      case OptionKind::Radio:
        // Only a set flag checks its button; in an exclusive group that unchecks the others, so an
        // unset flag needs no action.
        if (settings.*option.flag) control<QRadioButton>(root, option).setChecked(true);
        break;
    }
  }
}

FilterSettings readSettings(const QWidget& root) {
  FilterSettings settings;
  for (size_t i = 0; i < kOptionCount; ++i) {
    const Option& option = kOptions[i];
    switch (option.kind) {
      case OptionKind::Edit:
        settings.*option.text = control<QLineEdit>(root, option).text().toLatin1().toStdString();
        break;
      case OptionKind::Check:
        settings.*option.flag = control<QCheckBox>(root, option).isChecked();
        break;
      case OptionKind::Radio:
        settings.*option.flag = control<QRadioButton>(root, option).isChecked();
        break;
    }
  }
  return settings;
}

}  // namespace orbenal::app
