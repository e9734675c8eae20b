// Every date the program shows takes the locale's one form: the status
// line, the firmware image labels, the properties' image lines, the date of
// a saved configuration and the about box's build date, in the C locale and
// in the German and US English locales built for the tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/device.h"
#include "tests/support/program_state.h"
#include "tests/unit/test_devices.h"
#include "tests/unit/test_locale.h"
#include "ui/fileconfig.h"
#include "ui/newdev.h"
#include "ui/optdialog.h"
#include "util/nls.h"
#include "util/resources.h"
#include "util/settings.h"

namespace {

const std::string Data = ORTEL_TEST_DATA;

class ShownDates : public ProgramStateTest {
protected:
    void SetUp() override
    {
        ProgramStateTest::SetUp();
        static bool loaded = LoadResourcesFromFile(ORTEL_SHARE_DIR "/Ortelcraft", AppRes);
        ASSERT_TRUE(loaded);
    }
    void TearDown() override
    {
        ResetTestLocale();
        ProgramStateTest::TearDown();
    }
};

TEST_F(ShownDates, OneFormPerLocale)
{
    struct Case {
        const char* locale;  // nullptr: the C locale
        const char* device;  // 3 June 2002 as the device sends it
        const char* saved;   // 1 February 2003 as a saved file holds it
        const char* built;   // 5 January 2027
    };
    const Case cases[] = {
        {nullptr, "06/03/2002", "02/01/2003", "01/05/2027"},
        {"de_DE.UTF-8", "03.06.2002", "01.02.2003", "05.01.2027"},
        {"en_US.UTF-8", "06/03/2002", "02/01/2003", "01/05/2027"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale ? c.locale : "C");
        if (c.locale)
            UseTestLocale(c.locale);
        else
            ResetTestLocale();
        InfoStruct d;
        d.Name = "gw";
        d.State = eDevState_Ok;
        d.FullDeviceName = "ORTEL R3100";
        d.FirmVersion = "5.10";
        d.FirmDate = "03.06.2002";
        d.SerialNumber = "42";
        d.FirmStatus0 = 0;
        d.Images[0].Version = "5.10";
        d.Images[0].Date = "3.6.2002";

        std::string label;
        ASSERT_TRUE(GetFirmwareImageLabel(label, &d, 0));
        EXPECT_NE(label.find(std::string("of ") + c.device), std::string::npos) << label;
        const std::vector<std::string> info = DeviceInfoLines(d);
        ASSERT_FALSE(info.empty());
        EXPECT_NE(info.back().find(std::string("(") + c.device + ")"), std::string::npos) << info.back();
        EXPECT_NE(ConfigFileInfo(Data + "/rdx/router-full-edited.rdx").find(c.saved), std::string::npos);
        EXPECT_EQ(LocaleBuildDate("Jan  5 2027"), c.built);
    }
}

// The status line shows the marked device's firmware date in the same form.
TEST_F(ShownDates, StatusLine)
{
    UseTestLocale("de_DE.UTF-8");
    DevicePtr d = TestDevice("gw", "10.0.0.1");
    d->Marked = 1;
    d->CheckOnAdd = 0;
    d->State = eDevState_Ok;
    d->FirmVersion = "5.10";
    d->FirmDate = "3.6.2002";
    AddDevice(d, false);
    EXPECT_NE(StatusLineText().find("(03.06.2002)"), std::string::npos) << StatusLineText();
    UseTestLocale("en_US.UTF-8");
    EXPECT_NE(StatusLineText().find("(06/03/2002)"), std::string::npos) << StatusLineText();
}

// Only texts that are dates change; a device's other texts stay as sent.
TEST(DottedDateToLocale, OnlyDatesChange)
{
    ProgramSettings().dateformat = "%m/%d/%y";
    const std::pair<const char*, const char*> cases[] = {
        {"03.06.2002", "06/03/2002"}, {"3.6.2002", "06/03/2002"}, {"31.12.1999", "12/31/1999"},
        {"", ""}, {"03.06.02", "03.06.02"}, {"32.01.2002", "32.01.2002"}, {"01.13.2002", "01.13.2002"},
        {"03.06.2002 ", "03.06.2002 "}, {"Jun 3 2002", "Jun 3 2002"}, {"..2002", "..2002"},
        {"03062002", "03062002"}, {"1.2.3.2002", "1.2.3.2002"},
    };
    for (auto [text, shown] : cases)
        EXPECT_EQ(DottedDateToLocale(text), shown) << text;
}

}  // namespace
