#include "support/FirebirdTestDatabase.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// The suites that need Firebird rely on these helpers; when the server or isql-fb is missing this
// fails here first, with the reason.
TEST(FirebirdSupport, CreatesAndQueriesARealDatabaseLocallyAndThroughTheServer)
{
    TempFolder folder;
    firebird_test::GiveToServer(folder.Path().string());
    const std::string database = folder.File("support.fdb");
    firebird_test::CreateDatabase(database, 7);
    EXPECT_EQ(firebird_test::QueryValue(database, "select count(*) from ITEMS"), "7");
    ASSERT_TRUE(firebird_test::ServerRunning())
        << "the local Firebird server does not answer on 3050";
    EXPECT_EQ(firebird_test::QueryValue("localhost:" + database, "select max(ID) from ITEMS"), "7");
}
