#include "discovery/gui/TfmDBsFromDirectories.h"

#include "controls/gui/TEnhEdit.h"
#include "discovery/DatabasesFromDirectories.h"
#include "discovery/DirectoryScanner.h"
#include "platform/ProgramPaths.h"
#include "settings/gui/TextBytes.h"
#include "ui_TfmDBsFromDirectories.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

TfmDBsFromDirectories::TfmDBsFromDirectories(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::TfmDBsFromDirectories>())
{
    m_ui->setupUi(this);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    edBaseDir()->CheckProperties().SetCheckMode(tCheckMode::cNone);
    edBaseDir()->SetButtonVisible(true);
    edBaseDir()->SetOnButtonClick([this](TEnhEdit *) { edBaseDirButtonClick(); });
    edDBExt()->CheckProperties().SetCheckMode(tCheckMode::cNone);

    // Enter in the mask's edit would look the text up among the entries (ignoring letter case),
    // turn it into the entry found and report that as chosen, and so would the inline completion
    // on Enter. With duplicates allowed and no completion a typed mask stays as typed and runs no
    // choice; only the list itself chooses.
    cbFilter()->setDuplicatesEnabled(true);
    cbFilter()->setCompleter(nullptr);
    connect(cbFilter(), qOverload<int>(&QComboBox::activated), this,
            &TfmDBsFromDirectories::cbFilterSelect);
    connect(sbGo(), &QToolButton::clicked, this, &TfmDBsFromDirectories::sbGoClick);
    connect(sbOK(), &QToolButton::clicked, this, &TfmDBsFromDirectories::sbOKClick);

    FormCreate();
}

TfmDBsFromDirectories::~TfmDBsFromDirectories() = default;

TEnhEdit *TfmDBsFromDirectories::edBaseDir() const
{
    return m_ui->edBaseDir;
}
QComboBox *TfmDBsFromDirectories::cbFilter() const
{
    return m_ui->cbFilter;
}
QToolButton *TfmDBsFromDirectories::sbGo() const
{
    return m_ui->sbGo;
}
QComboBox *TfmDBsFromDirectories::cbServername() const
{
    return m_ui->cbServername;
}
TEnhEdit *TfmDBsFromDirectories::edDBExt() const
{
    return m_ui->edDBExt;
}
QPlainTextEdit *TfmDBsFromDirectories::meFiles() const
{
    return m_ui->meFiles;
}
QToolButton *TfmDBsFromDirectories::sbOK() const
{
    return m_ui->sbOK;
}

std::optional<std::vector<std::string>> TfmDBsFromDirectories::Execute(QWidget *parent)
{
    TfmDBsFromDirectories dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.FileLines();
}

// The lines keep the bytes of the names the scan found, unless the user changed them.
std::vector<std::string> TfmDBsFromDirectories::FileLines() const
{
    return LinesBytes(*meFiles());
}

// The computer's name is the default server; the last accepted inputs come back.
void TfmDBsFromDirectories::FormCreate()
{
    const std::string computerName = GetLocalComputerName();
    cbServername()->clear();
    cbServername()->addItem(ShownText(computerName));
    cbServername()->addItem(QString());
    cbServername()->setCurrentIndex(0);
    SetTextBytes(*cbServername()->lineEdit(), computerName);

    const DirectoryInputs &last = LastAcceptedDirectoryInputs();
    SetTextBytes(*edBaseDir(), last.baseFolder);
    if (last.filter.empty())
        cbFilter()->setCurrentText(QString(kInitialDatabaseFilter));
    else
        SetTextBytes(*cbFilter()->lineEdit(), last.filter);
    if (!last.extension.empty())
        SetTextBytes(*edDBExt(), last.extension);
    edBaseDir()->setFocus();
}

void TfmDBsFromDirectories::edBaseDirButtonClick()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Basisverzeichnis auswählen"), edBaseDir()->text());
    if (chosen.isEmpty())
        return; // cancelled
    QString folder = chosen;
    if (!folder.endsWith(QLatin1Char(platform::NativeSeparator())))
        folder += QLatin1Char(platform::NativeSeparator());
    edBaseDir()->setText(folder);
}

// Only a choice from the list runs this, and only when the text is that entry.
void TfmDBsFromDirectories::cbFilterSelect(int index)
{
    if (index < 0 || cbFilter()->itemText(index) != cbFilter()->currentText())
        return;
    const std::string before = TextBytes(*edDBExt());
    const std::string extension = ExtensionAfterFilterChoice(index, before);
    if (extension != before)
        SetTextBytes(*edDBExt(), extension);
}

void TfmDBsFromDirectories::sbGoClick()
{
    const std::vector<std::string> names = DatabaseNamesFromDirectories(
        TextBytes(*edBaseDir()), TextBytes(*cbFilter()->lineEdit()), TextBytes(*edDBExt()),
        TextBytes(*cbServername()->lineEdit()));
    SetLinesBytes(*meFiles(), names);
}

void TfmDBsFromDirectories::sbOKClick()
{
    DirectoryInputs &last = LastAcceptedDirectoryInputs();
    last.baseFolder = TextBytes(*edBaseDir());
    last.filter = TextBytes(*cbFilter()->lineEdit());
    last.extension = TextBytes(*edDBExt());
    accept();
}
