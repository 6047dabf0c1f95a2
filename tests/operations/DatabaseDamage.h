#pragma once

#include <string>

namespace firebird_test {

// Overwrites the record index of the first data pages of the user tables with garbage, the way a
// failing disk would, so that validation finds damaged data pages. Returns how many pages were hit;
// throws when the file holds no such page.
int DamageDataPages(const std::string &path, int pages);

} // namespace firebird_test
