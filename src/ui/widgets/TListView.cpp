#include "ui/widgets/TListView.h"

#include <QHeaderView>

#include <algorithm>

TListView::TListView(QWidget *parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(true);
    connect(header(), &QHeaderView::sectionClicked, this, &TListView::HeaderClicked);
}

void TListView::SetColumns(const QStringList &captions, const QList<int> &widths) {
    setColumnCount(int(captions.size()));
    setHeaderLabels(captions);
    // A designed width never cuts its own caption.
    for (int i = 0; i < widths.size() && i < captions.size(); ++i)
        if (widths[i] > 0)
            setColumnWidth(i, std::max(widths[i], header()->sectionSizeHint(i)));
}

QTreeWidgetItem *TListView::AddRow(const QStringList &texts) {
    auto *item = new QTreeWidgetItem(texts);
    addTopLevelItem(item);
    return item;
}

QString TListView::Cell(int row, int column) const {
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void TListView::ClearRows() {
    setUpdatesEnabled(false);
    clear();
    setUpdatesEnabled(true);
}

void TListView::HeaderClicked(int column) {
    if (!m_sortOnClick)
        return;
    m_sortOrder = (column == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                                : Qt::AscendingOrder;
    m_sortColumn = column;
    sortItems(column, m_sortOrder);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, m_sortOrder);
}
