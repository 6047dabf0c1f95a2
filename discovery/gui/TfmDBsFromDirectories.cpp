#include "discovery/gui/TfmDBsFromDirectories.h"

#include "controls/gui/TEnhEdit.h"
#include "discovery/DatabasesFromDirectories.h"
#include "discovery/DirectoryScanner.h"
#include "platform/ProgramPaths.h"
#include "ui_TfmDBsFromDirectories.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

namespace {

std::string toBytes(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

QString fromBytes(const std::string &bytes)
{
    return QString::fromLocal8Bit(bytes);
}

} // namespace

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

std::optional<QStringList> TfmDBsFromDirectories::Execute(QWidget *parent)
{
    TfmDBsFromDirectories dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.FileLines();
}

QStringList TfmDBsFromDirectories::FileLines() const
{
    QString text = meFiles()->toPlainText();
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1); // a closing line break starts no further line
    return text.split(QLatin1Char('\n'));
}

// The computer's name is the default server; the last accepted inputs come back.
void TfmDBsFromDirectories::FormCreate()
{
    cbServername()->clear();
    cbServername()->addItem(fromBytes(GetLocalComputerName()));
    cbServername()->addItem(QString());
    cbServername()->setCurrentIndex(0);

    const DirectoryInputs &last = LastAcceptedDirectoryInputs();
    edBaseDir()->setText(fromBytes(last.baseFolder));
    cbFilter()->setCurrentText(last.filter.empty() ? QString(kInitialDatabaseFilter)
                                                   : fromBytes(last.filter));
    if (!last.extension.empty())
        edDBExt()->setText(fromBytes(last.extension));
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
    const std::string extension = ExtensionAfterFilterChoice(index, toBytes(edDBExt()->text()));
    edDBExt()->setText(fromBytes(extension));
}

void TfmDBsFromDirectories::sbGoClick()
{
    const std::vector<std::string> names = DatabaseNamesFromDirectories(
        toBytes(edBaseDir()->text()), toBytes(cbFilter()->currentText()),
        toBytes(edDBExt()->text()), toBytes(cbServername()->currentText()));
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string &name : names)
        lines.append(fromBytes(name));
    meFiles()->setPlainText(lines.join(QLatin1Char('\n')));
}

void TfmDBsFromDirectories::sbOKClick()
{
    DirectoryInputs &last = LastAcceptedDirectoryInputs();
    last.baseFolder = toBytes(edBaseDir()->text());
    last.filter = toBytes(cbFilter()->currentText());
    last.extension = toBytes(edDBExt()->text());
    accept();
}
