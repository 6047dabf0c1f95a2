#pragma once

#include <QHeaderView>

class QMimeData;

// The grid's column headers. A header dragged down or up out of the header bar carries its column
// to the group area; a click sorts (see SummaryGrid).
class GroupingHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit GroupingHeaderView(QWidget *parent = nullptr);

    // What a dragged column header carries, and the column it names (-1 for anything else).
    static QMimeData *ColumnMimeData(int column);
    static int ColumnOf(const QMimeData *data);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_pressedSection = -1;
    QPoint m_pressPosition;
};
