#pragma once

#include "health/AttachmentInfo.h"

#include <string>
#include <vector>

// The attachments of databases as the command-line tool writes them: the table of the attachment
// columns (health/AttachmentColumns.h), one row per attachment of every database read, aligned or
// tab-separated. A database that could not be read has no rows here; its message goes elsewhere.
std::string FormatAttachmentTable(const std::vector<AttachmentsReading> &readings,
                                  bool tabSeparated);
