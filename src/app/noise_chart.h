#pragma once

#include <QChartView>
#include <vector>

#include "noise/noise_profile.h"

class QLineSeries;
class QValueAxis;

namespace orbenal::app {

// The persistence chart: one stick per bin at its m/z (a numeric axis, so that sticks
// stand where their masses are), height in percent, no legend, flat.
class NoiseChart final : public QChartView {
  Q_OBJECT

 public:
  explicit NoiseChart(QWidget* parent = nullptr);

  void showBars(const std::vector<noise::ChartBar>& bars);
  void clearBars();
  int barCount() const { return barCount_; }

 private:
  QLineSeries* series_;
  QValueAxis* xAxis_;
  QValueAxis* yAxis_;
  int barCount_ = 0;
};

}  // namespace orbenal::app
