// The rows of a list or tree as a Qt item model. The procedure gives the
// rows (all of them, or the visible page of a paged list); the model holds
// exactly those and numbers them 1.. in the order given, whatever their
// tree level.
#pragma once

#include "runtime/ui/description.h"
#include "runtime/ui/state.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QIcon>
#include <QStyledItemDelegate>

#include <vector>

namespace rt::ui::qt {

QColor toQColor(Colour c);  // invalid for kDefaultColour

class RowsModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum Role { SelectedForeground = Qt::UserRole + 1, SelectedBackground };

  explicit RowsModel(const ControlDesc& list, QObject* parent = nullptr);

  // Replaces the rows; keeps the view's place when only the texts changed.
  void setRows(const std::vector<ListRow>& rows);
  const std::vector<ListRow>& rows() const { return rows_; }
  bool isTree() const { return tree_; }

  int rowNumber(const QModelIndex& index) const;  // 1.., 0 for none
  QModelIndex indexOf(int rowNumber) const;       // column 0
  // A row shown closed: level below zero.
  bool closedBranch(int rowNumber) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void rebuild();

  std::vector<ListColumn> columns_;
  std::vector<QIcon> icons_;
  bool tree_;
  std::vector<ListRow> rows_;
  // Tree shape: kids_[0] the top rows, kids_[i + 1] the rows under row i
  // (0-based); parent_[i] the row above i, or -1; pos_[i] its place there.
  std::vector<std::vector<int>> kids_;
  std::vector<int> parent_, pos_;
};

// Draws a row's own highlight colours when it is selected.
class RowsDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A list header of two lines where columns carry group headings: a
// group's heading spans its columns above their own headings ("Paper" over
// " Width" and "Length"); other columns use both lines.
class GroupedHeader : public QHeaderView {
 public:
  GroupedHeader(std::vector<std::string> groups, QWidget* parent);
  QSize sizeHint() const override;
  const std::string& group(int section) const;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override;

 private:
  std::vector<std::string> groups_;
};

}  // namespace rt::ui::qt
