#include "settings/gui/TextBytes.h"

#include <QByteArrayList>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariant>

namespace {

// Where a widget keeps the bytes it was given.
constexpr const char *kTextBytesProperty = "wkTextBytes";
constexpr const char *kLineBytesProperty = "wkLineBytes";

QByteArray toByteArray(const std::string &bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string fromByteArray(const QByteArray &bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

QString ShownText(const std::string &bytes)
{
    return QString::fromLocal8Bit(toByteArray(bytes));
}

std::string TypedBytes(const QString &text)
{
    return fromByteArray(text.toLocal8Bit());
}

void SetTextBytes(QLineEdit &edit, const std::string &bytes)
{
    edit.setProperty(kTextBytesProperty, toByteArray(bytes));
    edit.setText(ShownText(bytes));
}

std::string TextBytes(const QLineEdit &edit)
{
    const QVariant given = edit.property(kTextBytesProperty);
    if (given.isValid()) {
        const std::string bytes = fromByteArray(given.toByteArray());
        if (edit.text() == ShownText(bytes))
            return bytes;
    }
    return TypedBytes(edit.text());
}

void SetLinesBytes(QPlainTextEdit &memo, const std::vector<std::string> &lines)
{
    QByteArrayList given;
    QStringList shown;
    for (const std::string &line : lines) {
        given.append(toByteArray(line));
        shown.append(ShownText(line));
    }
    memo.setProperty(kLineBytesProperty, QVariant::fromValue(given));
    memo.setPlainText(shown.join(QLatin1Char('\n')));
}

std::vector<std::string> LinesBytes(const QPlainTextEdit &memo)
{
    QString text = memo.toPlainText();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    std::vector<std::string> lines;
    if (text.isEmpty())
        return lines;
    const QByteArrayList given = memo.property(kLineBytesProperty).value<QByteArrayList>();
    // Each line is looked for among the given ones after the last line found, so that lines the
    // user left alone keep their bytes even where two given lines show alike.
    qsizetype next = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        qsizetype found = next;
        while (found < given.size() && QString::fromLocal8Bit(given[found]) != line)
            ++found;
        if (found < given.size()) {
            lines.push_back(fromByteArray(given[found]));
            next = found + 1;
        } else {
            lines.push_back(TypedBytes(line));
        }
    }
    return lines;
}

std::string TextBytes(const QPlainTextEdit &memo)
{
    std::string text;
    const std::vector<std::string> lines = LinesBytes(memo);
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "\n") + lines[i];
    return text;
}
