#include "settings/gui/CaptionFit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// One control and the place it is given.
struct Placed
{
    QWidget *widget;
    QRect given;
    int width; // what it gets
    int left; // where it goes
};

using Row = std::vector<Placed>;

// Children grouped into rows: controls whose heights overlap stand in one row, left to right.
std::vector<Row> rowsOf(QWidget &window)
{
    std::vector<Row> rows;
    for (QWidget *child : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const QRect given = child->geometry();
        const Placed placed {child, given, std::max(given.width(), CaptionWidth(*child)),
                             given.x()};
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const Row &candidate) {
            return std::any_of(candidate.begin(), candidate.end(), [&](const Placed &other) {
                return other.given.top() <= given.bottom() && given.top() <= other.given.bottom();
            });
        });
        if (row == rows.end())
            rows.push_back({placed});
        else
            row->push_back(placed);
    }
    for (Row &row : rows)
        std::sort(row.begin(), row.end(),
                  [](const Placed &a, const Placed &b) { return a.given.x() < b.given.x(); });
    return rows;
}

int gapBefore(const Row &row, std::size_t i)
{
    return i == 0 ? 0 : std::max(0, row[i].given.x() - (row[i - 1].given.right() + 1));
}

// A row at the left margin: each control keeps its place unless the one before pushes it.
void growRightwards(Row &row)
{
    for (std::size_t i = 0; i < row.size(); ++i) {
        row[i].left = row[i].given.x();
        if (i > 0)
            row[i].left
                = std::max(row[i].left, row[i - 1].left + row[i - 1].width + gapBefore(row, i));
    }
}

// A row at the right edge: each control keeps its right edge unless the one after pushes it; a
// row that would then pass the left margin moves right as far as needed.
void growLeftwards(Row &row, int leftMargin)
{
    for (std::size_t i = row.size(); i-- > 0;) {
        int right = row[i].given.x() + row[i].given.width();
        if (i + 1 < row.size())
            right = std::min(right, row[i + 1].left - gapBefore(row, i + 1));
        row[i].left = right - row[i].width;
    }
    const int overshoot = leftMargin - row.front().left;
    if (overshoot > 0)
        for (Placed &placed : row)
            placed.left += overshoot;
}

int rightEdge(const Placed &placed)
{
    return placed.left + placed.width;
}

} // namespace

int CaptionWidth(const QWidget &widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
        if (label->wordWrap() || label->text().isEmpty())
            return 0;
        return label->sizeHint().width();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget)) {
        const auto *tool = qobject_cast<const QToolButton *>(button);
        if (button->text().isEmpty()
            || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly
                && !tool->icon().isNull()))
            return 0;
        return button->sizeHint().width();
    }
    return 0;
}

void FitCaptionsInPlace(QWidget &window)
{
    std::vector<Row> rows = rowsOf(window);
    if (rows.empty())
        return;
    const int givenWidth = window.width();
    int leftMargin = givenWidth;
    int usedRight = 0;
    for (const Row &row : rows) {
        leftMargin = std::min(leftMargin, row.front().given.x());
        usedRight = std::max(usedRight, row.back().given.x() + row.back().given.width());
    }
    const int rightMargin = std::max(0, givenWidth - usedRight);
    const int givenRightEdge = givenWidth - rightMargin;

    std::vector<bool> atRightEdge;
    int neededWidth = givenWidth;
    for (Row &row : rows) {
        const bool buttonsAtTheRight
            = row.front().given.x() > leftMargin
              && row.back().given.x() + row.back().given.width() == givenRightEdge;
        atRightEdge.push_back(buttonsAtTheRight);
        if (buttonsAtTheRight)
            growLeftwards(row, leftMargin);
        else
            growRightwards(row);
        neededWidth = std::max(neededWidth, rightEdge(row.back()) + rightMargin);
    }

    const int newRightEdge = neededWidth - rightMargin;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        Row &row = rows[r];
        if (atRightEdge[r]) {
            const int shift = newRightEdge - rightEdge(row.back());
            for (Placed &placed : row)
                placed.left += shift;
        } else if (row.back().given.x() + row.back().given.width() == givenRightEdge) {
            row.back().width = std::max(row.back().width, newRightEdge - row.back().left);
        }
        for (const Placed &placed : row)
            placed.widget->setGeometry(placed.left, placed.given.y(), placed.width,
                                       placed.given.height());
    }
    window.setFixedSize(neededWidth, window.height());
}

void FitWindowToLayout(QWidget &window, QSize given)
{
    for (QWidget *child : window.findChildren<QWidget *>()) {
        const int needed = CaptionWidth(*child);
        if (needed > child->minimumWidth() && child->minimumWidth() > 0)
            child->setMinimumWidth(needed);
    }
    if (QLayout *layout = window.layout())
        layout->activate();
    window.setFixedSize(given.expandedTo(window.minimumSizeHint()));
}
