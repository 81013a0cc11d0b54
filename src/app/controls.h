#pragma once

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <initializer_list>

namespace orbenal::app {

// Controls named after the system's controls, so that tests and the option table find
// them by objectName.

inline QLineEdit* edit(const char* name, int width = 64) {
  auto* widget = new QLineEdit;
  widget->setObjectName(QLatin1String(name));
  widget->setFixedWidth(width);
  return widget;
}

inline QCheckBox* check(const char* name, const char* caption) {
  auto* widget = new QCheckBox(QString::fromLatin1(caption));
  widget->setObjectName(QLatin1String(name));
  return widget;
}

inline QRadioButton* radio(const char* name, const char* caption) {
  auto* widget = new QRadioButton(QString::fromLatin1(caption));
  widget->setObjectName(QLatin1String(name));
  return widget;
}

inline QPushButton* button(const char* name, const char* caption, const char* hint = nullptr) {
  auto* widget = new QPushButton(QString::fromLatin1(caption));
  widget->setObjectName(QLatin1String(name));
  if (hint) widget->setToolTip(QString::fromLatin1(hint));
  return widget;
}

// A label, the caption of buddy when it has one.
inline QLabel* label(const char* text, QWidget* buddy = nullptr) {
  auto* widget = new QLabel(QString::fromLatin1(text));
  if (buddy) widget->setBuddy(buddy);
  return widget;
}

// Widgets side by side, left-aligned.
inline QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
  auto* layout = new QHBoxLayout;
  for (QWidget* widget : widgets) layout->addWidget(widget);
  layout->addStretch(1);
  return layout;
}

}  // namespace orbenal::app
