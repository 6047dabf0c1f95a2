#include "cli/AttachmentTable.h"

#include "cli/TextTable.h"
#include "health/AttachmentColumns.h"

std::string FormatAttachmentTable(const std::vector<AttachmentsReading> &readings,
                                  bool tabSeparated)
{
    std::vector<TextRow> table = {AttachmentColumnNames()};
    for (const AttachmentsReading &reading : readings)
        for (const AttachmentInfo &attachment : reading.attachments)
            table.push_back(AttachmentCells(attachment));
    if (tabSeparated)
        return TabSeparatedText(table);
    std::vector<bool> rightAligned;
    for (const AttachmentColumnInfo &column : AttachmentColumns())
        rightAligned.push_back(column.number != nullptr);
    return AlignedText(table, rightAligned);
}
