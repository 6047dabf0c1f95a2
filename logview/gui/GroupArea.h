#pragma once

#include <QFrame>

#include <vector>

class QHBoxLayout;
class QLabel;

// The group area above the grid: column headers dropped here group the rows by that column. It
// shows a button for each grouping column, in the order of the levels; a click on it ends that
// grouping. Without grouping it shows how to begin one.
class GroupArea : public QFrame
{
    Q_OBJECT

public:
    explicit GroupArea(QWidget *parent = nullptr);

    // Shows these grouping columns with their captions.
    void ShowColumns(const std::vector<int> &columns, const std::vector<QString> &captions);

    static QString PromptText();

signals:
    void GroupRequested(int column);
    void UngroupRequested(int column);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QHBoxLayout *m_layout;
    QLabel *m_prompt;
};
