/*
 * Keeps the rows as one flat vector and derives three tables from their levels, through which Qt's
 * questions about rows and parents are answered. Each index carries its row's 0-based position in
 * that vector as internal id, so a cell or parent is found without walking the tree. The tables
 * must match the rows, so setRows rebuilds them inside a model reset unless levels and cell counts
 * are unchanged. The delegate reads the selected colours through data(), and the header draws
 * group headings over neighbouring sections with equal group text.
 */
#include "runtime/ui/qt/rows_model.h"

#include "runtime/ui/qt/arrange.h"
#include "runtime/ui/qt/icons.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

#include <cstdlib>

namespace rt::ui::qt {

// Red is the lowest byte: 0x0000ff gives pure red, 0xff0000 pure blue. Any negative value gives an
// invalid colour, for which data() returns an empty value.
QColor toQColor(Colour c) {
  if (c < 0) return {};
  return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

namespace {
// What a cell shows. A number, date or time comes right-aligned in its
// picture's width, so its leading blanks go; text keeps them (an indented
// line of a listing) and loses only its trailing blanks, as entries do.
QString shown(const std::string& s, const ListColumn* column) {
  QString t = QString::fromStdString(s);
  // A list without columns passes null here, so its single column loses leading blanks too.
  if (!column || column->picture.numeric()) return t.trimmed();
  qsizetype n = t.size();
  while (n > 0 && t.at(n - 1).isSpace()) --n;
  t.truncate(n);
  return t;
}

Qt::Alignment alignmentOf(Align a) {
  switch (a) {
    case Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case Align::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}
}  // namespace

RowsModel::RowsModel(const ControlDesc& list, QObject* parent)
    : QAbstractItemModel(parent), columns_(list.columns), tree_(list.isTree) {
  for (const auto& f : list.iconList) icons_.push_back(iconFor(f));
  rebuild();
}

// One pass in pre-order. Levels 1, 2, -2, 1 give parents -1, 0, 0, -1 and places 0, 0, 1, 1. In a
// plain list every row stays at the top.
void RowsModel::rebuild() {
  const int n = int(rows_.size());
  kids_.assign(size_t(n) + 1, {});
  parent_.assign(size_t(n), -1);
  pos_.assign(size_t(n), 0);
  std::vector<int> open;  // the chain of rows above the current one
  for (int i = 0; i < n; ++i) {
    if (tree_) {
      // The sign only marks a closed branch; -2 lies as deep as 2.
      int level = std::abs(rows_[size_t(i)].level);
      while (!open.empty() && std::abs(rows_[size_t(open.back())].level) >= level) open.pop_back();
      parent_[size_t(i)] = open.empty() ? -1 : open.back();
      open.push_back(i);
    }
    // A parent of -1 lands in slot 0, so top rows need no case of their own.
    auto& siblings = kids_[size_t(parent_[size_t(i)] + 1)];
    pos_[size_t(i)] = int(siblings.size());
    siblings.push_back(i);
  }
}

void RowsModel::setRows(const std::vector<ListRow>& rows) {
  bool sameShape = rows.size() == rows_.size();
  for (size_t i = 0; sameShape && i < rows.size(); ++i)
    sameShape = rows[i].level == rows_[i].level && rows[i].cells.size() == rows_[i].cells.size();
  // Levels are compared with their sign, so a branch going from 2 to -2 takes the reset below.
  // With the same shape the tables still fit, and indexes the view holds stay valid.
  if (sameShape) {
    rows_ = rows;
    if (!rows_.empty())
      emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    // Rows under the top level changed too.
    for (size_t i = 0; tree_ && i < rows_.size(); ++i)
      if (!kids_[i + 1].empty()) {
        // One dataChanged covers the children of a single parent, so each row that has children
        // sends its own.
        QModelIndex p = indexOf(int(i) + 1);
        emit dataChanged(index(0, 0, p), index(int(kids_[i + 1].size()) - 1, columnCount() - 1, p));
      }
    return;
  }
  // Rows and tables change together between begin and end; the reset makes views drop their old
  // indexes, whose ids may now point to other rows.
  beginResetModel();
  rows_ = rows;
  rebuild();
  endResetModel();
}

int RowsModel::rowNumber(const QModelIndex& index) const {
  return index.isValid() ? int(index.internalId()) + 1 : 0;
}

QModelIndex RowsModel::indexOf(int rowNumber) const {
  if (rowNumber < 1 || rowNumber > int(rows_.size())) return {};
  int i = rowNumber - 1;
  return createIndex(pos_[size_t(i)], 0, quintptr(i));
}

bool RowsModel::closedBranch(int rowNumber) const {
  return rowNumber >= 1 && rowNumber <= int(rows_.size()) && rows_[size_t(rowNumber - 1)].level < 0;
}

QModelIndex RowsModel::index(int row, int column, const QModelIndex& parent) const {
  int p = parent.isValid() ? int(parent.internalId()) + 1 : 0;
  // A place outside the table gives an invalid index, so callers may probe past the ends.
  if (p >= int(kids_.size()) || row < 0 || row >= int(kids_[size_t(p)].size()) || column < 0 ||
      column >= columnCount())
    return {};
  return createIndex(row, column, quintptr(kids_[size_t(p)][size_t(row)]));
}

QModelIndex RowsModel::parent(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  // The parent index is in column 0 whatever column the child is in, because children hang only
  // under column 0.
  int p = parent_[size_t(index.internalId())];
  return p < 0 ? QModelIndex() : createIndex(pos_[size_t(p)], 0, quintptr(p));
}

int RowsModel::rowCount(const QModelIndex& parent) const {
  // Without this, each column of a row would claim the same children.
  if (parent.isValid() && parent.column() != 0) return 0;
  int p = parent.isValid() ? int(parent.internalId()) + 1 : 0;
  return int(kids_[size_t(p)].size());
}

int RowsModel::columnCount(const QModelIndex&) const {
  return columns_.empty() ? 1 : int(columns_.size());
}

bool RowsModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return !rows_.empty();
  if (parent.column() != 0) return false;
  // A closed branch may hold rows not loaded yet: it can still be opened.
  return rowCount(parent) > 0 || (tree_ && rows_[size_t(parent.internalId())].level < 0);
}

QVariant RowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const ListRow& r = rows_[size_t(index.internalId())];
  const int col = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      // A row may have fewer cells than there are columns; the rest show nothing.
      if (size_t(col) < r.cells.size())
        return shown(r.cells[size_t(col)], size_t(col) < columns_.size() ? &columns_[size_t(col)] : nullptr);
      return {};
    case Qt::TextAlignmentRole:
      return columns_.empty() ? QVariant() : QVariant(alignmentOf(columns_[size_t(col)].align));
    case Qt::DecorationRole:
      // Icon 1 is icons_[0]; 0 or a number past the list gives no icon.
      if (col == 0 && r.icon >= 1 && size_t(r.icon) <= icons_.size()) return icons_[size_t(r.icon - 1)];
      return {};
    case Qt::ForegroundRole:
      if (auto c = toQColor(r.fg); c.isValid()) return c;
      return {};
    case Qt::BackgroundRole:
      if (auto c = toQColor(r.bg); c.isValid()) return c;
      return {};
    case SelectedForeground:
      if (auto c = toQColor(r.selectedFg); c.isValid()) return c;
      return {};
    case SelectedBackground:
      if (auto c = toQColor(r.selectedBg); c.isValid()) return c;
      return {};
    default:
      return {};
  }
}

