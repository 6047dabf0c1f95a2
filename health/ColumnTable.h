#pragma once

#include <string>
#include <vector>

// What the column tables of the health figures and of the attachments share. A table is a list
// of rows in the order of the columns; each row has the column's `name` (the header and the key of
// the files) and turns one thing read into the text of its cell with its own `cellText`.

// The names of the columns, in their order.
template<class Row>
std::vector<std::string> ColumnNamesOf(const std::vector<Row> &table)
{
    std::vector<std::string> names;
    for (const Row &row : table)
        names.emplace_back(row.name);
    return names;
}

// The cells of one thing read, in the order of the columns, each on one line: tabs and line
// breaks become blanks, so that a cell never breaks a table's line or a file's row.
template<class Row, class Thing, class CellText>
std::vector<std::string> CellsOf(const std::vector<Row> &table, const Thing &thing,
                                 CellText cellText)
{
    std::vector<std::string> cells;
    for (const Row &row : table) {
        std::string text = cellText(row, thing);
        for (char &c : text)
            if (c == '\t' || c == '\n' || c == '\r')
                c = ' ';
        cells.push_back(std::move(text));
    }
    return cells;
}
