#pragma once

#include <QAbstractTableModel>

#include "lists/peak_list.h"

namespace orbenal::app {

// The grid of the peak inclusion/exclusion list over the engine's grid rows: "#" is
// fixed, "Selected", "Includer" and "Rejector" are check boxes, the other cells are
// editable text. Sorting reorders the rows themselves; "#" keeps each linked to its entry.
class PeakGridModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { Number, Selected, Group, Peaktype, Mass, Includer, Rejector, ColumnCount };

  explicit PeakGridModel(lists::PeakListState& list, QObject* parent = nullptr);

  // After the engine rebuilt or reticked the grid.
  void reload();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  lists::PeakListState& list_;
};

}  // namespace orbenal::app