QVariant RowsModel::headerData(int section, Qt::Orientation o, int role) const {
  // The base class is not asked, as it would number the sections.
  if (o != Qt::Horizontal || section < 0 || size_t(section) >= columns_.size()) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(withoutMnemonic(columns_[size_t(section)].heading));
  if (role == Qt::TextAlignmentRole) return QVariant(alignmentOf(columns_[size_t(section)].align));
  return {};
}

Qt::ItemFlags RowsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void RowsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  // The base class fills the option first; the colours set afterwards replace its highlight
  // colours for this item only.
  QStyledItemDelegate::initStyleOption(option, index);
  if (auto fg = index.data(RowsModel::SelectedForeground); fg.isValid())
    option->palette.setColor(QPalette::HighlightedText, fg.value<QColor>());
  if (auto bg = index.data(RowsModel::SelectedBackground); bg.isValid())
    option->palette.setColor(QPalette::Highlight, bg.value<QColor>());
}

GroupedHeader::GroupedHeader(std::vector<std::string> groups, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), groups_(std::move(groups)) {}

QSize GroupedHeader::sizeHint() const {
  QSize s = QHeaderView::sizeHint();
  s.setHeight(s.height() * 2);
  return s;
}

// Out of range gives the empty string, which ends the searches in paintSection at both edges of
// the header.
const std::string& GroupedHeader::group(int section) const {
  static const std::string none;
  return section >= 0 && size_t(section) < groups_.size() ? groups_[size_t(section)] : none;
}

void GroupedHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
  const std::string& g = group(logical);
  if (g.empty()) return QHeaderView::paintSection(painter, rect, logical);
  // An odd pixel goes to the lower line: height 41 splits into 20 above and 21 below.
  const int half = rect.height() / 2;
  painter->save();
  QHeaderView::paintSection(painter, QRect(rect.x(), rect.y() + half, rect.width(), rect.height() - half), logical);
  painter->restore();
  // Every section of the group paints the whole span, so a partial repaint
  // leaves no piece of it out.
  int first = logical, last = logical;
  while (group(first - 1) == g) --first;
  while (group(last + 1) == g) ++last;
  // For two sections 60 and 40 wide, the first at 10, x0 is 10 and x1 is 70 + 40 = 110.
  const int x0 = sectionViewportPosition(first);
  const int x1 = sectionViewportPosition(last) + sectionSize(last);
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  opt.rect = QRect(x0, rect.y(), x1 - x0, half);
  opt.text = QString::fromStdString(withoutMnemonic(g));
  opt.textAlignment = Qt::AlignCenter;
  // The span is drawn as one lone section, with no neighbours to join.
  opt.position = QStyleOptionHeader::OnlyOneSection;
  painter->save();
  style()->drawControl(QStyle::CE_Header, &opt, painter, this);
  painter->restore();
}

}  // namespace rt::ui::qt
