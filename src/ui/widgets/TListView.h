#pragma once

#include <QTreeWidget>

// A report list view: columns, rows of texts, optional check boxes, and
// sorting by a click on a column header (ascending, then descending on the
// next click) that a running worker turns off so rows stay in arrival order.
class TListView final : public QTreeWidget {
    Q_OBJECT

public:
    explicit TListView(QWidget *parent = nullptr);

    // Columns by caption and designed width (0: stretch), the widths scaled
    // for the interface font (DesignedSize.h).
    void SetColumns(const QStringList &captions, const QList<int> &widths = {});
    void SetSortOnClick(bool on) { m_sortOnClick = on; }
    bool SortOnClick() const { return m_sortOnClick; }

    // Appends a row of texts and returns it.
    QTreeWidgetItem *AddRow(const QStringList &texts);
    // Text of a cell, empty when out of range.
    QString Cell(int row, int column) const;
    int RowCount() const { return topLevelItemCount(); }

    // Clear pattern: hide, empty, show again.
    void ClearRows();

protected:
    // A cell too narrow for its text shows it whole in a tooltip.
    bool viewportEvent(QEvent *event) override;

private:
    void HeaderClicked(int column);

    bool m_sortOnClick = true;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
