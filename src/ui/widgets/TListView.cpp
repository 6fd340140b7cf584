#include "ui/widgets/TListView.h"

#include "ui/DesignedSize.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>

namespace {

// The column header: a caption wider than its column's designed width is
// wrapped onto more lines at that width rather than cut or widening the list,
// so a first run shows every column and every caption whole.
class TListHeader final : public QHeaderView {
public:
    explicit TListHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
        setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap));
    }

    void SetWrapWidth(int section, int width) {
        if (section >= m_wrapWidths.size())
            m_wrapWidths.resize(section + 1);
        m_wrapWidths[section] = width;
        headerDataChanged(Qt::Horizontal, section, section); // the height follows
    }

protected:
    QSize sectionSizeFromContents(int section) const override {
        const QSize line = QHeaderView::sectionSizeFromContents(section);
        const int wrap = section < m_wrapWidths.size() ? m_wrapWidths[section] : 0;
        if (wrap <= 0 || line.width() <= wrap)
            return line;
        const QString caption = model()->headerData(section, orientation(), Qt::DisplayRole).toString();
        const QFontMetrics metrics = fontMetrics();
        const int margins = line.width() - metrics.horizontalAdvance(caption);
        const QRect lines = metrics.boundingRect(QRect(0, 0, std::max(1, wrap - margins), 1 << 16),
                                                 Qt::TextWordWrap, caption);
        return {std::max(wrap, lines.width() + margins), line.height() - metrics.height() + lines.height()};
    }

    bool viewportEvent(QEvent *event) override {
        if (event->type() != QEvent::ToolTip)
            return QHeaderView::viewportEvent(event);
        // A caption that a narrowed column cuts shows whole in a tooltip.
        const auto *help = static_cast<QHelpEvent *>(event);
        const int section = logicalIndexAt(help->pos());
        if (section < 0 || model()->headerData(section, orientation(), Qt::ToolTipRole).isValid())
            return QHeaderView::viewportEvent(event);
        if (sectionSizeFromContents(section).width() > sectionSize(section))
            QToolTip::showText(help->globalPos(),
                               model()->headerData(section, orientation(), Qt::DisplayRole).toString(),
                               viewport());
        else
            QToolTip::hideText();
        return true;
    }

private:
    QList<int> m_wrapWidths;
};

} // namespace

TListView::TListView(QWidget *parent) : QTreeWidget(parent) {
    setHeader(new TListHeader(this));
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
    auto *listHeader = static_cast<TListHeader *>(header());
    for (int i = 0; i < widths.size() && i < captions.size(); ++i)
        if (widths[i] > 0) {
            // A caption wider than its column is wrapped, never cut.
            const int width = qvx::Designed(widths[i]);
            listHeader->SetWrapWidth(i, width);
            setColumnWidth(i, std::max(width, header()->sectionSizeHint(i)));
        }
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

bool TListView::viewportEvent(QEvent *event) {
    if (event->type() != QEvent::ToolTip)
        return QTreeWidget::viewportEvent(event);
    // A cell too narrow for its text shows it whole in a tooltip.
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    if (!index.isValid() || index.data(Qt::ToolTipRole).isValid())
        return QTreeWidget::viewportEvent(event);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect cell = visualRect(index);
    option.rect = cell;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty() && itemDelegateForIndex(index)->sizeHint(option, index).width() > cell.width())
        QToolTip::showText(help->globalPos(), text, viewport(), cell);
    else
        QToolTip::hideText();
    return true;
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
