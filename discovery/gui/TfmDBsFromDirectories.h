#pragma once

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class TfmDBsFromDirectories;
}

class QComboBox;
class QPlainTextEdit;
class QToolButton;
class TEnhEdit;

// Fills the database list from the file system: every file matching a mask under a base folder,
// optionally with another extension and a server name in front, in an editable list that the
// user accepts with "Übernehmen". Base folder, filter and extension of the last accepted opening
// are offered again at the next one.
class TfmDBsFromDirectories : public QDialog
{
    Q_OBJECT

public:
    explicit TfmDBsFromDirectories(QWidget *parent = nullptr);
    ~TfmDBsFromDirectories() override;

    // Shows the dialog modally, centred on the screen. On acceptance gives the lines of meFiles as
    // they stand (the user's edits included; none when it is empty), otherwise nothing.
    static std::optional<std::vector<std::string>> Execute(QWidget *parent = nullptr);

    // The lines of meFiles.
    std::vector<std::string> FileLines() const;

    TEnhEdit *edBaseDir() const;
    QComboBox *cbFilter() const;
    QToolButton *sbGo() const;
    QComboBox *cbServername() const;
    TEnhEdit *edDBExt() const;
    QPlainTextEdit *meFiles() const;
    QToolButton *sbOK() const;

    void edBaseDirButtonClick();
    void cbFilterSelect(int index);
    void sbGoClick();
    void sbOKClick();

private:
    void FormCreate();

    std::unique_ptr<Ui::TfmDBsFromDirectories> m_ui;
};
