#include "HistoryLocation.h"

#include <gtest/gtest.h>

namespace {

TEST(HistoryLocation, SettingNamesAFileOrAServer)
{
    struct Case
    {
        QString setting;
        HistoryLocation::Backend backend;
        QString file, host;
        int port;
        QString user, password, database, shown;
    };
    using B = HistoryLocation::Backend;
    const Case cases[] = {
        {"", B::Sqlite, "/opt/z/history.sqlite", "", -1, "", "", "", "/opt/z/history.sqlite"},
        {"  ", B::Sqlite, "/opt/z/history.sqlite", "", -1, "", "", "", "/opt/z/history.sqlite"},
        {"other.sqlite", B::Sqlite, "/opt/z/other.sqlite", "", -1, "", "", "", "/opt/z/other.sqlite"},
        {"/srv/h.db", B::Sqlite, "/srv/h.db", "", -1, "", "", "", "/srv/h.db"},
        {"postgresql://eng:s%40cret@db.firm:5433/zulan", B::Postgres, "", "db.firm", 5433, "eng", "s@cret", "zulan",
         "postgresql://eng@db.firm:5433/zulan"},
        {"postgresql:///zulan", B::Postgres, "", "", -1, "", "", "zulan", "postgresql:///zulan"},
        {"postgresql://db.firm/zulan", B::Postgres, "", "db.firm", -1, "", "", "zulan", "postgresql://db.firm/zulan"},
        {"POSTGRES://u@h/d", B::Postgres, "", "h", -1, "u", "", "d", "postgresql://u@h/d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        const HistoryLocation location = HistoryLocation::fromSetting(c.setting, QStringLiteral("/opt/z/"));
        EXPECT_EQ(location.backend(), c.backend);
        EXPECT_EQ(location.filePath(), c.file);
        EXPECT_EQ(location.host(), c.host);
        EXPECT_EQ(location.port(), c.port);
        EXPECT_EQ(location.user(), c.user);
        EXPECT_EQ(location.password(), c.password);
        EXPECT_EQ(location.databaseName(), c.database);
        // A password never shows in a message.
        EXPECT_EQ(location.describe(), c.shown);
    }
}

} // namespace
