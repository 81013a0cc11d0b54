#include "app/noise_chart.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>

namespace orbenal::app {

// The chart is handed to the view as it is built: a view made without one makes a
// chart of its own, which setChart() would release rather than delete.
NoiseChart::NoiseChart(QWidget* parent)
    : QChartView(new QChart, parent),
      series_(new QLineSeries),
      xAxis_(new QValueAxis),
      yAxis_(new QValueAxis) {
  QChart* chart = this->chart();
  chart->legend()->hide();
  series_->setName(QStringLiteral("SeriesPersistent"));
  series_->setPen(QPen(QColor(32, 159, 223), 2));
  chart->addSeries(series_);
  xAxis_->setTitleText(QStringLiteral("m/z"));
  yAxis_->setTitleText(QStringLiteral("Persistence (%)"));
  // Short labels that never round a tick to a neighbour's text ("0 0 1 1").
  xAxis_->setLabelFormat(QStringLiteral("%g"));
  yAxis_->setLabelFormat(QStringLiteral("%g"));
  chart->addAxis(xAxis_, Qt::AlignBottom);
  chart->addAxis(yAxis_, Qt::AlignLeft);
  series_->attachAxis(xAxis_);
  series_->attachAxis(yAxis_);
  setRenderHint(QPainter::Antialiasing, false);
  clearBars();
}

void NoiseChart::showBars(const std::vector<noise::ChartBar>& bars) {
  if (bars.empty()) {
    // Without a profile the axes show the usual ranges, ticks at whole numbers.
    series_->clear();
    xAxis_->setRange(0, 1000);
    yAxis_->setRange(0, 100);
    xAxis_->setTickCount(6);
    yAxis_->setTickCount(6);
    barCount_ = 0;
    return;
  }
  // Each stick goes up and back down to the axis: (x, 0) -> (x, h) -> (x, 0).
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(3 * bars.size()));
  // The bars come in ascending m/z.
  const double lowest = bars.front().mz;
  const double highest = bars.back().mz;
  double tallest = 1;
  for (const noise::ChartBar& bar : bars) {
    const double height = static_cast<double>(bar.percentage);
    points << QPointF(bar.mz, 0) << QPointF(bar.mz, height) << QPointF(bar.mz, 0);
    tallest = std::max(tallest, height);
  }
  series_->replace(points);
  const double margin = std::max(1.0, (highest - lowest) * 0.02);
  xAxis_->setRange(std::max(0.0, lowest - margin), highest + margin);
  yAxis_->setRange(0, tallest);
  xAxis_->applyNiceNumbers();
  yAxis_->applyNiceNumbers();
  barCount_ = static_cast<int>(bars.size());
}

void NoiseChart::clearBars() { showBars({}); }

}  // namespace orbenal::app
