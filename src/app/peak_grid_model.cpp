/*
 * Presents list_.Grid as a seven-column Qt table model without copying it: data and setData read
 * and write the rows in place, flags decide which cells are checkable or editable, and sort
 * reorders the vector itself between layout change signals. The helpers map a column to the row
 * field behind it, as a pointer that is null for a column of the other kind.
 */
#include "app/peak_grid_model.h"

#include <algorithm>
#include <cstdlib>

namespace orbenal::app {

namespace {

using lists::GridRow;

bool isCheckColumn(int column) {
  return column == PeakGridModel::Selected || column == PeakGridModel::Includer ||
         column == PeakGridModel::Rejector;
}

// Returns a pointer to the row's bool for a check column and null for any other; the template
// keeps it a const pointer for a const row.
template <typename Row>  // GridRow or const GridRow
auto* checkOf(Row& row, int column) {
  switch (column) {
    case PeakGridModel::Selected:
      return &row.selected;
    case PeakGridModel::Includer:
      return &row.includer;
    case PeakGridModel::Rejector:
      return &row.rejector;
    default:
      // The null is cast to the same pointer type as the other branches so that the auto return
      // type deduces to a single type.
      return static_cast<decltype(&row.selected)>(nullptr);
  }
}

template <typename Row>
auto* textOf(Row& row, int column) {
  switch (column) {
    case PeakGridModel::Number:
      return &row.number;
    case PeakGridModel::Group:
      return &row.group;
    case PeakGridModel::Peaktype:
      return &row.peaktype;
    case PeakGridModel::Mass:
      return &row.mass;
    default:
      return static_cast<decltype(&row.number)>(nullptr);
  }
}

// "#" and "Mass" sort as numbers (".5" included), the rest as text.
double numberOf(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

PeakGridModel::PeakGridModel(lists::PeakListState& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

void PeakGridModel::reload() {
  // A full reset: the view drops its cached rows, selection included, and asks for everything
  // again.
  beginResetModel();
  endResetModel();
}

int PeakGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.Grid.size());
}

int PeakGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant PeakGridModel::data(const QModelIndex& index, int role) const {
  GridRow& row = list_.Grid[static_cast<size_t>(index.row())];
  // A row without boxes returns no check state, so its check cells show empty.
  if (role == Qt::CheckStateRole && isCheckColumn(index.column()) && row.hasBoxes) {
    return *checkOf(row, index.column()) ? Qt::Checked : Qt::Unchecked;
  }
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    if (const std::string* text = textOf(row, index.column())) return QString::fromLatin1(*text);
  }
  return {};
}

bool PeakGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  GridRow& row = list_.Grid[static_cast<size_t>(index.row())];
  if (role == Qt::CheckStateRole && isCheckColumn(index.column()) && row.hasBoxes) {
    *checkOf(row, index.column()) = value.value<Qt::CheckState>() == Qt::Checked;
  } else if (role == Qt::EditRole && index.column() != Number) {
    std::string* text = textOf(row, index.column());
    // A check column edited as text reaches this point and is refused.
    if (!text) return false;
    *text = value.toString().toLatin1().toStdString();
  } else {
    return false;
  }
  emit dataChanged(index, index, {role});
  return true;
}

QVariant PeakGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  static const char* const kHeaders[] = {"#",    "Selected", "Group",   "Peaktype",
                                         "Mass", "Includer", "Rejector"};
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return QString::fromLatin1(kHeaders[section]);
}

Qt::ItemFlags PeakGridModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == Number) return base;
  if (isCheckColumn(index.column())) {
    return list_.Grid[static_cast<size_t>(index.row())].hasBoxes ? base | Qt::ItemIsUserCheckable
                                                                 : base;
  }
  return base | Qt::ItemIsEditable;
}

void PeakGridModel::sort(int column, Qt::SortOrder order) {
  // Rows without a number (the empty rows) stay last.
  const auto key = [column](const GridRow& row) -> std::pair<double, std::string> {
    // Check columns sort unchecked before checked, "#" and "Mass" by value so "9" comes before
    // "10", and the other columns by their text.
    if (const bool* check = checkOf(row, column)) return {*check ? 1.0 : 0.0, {}};
    const std::string& text = *textOf(row, column);
    if (column == Number || column == Mass) return {numberOf(text), {}};
    return {0, text};
  };
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // stable_sort keeps rows with equal keys in their current order.
  std::stable_sort(list_.Grid.begin(), list_.Grid.end(), [&](const GridRow& a, const GridRow& b) {
    // Rows with an empty number go after numbered ones in either order; only between two rows of
    // the same kind does the key decide.
    if (a.number.empty() != b.number.empty()) return b.number.empty();
    return order == Qt::AscendingOrder ? key(a) < key(b) : key(b) < key(a);
  });
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace orbenal::app
