#pragma once

#include <QString>

#include <string>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

// Texts that reach a window as bytes (settings, folder and file names) and go back as bytes. A
// widget shows them converted from the locale's encoding, which cannot show every byte: a name in
// code page 1252 on a UTF-8 system shows U+FFFD, and converting that back would change the name.
// So a field keeps the bytes it was given and gives them back for as long as its text is the one it
// showed; a text the user changed comes back as typed, in the locale's encoding.
//
//     SetTextBytes(*edBackup, folders.backupFolder);
//     ...the user edits other fields...
//     folders.backupFolder = TextBytes(*edBackup);   // the same bytes, untouched field
//
// A multi-line field keeps the bytes of each line in the same way: each line whose text is still
// that of a line it was given (in the given order) comes back with that line's bytes.

// The bytes as a widget shows them, and a typed text as bytes.
QString ShownText(const std::string &bytes);
std::string TypedBytes(const QString &text);

void SetTextBytes(QLineEdit &edit, const std::string &bytes);
std::string TextBytes(const QLineEdit &edit);

void SetLinesBytes(QPlainTextEdit &memo, const std::vector<std::string> &lines);
// The lines of the field (a line break at the very end starts no further line).
std::vector<std::string> LinesBytes(const QPlainTextEdit &memo);
// The lines joined by line feeds.
std::string TextBytes(const QPlainTextEdit &memo);
