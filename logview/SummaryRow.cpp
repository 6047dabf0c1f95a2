/*
 * Turns an entry type into its display text; eOther and values outside the enumeration give
 * "Other".
 */
#include "logview/SummaryRow.h"

std::string_view EntryTypeText(EntryType type)
{
    switch (type) {
    case EntryType::eWNet:
        return "WNet";
    case EntryType::eINet:
        return "INet";
    case EntryType::eDatabase:
        return "Database";
    case EntryType::eOther:
        break;
    }
    return "Other";
}
